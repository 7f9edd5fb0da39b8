// The colour schemes a reader is started with (its parameter 0 to 18) and the packer
// writes as a block's default attributes.
#pragma once

#include <cstdint>

namespace selfdoc {

inline constexpr uint8_t kColourSchemeCount = 19;

struct ColourScheme {
  uint8_t Normal;
  uint8_t Highlight;
  uint8_t Status;
};
extern const ColourScheme kColourSchemes[kColourSchemeCount];

}  // namespace selfdoc

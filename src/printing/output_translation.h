// Output of the print and export run: document bytes translated for the printer (the
// attribute codes as printer commands) or for a file (tabs expanded), and page headers.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kLineFeed = 10;
inline constexpr uint8_t kFormFeed = 12;

// Sends one document byte to OutputStream, translated as OutputToFile chooses, in one
// write. Sets OutputFailed from StreamResult after the write.
void EmitChar(Viewer& v, uint8_t ch);

// Writes the page-number line (PageNumber right-aligned in 73 columns and a full stop)
// and five empty lines. Reads no StreamResult: the next EmitChar reports its errors.
void PrintPageHeader(Viewer& v);

}  // namespace selfdoc

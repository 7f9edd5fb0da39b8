// The codes of the keys that the commands, the prompts and the drawing know, as the key
// loop holds them in KeyCode.
#pragma once

#include <cstdint>

#include "common/pc_keys.h"

namespace selfdoc {

// Key codes after upper-casing (scan codes for keys without a character).
inline constexpr uint8_t kEscKey = 27;
inline constexpr uint8_t kEnterKey = 13;
inline constexpr uint8_t kBackspaceKey = 8;
inline constexpr uint8_t kSpaceKey = 32;
inline constexpr uint8_t kLeftKey = scan::kLeft;
inline constexpr uint8_t kRightKey = scan::kRight;
inline constexpr uint8_t kInsKey = scan::kIns;
inline constexpr uint8_t kDelKey = scan::kDel;
inline constexpr uint8_t kUpKey = scan::kUp;
inline constexpr uint8_t kDownKey = scan::kDown;
inline constexpr uint8_t kPgDnKey = scan::kPgDn;
inline constexpr uint8_t kPgUpKey = scan::kPgUp;
inline constexpr uint8_t kHomeKey = scan::kHome;
inline constexpr uint8_t kCtrlPgUpKey = scan::kCtrlPgUp;
inline constexpr uint8_t kEndKey = scan::kEnd;
// Ctrl-PgDn's scan code 118 is a lower-case "v", which upper-casing makes 86.
inline constexpr uint8_t kCtrlPgDnUpperKey = scan::kCtrlPgDn - 32;
inline constexpr uint8_t kF1Key = scan::kF1;

}  // namespace selfdoc

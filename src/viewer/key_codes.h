// The codes of the keys that the commands, the prompts and the drawing know, as the key
// loop holds them in KeyCode.
#pragma once

#include <cstdint>

namespace selfdoc {

// Key codes after upper-casing (scan codes for keys without a character).
inline constexpr uint8_t kEscKey = 27;
inline constexpr uint8_t kEnterKey = 13;
inline constexpr uint8_t kBackspaceKey = 8;
inline constexpr uint8_t kLeftKey = 75;
inline constexpr uint8_t kRightKey = 77;
inline constexpr uint8_t kInsKey = 82;
inline constexpr uint8_t kDelKey = 83;
inline constexpr uint8_t kSpaceKey = 32;
inline constexpr uint8_t kUpKey = 72;
inline constexpr uint8_t kDownKey = 80;
inline constexpr uint8_t kPgDnKey = 81;
inline constexpr uint8_t kPgUpKey = 73;
inline constexpr uint8_t kHomeKey = 71;
inline constexpr uint8_t kCtrlPgUpKey = 132;
inline constexpr uint8_t kEndKey = 79;
inline constexpr uint8_t kCtrlPgDnUpperKey = 86;  // scan code 118, upper-cased
inline constexpr uint8_t kF1Key = 59;

}  // namespace selfdoc

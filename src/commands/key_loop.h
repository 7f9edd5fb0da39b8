// The key loop: read a key, carry out its movement or command, and start again.
#pragma once

#include <cstdint>

#include "app/viewer.h"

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
inline constexpr uint8_t kDownKey = 80;
inline constexpr uint8_t kPgDnKey = 81;
inline constexpr uint8_t kPgUpKey = 73;
inline constexpr uint8_t kHomeKey = 71;
inline constexpr uint8_t kCtrlPgUpKey = 132;
inline constexpr uint8_t kEndKey = 79;
inline constexpr uint8_t kCtrlPgDnUpperKey = 86;  // scan code 118, upper-cased

// One key: its character, or for a key without one its scan code with ExtendedKey set.
uint8_t ReadKeyCode(Viewer& v);

// Never returns: the process ends through Esc or Ctrl-Break.
[[noreturn]] void RunKeyLoop(Viewer& v);

// One pass of the loop: the status, one key, its effect.
void HandleNextKey(Viewer& v);

}  // namespace selfdoc

// Keys of the Windows console as the PC's keyboard BIOS gives them. A key event of the
// console carries the key's virtual scan code, which is the PC keyboard's own scan code,
// its virtual key and the character it types; they map straight to the BIOS key word
// (scan code high, character low), Alt, Ctrl and the keypad included. The mapping goes
// by the scan code and the virtual key first: some consoles leave the character out of
// keys such as Esc.
#pragma once

#include <cstdint>

#include "common/pc_keys.h"

namespace selfdoc::windows_console {

// One key event as ReadConsoleInputW reports it, in plain numbers.
struct KeyEvent {
  bool key_down = true;
  uint16_t virtual_key = 0;
  uint16_t scan_code = 0;
  char16_t character = 0;  // UTF-16 code unit; 0 for none
  uint32_t control_state = 0;
};

// The console's control key state bits.
namespace control {
inline constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004,
                          kLeftCtrl = 0x0008, kShift = 0x0010, kNumLock = 0x0020,
                          kEnhancedKey = 0x0100;
}

// The virtual keys the mapping looks at.
namespace vk {
inline constexpr uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
                          kMenu = 0x12, kPause = 0x13, kCancel = 0x03, kEscape = 0x1B,
                          kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
                          kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kInsert = 0x2D,
                          kDelete = 0x2E, kNumpad0 = 0x60, kNumpad9 = 0x69, kMultiply = 0x6A,
                          kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F,
                          kF1 = 0x70, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B, kClear = 0x0C,
                          kOemMinus = 0xBD, kOemPlus = 0xBB;
}

// The BIOS key word of a key event: a key that types a character gives its scan code and
// the character in code page 437 (a character that code page lacks gives nothing); a key
// without one gives character 0 and the scan code the PC gives for it with Shift, Ctrl or
// Alt; Ctrl-C and Ctrl-Break give the break. Key releases, the modifier keys on their
// own and keys the PC does not know give nothing, except the release of Alt that carries
// a character typed as Alt and keypad digits.
PcKey BiosKeyOf(const KeyEvent& event);

}  // namespace selfdoc::windows_console

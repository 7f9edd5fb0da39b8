// The PC keyboard's codes, written once for every layer: the scan code of each key, the
// codes the keyboard BIOS gives for keys without a character plain and with Shift, Ctrl
// and Alt, and the key word it puts in the buffer (scan code high, character low). The
// reader's logic, the decoders of terminal and console keys, the test PC and the web
// page's script (generated from this file at build time) all take them from here.
#pragma once

#include <cstdint>

namespace selfdoc {

// The BIOS key word of a scan code and a character.
constexpr uint16_t KeyWord(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// One key as the PC's keyboard gives it to the keyboard buffer: a key word, the break
// (Ctrl-Break, which puts nothing in the buffer), or no key at all.
struct PcKey {
  enum class Kind { kNone, kKey, kBreak };
  Kind kind = Kind::kKey;
  uint16_t word = 0;  // the BIOS key word: scan code high, character low

  static constexpr PcKey None() { return {Kind::kNone, 0}; }
  static constexpr PcKey Key(uint16_t word) { return {Kind::kKey, word}; }
  static constexpr PcKey Char(uint8_t ch) { return {Kind::kKey, ch}; }
  static constexpr PcKey Extended(uint8_t scan) { return {Kind::kKey, KeyWord(scan, 0)}; }
  static constexpr PcKey Break() { return {Kind::kBreak, 0}; }
  friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

namespace scan {

// The main block, by the place of the key.
inline constexpr uint8_t kEsc = 0x01, kDigit1 = 0x02, kDigit0 = 0x0B, kMinus = 0x0C, kEquals = 0x0D,
                         kBackspace = 0x0E, kTab = 0x0F, kBracketLeft = 0x1A, kBracketRight = 0x1B,
                         kEnter = 0x1C, kSemicolon = 0x27, kQuote = 0x28, kBackquote = 0x29,
                         kBackslash = 0x2B, kComma = 0x33, kPeriod = 0x34, kSlash = 0x35,
                         kKeypadMultiply = 0x37, kSpace = 0x39, kKeypadMinus = 0x4A,
                         kKeypadPlus = 0x4E, kExtraBackslash = 0x56;
// The digit keys 1 to 9 and 0 follow each other from kDigit1 on.
constexpr uint8_t Digit(uint8_t digit) {
  return digit == 0 ? kDigit0 : static_cast<uint8_t>(kDigit1 + digit - 1);
}
// The letter keys A to Z.
inline constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keys without a character, as the BIOS gives them.
inline constexpr uint8_t kCtrlTwo = 0x03,  // Ctrl-2 (and Ctrl-@): character 0
    kShiftTab = 0x0F, kF1 = 0x3B, kF10 = 0x44, kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B,
                         kCentre = 0x4C, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51,
                         kIns = 0x52, kDel = 0x53, kShiftF1 = 0x54, kShiftF3 = 0x56, kCtrlF1 = 0x5E,
                         kAltF1 = 0x68, kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75,
                         kCtrlPgDn = 0x76, kCtrlHome = 0x77, kAltDigit1 = 0x78, kAltDigit0 = 0x81,
                         kAltMinus = 0x82, kAltEquals = 0x83, kCtrlPgUp = 0x84, kF11 = 0x85,
                         kF12 = 0x86, kCtrlTab = 0x94, kAltTab = 0xA5;

// Alt with a digit key of the main block (1 to 9, then 0).
constexpr uint8_t AltDigit(uint8_t digit) {
  return digit == 0 ? kAltDigit0 : static_cast<uint8_t>(kAltDigit1 + digit - 1);
}

// The modifiers, in the order of the codes below.
enum Modifier : uint8_t { kPlain = 0, kShifted = 1, kCtrl = 2, kAlt = 3 };

// Function keys 1 to 12: F1 to F10 from 3Bh, 54h with Shift, 5Eh with Ctrl, 68h with Alt;
// F11 and F12 from 85h, two further for each modifier.
constexpr uint8_t FunctionKey(int number, int modifier) {
  constexpr uint8_t kBase[4] = {kF1, kShiftF1, kCtrlF1, kAltF1};
  return number <= 10 ? static_cast<uint8_t>(kBase[modifier] + number - 1)
                      : static_cast<uint8_t>(kF11 + modifier * 2 + (number - 11));
}

// A key of the cursor block (or of the keypad without NumLock): its codes plain, with
// Shift, with Ctrl and with Alt (0: the BIOS gives none).
struct CursorKey {
  uint8_t codes[4];
};
inline constexpr CursorKey kUpKey{{kUp, kUp, 0x8D, 0x98}}, kDownKey{{kDown, kDown, 0x91, 0xA0}},
    kLeftKey{{kLeft, kLeft, kCtrlLeft, 0x9B}}, kRightKey{{kRight, kRight, kCtrlRight, 0x9D}},
    kHomeKey{{kHome, kHome, kCtrlHome, 0x97}}, kEndKey{{kEnd, kEnd, kCtrlEnd, 0x9F}},
    kPgUpKey{{kPgUp, kPgUp, kCtrlPgUp, 0x99}}, kPgDnKey{{kPgDn, kPgDn, kCtrlPgDn, 0xA1}},
    kInsKey{{kIns, kIns, 0x92, 0xA2}}, kDelKey{{kDel, kDel, 0x93, 0xA3}},
    kCentreKey{{kCentre, kCentre, 0x8F, 0x00}};

// The keypad's digit keys 0 to 9 (the cursor keys without NumLock).
inline constexpr uint8_t kKeypadDigits[10] = {kIns,    kEnd,   kDown, kPgDn, kLeft,
                                              kCentre, kRight, kHome, kUp,   kPgUp};

}  // namespace scan
}  // namespace selfdoc

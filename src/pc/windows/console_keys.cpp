#include "pc/windows/console_keys.h"

#include "pc/frontend/glyphs.h"

namespace selfdoc::windows_console {

namespace {

constexpr uint8_t kEscScan = 0x01, kBackspaceScan = 0x0E, kTabScan = 0x0F, kEnterScan = 0x1C,
                  kSpaceScan = 0x39, kCtrlTwoScan = 0x03;

enum Modifier { kPlain = 0, kShifted = 1, kCtrl = 2, kAlt = 3 };

// The keys of the cursor block and the keypad without NumLock: their scan code plain,
// with Ctrl and with Alt (0: the PC gives nothing).
struct CursorKey {
  uint16_t virtual_key;
  uint8_t plain, ctrl, alt;
};
constexpr CursorKey kCursorKeys[] = {
    {vk::kHome, 0x47, 0x77, 0x97},   {vk::kUp, 0x48, 0x8D, 0x98},    {vk::kPrior, 0x49, 0x84, 0x99},
    {vk::kLeft, 0x4B, 0x73, 0x9B},   {vk::kClear, 0x4C, 0x8F, 0x00}, {vk::kRight, 0x4D, 0x74, 0x9D},
    {vk::kEnd, 0x4F, 0x75, 0x9F},    {vk::kDown, 0x50, 0x91, 0xA0},  {vk::kNext, 0x51, 0x76, 0xA1},
    {vk::kInsert, 0x52, 0x92, 0xA2}, {vk::kDelete, 0x53, 0x93, 0xA3}};

// The keypad's scan codes for the digits 0 to 9, for a console that leaves them out.
constexpr uint8_t kKeypadDigitScans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                           0x4C, 0x4D, 0x47, 0x48, 0x49};

// The scan codes of the letter keys A to Z.
constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

constexpr uint16_t Word(uint8_t scan, uint8_t ch) {
  return static_cast<uint16_t>(scan << 8 | ch);
}

// The code page 437 byte of a typed character, or -1. The control characters that Ctrl
// types are taken as they are.
int Cp437Of(char16_t ch) {
  if (ch > 0 && ch < 0x20) return ch;
  return Cp437FromUnicode(ch);
}

BiosKey Character(uint8_t scan, char16_t ch) {
  const int code = Cp437Of(ch);
  return code < 0 ? BiosKey::None() : BiosKey::Key(Word(scan, static_cast<uint8_t>(code)));
}

// F1 to F10: 3Bh on, 54h with Shift, 5Eh with Ctrl, 68h with Alt; F11 and F12: 85h on,
// two further for each modifier.
uint8_t FunctionScan(int number, Modifier modifier) {
  if (number <= 10) {
    constexpr uint8_t kBase[4] = {0x3B, 0x54, 0x5E, 0x68};
    return static_cast<uint8_t>(kBase[modifier] + number - 1);
  }
  return static_cast<uint8_t>(0x85 + modifier * 2 + (number - 11));
}

const CursorKey* CursorKeyOf(uint16_t virtual_key) {
  for (const CursorKey& key : kCursorKeys) {
    if (key.virtual_key == virtual_key) return &key;
  }
  return nullptr;
}

// Shift, Ctrl, Alt and the lock keys on their own, on either side.
bool IsModifier(uint16_t virtual_key) {
  return (virtual_key >= vk::kShift && virtual_key <= vk::kMenu) || virtual_key == 0x14 ||
         virtual_key == 0x90 || virtual_key == 0x91 || (virtual_key >= 0xA0 && virtual_key <= 0xA5);
}

bool IsLetter(uint16_t virtual_key) {
  return virtual_key >= 'A' && virtual_key <= 'Z';
}

// A letter's scan code: the one the console gives, or the letter key's.
uint8_t LetterScan(const KeyEvent& e, uint8_t scan) {
  return scan != 0 ? scan : kLetterScans[e.virtual_key - 'A'];
}

// Alt with a key: the scan code alone, as the PC gives it; the digit row has codes of
// its own.
BiosKey AltKey(const KeyEvent& e, uint8_t scan) {
  const uint16_t v = e.virtual_key;
  if (IsLetter(v)) return BiosKey::Key(Word(LetterScan(e, scan), 0));
  if (v >= '1' && v <= '9') return BiosKey::Key(Word(static_cast<uint8_t>(0x78 + v - '1'), 0));
  if (v == '0') return BiosKey::Key(Word(0x81, 0));
  if (v == vk::kOemMinus) return BiosKey::Key(Word(0x82, 0));
  if (v == vk::kOemPlus) return BiosKey::Key(Word(0x83, 0));
  // The keypad's digits with Alt make up a character code, which the console delivers
  // with the release of Alt.
  if (v >= vk::kNumpad0 && v <= vk::kNumpad9) return BiosKey::None();
  if (v == vk::kSpace) return BiosKey::Key(Word(kSpaceScan, ' '));
  // Any other key of the main block with Alt: its scan code.
  if (scan != 0 && scan < 0x47) return BiosKey::Key(Word(scan, 0));
  return BiosKey::None();
}

BiosKey CtrlKey(const KeyEvent& e, uint8_t scan) {
  const uint16_t v = e.virtual_key;
  if (IsLetter(v)) {
    return BiosKey::Key(Word(LetterScan(e, scan), static_cast<uint8_t>(v - 'A' + 1)));
  }
  if (v == '2') return BiosKey::Key(Word(kCtrlTwoScan, 0));  // Ctrl-2 and Ctrl-@: character 0
  if (v == vk::kSpace) return BiosKey::Key(Word(kSpaceScan, ' '));
  if (e.character > 0 && e.character < 0x20) {
    return BiosKey::Key(Word(scan, static_cast<uint8_t>(e.character)));
  }
  return BiosKey::None();
}

}  // namespace

BiosKey BiosKeyOf(const KeyEvent& e) {
  if (!e.key_down) {
    // The character typed as Alt and keypad digits comes with the release of Alt.
    if (e.virtual_key == vk::kMenu && e.character != 0) return Character(0, e.character);
    return BiosKey::None();
  }
  const uint16_t v = e.virtual_key;
  if (IsModifier(v)) return BiosKey::None();
  const uint8_t scan = static_cast<uint8_t>(e.scan_code & 0xFF);
  bool ctrl = (e.control_state & (control::kLeftCtrl | control::kRightCtrl)) != 0;
  bool alt = (e.control_state & (control::kLeftAlt | control::kRightAlt)) != 0;
  // AltGr, which the console reports as Ctrl and Alt, types a character.
  if (ctrl && alt && e.character != 0) ctrl = alt = false;
  const bool shift = (e.control_state & control::kShift) != 0;
  const Modifier modifier = alt ? kAlt : ctrl ? kCtrl : shift ? kShifted : kPlain;

  if (v == vk::kCancel || (ctrl && !alt && v == 'C')) return BiosKey::Break();
  if (v >= vk::kF1 && v <= vk::kF12) {
    return BiosKey::Key(Word(FunctionScan(v - vk::kF1 + 1, modifier), 0));
  }
  if (const CursorKey* key = CursorKeyOf(v)) {
    const uint8_t code = modifier == kAlt ? key->alt : modifier == kCtrl ? key->ctrl : key->plain;
    return code == 0 ? BiosKey::None() : BiosKey::Key(Word(code, 0));
  }
  // The keypad's digits and point with NumLock: the key's scan code and the character.
  if (v >= vk::kNumpad0 && v <= vk::kNumpad9) {
    if (alt) return BiosKey::None();
    const uint8_t digit = static_cast<uint8_t>(v - vk::kNumpad0);
    return BiosKey::Key(
        Word(scan != 0 ? scan : kKeypadDigitScans[digit], static_cast<uint8_t>('0' + digit)));
  }
  switch (v) {
    case vk::kEscape:  // the character is not always there
      return BiosKey::Key(alt ? Word(kEscScan, 0) : Word(kEscScan, 0x1B));
    case vk::kReturn:
      return BiosKey::Key(alt ? Word(kEnterScan, 0) : Word(kEnterScan, ctrl ? 0x0A : 0x0D));
    case vk::kBack:
      return BiosKey::Key(alt ? Word(kBackspaceScan, 0) : Word(kBackspaceScan, ctrl ? 0x7F : 0x08));
    case vk::kTab:
      if (alt) return BiosKey::Key(Word(0xA5, 0));
      if (ctrl) return BiosKey::Key(Word(0x94, 0));
      return BiosKey::Key(shift ? Word(kTabScan, 0) : Word(kTabScan, 0x09));
    default:
      break;
  }
  if (alt) return AltKey(e, scan);
  if (ctrl) return CtrlKey(e, scan);
  if (e.character != 0) return Character(scan, e.character);
  return BiosKey::None();
}

}  // namespace selfdoc::windows_console

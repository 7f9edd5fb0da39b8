#include "pc/windows/console_keys.h"

#include "common/pc_keys.h"
#include "pc/frontend/glyphs.h"

namespace selfdoc::windows_console {

namespace {

using Modifier = scan::Modifier;
using scan::kAlt, scan::kCtrl, scan::kPlain, scan::kShifted;

// The keys of the cursor block and the keypad without NumLock, by their virtual key.
struct CursorKey {
  uint16_t virtual_key;
  scan::CursorKey codes;
};
constexpr CursorKey kCursorKeys[] = {
    {vk::kHome, scan::kHomeKey},  {vk::kUp, scan::kUpKey},        {vk::kPrior, scan::kPgUpKey},
    {vk::kLeft, scan::kLeftKey},  {vk::kClear, scan::kCentreKey}, {vk::kRight, scan::kRightKey},
    {vk::kEnd, scan::kEndKey},    {vk::kDown, scan::kDownKey},    {vk::kNext, scan::kPgDnKey},
    {vk::kInsert, scan::kInsKey}, {vk::kDelete, scan::kDelKey}};

// The code page 437 byte of a typed character, or -1. The control characters that Ctrl
// types are taken as they are.
int Cp437Of(char16_t ch) {
  if (ch > 0 && ch < 0x20) return ch;
  return Cp437FromUnicode(ch);
}

PcKey Character(uint8_t key_scan, char16_t ch) {
  const int code = Cp437Of(ch);
  return code < 0 ? PcKey::None() : PcKey::Key(KeyWord(key_scan, static_cast<uint8_t>(code)));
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
uint8_t LetterScan(const KeyEvent& e, uint8_t key_scan) {
  return key_scan != 0 ? key_scan : scan::kLetters[e.virtual_key - 'A'];
}

// Alt with a key: the scan code alone, as the PC gives it; the digit row has codes of
// its own.
PcKey AltKey(const KeyEvent& e, uint8_t key_scan) {
  const uint16_t v = e.virtual_key;
  if (IsLetter(v)) return PcKey::Key(KeyWord(LetterScan(e, key_scan), 0));
  if (v >= '0' && v <= '9') {
    return PcKey::Key(KeyWord(scan::AltDigit(static_cast<uint8_t>(v - '0')), 0));
  }
  if (v == vk::kOemMinus) return PcKey::Key(KeyWord(scan::kAltMinus, 0));
  if (v == vk::kOemPlus) return PcKey::Key(KeyWord(scan::kAltEquals, 0));
  // The keypad's digits with Alt make up a character code, which the console delivers
  // with the release of Alt.
  if (v >= vk::kNumpad0 && v <= vk::kNumpad9) return PcKey::None();
  if (v == vk::kSpace) return PcKey::Key(KeyWord(scan::kSpace, ' '));
  // Any other key of the main block with Alt: its scan code.
  if (key_scan != 0 && key_scan < scan::kHome) return PcKey::Key(KeyWord(key_scan, 0));
  return PcKey::None();
}

PcKey CtrlKey(const KeyEvent& e, uint8_t key_scan) {
  const uint16_t v = e.virtual_key;
  if (IsLetter(v)) {
    return PcKey::Key(KeyWord(LetterScan(e, key_scan), static_cast<uint8_t>(v - 'A' + 1)));
  }
  if (v == '2') return PcKey::Key(KeyWord(scan::kCtrlTwo, 0));  // Ctrl-2 and Ctrl-@: character 0
  if (v == vk::kSpace) return PcKey::Key(KeyWord(scan::kSpace, ' '));
  if (e.character > 0 && e.character < 0x20) {
    return PcKey::Key(KeyWord(key_scan, static_cast<uint8_t>(e.character)));
  }
  return PcKey::None();
}

}  // namespace

PcKey BiosKeyOf(const KeyEvent& e) {
  if (!e.key_down) {
    // The character typed as Alt and keypad digits comes with the release of Alt.
    if (e.virtual_key == vk::kMenu && e.character != 0) return Character(0, e.character);
    return PcKey::None();
  }
  const uint16_t v = e.virtual_key;
  if (IsModifier(v)) return PcKey::None();
  const uint8_t key_scan = static_cast<uint8_t>(e.scan_code & 0xFF);
  bool ctrl = (e.control_state & (control::kLeftCtrl | control::kRightCtrl)) != 0;
  bool alt = (e.control_state & (control::kLeftAlt | control::kRightAlt)) != 0;
  // AltGr, which the console reports as Ctrl and Alt, types a character.
  if (ctrl && alt && e.character != 0) ctrl = alt = false;
  const bool shift = (e.control_state & control::kShift) != 0;
  const Modifier modifier = alt ? kAlt : ctrl ? kCtrl : shift ? kShifted : kPlain;

  if (v == vk::kCancel || (ctrl && !alt && v == 'C')) return PcKey::Break();
  if (v >= vk::kF1 && v <= vk::kF12) {
    return PcKey::Key(KeyWord(scan::FunctionKey(v - vk::kF1 + 1, modifier), 0));
  }
  if (const CursorKey* key = CursorKeyOf(v)) {
    // Shift leaves the cursor keys as they are.
    const uint8_t code = key->codes.codes[modifier == kShifted ? kPlain : modifier];
    return code == 0 ? PcKey::None() : PcKey::Key(KeyWord(code, 0));
  }
  // The keypad's digits and point with NumLock: the key's scan code and the character.
  if (v >= vk::kNumpad0 && v <= vk::kNumpad9) {
    if (alt) return PcKey::None();
    const uint8_t digit = static_cast<uint8_t>(v - vk::kNumpad0);
    return PcKey::Key(KeyWord(key_scan != 0 ? key_scan : scan::kKeypadDigits[digit],
                              static_cast<uint8_t>('0' + digit)));
  }
  switch (v) {
    case vk::kEscape:  // the character is not always there
      return PcKey::Key(alt ? KeyWord(scan::kEsc, 0) : KeyWord(scan::kEsc, 0x1B));
    case vk::kReturn:
      return PcKey::Key(alt ? KeyWord(scan::kEnter, 0) : KeyWord(scan::kEnter, ctrl ? 0x0A : 0x0D));
    case vk::kBack:
      return PcKey::Key(alt ? KeyWord(scan::kBackspace, 0)
                            : KeyWord(scan::kBackspace, ctrl ? 0x7F : 0x08));
    case vk::kTab:
      if (alt) return PcKey::Key(KeyWord(scan::kAltTab, 0));
      if (ctrl) return PcKey::Key(KeyWord(scan::kCtrlTab, 0));
      return PcKey::Key(shift ? KeyWord(scan::kShiftTab, 0) : KeyWord(scan::kTab, 0x09));
    default:
      break;
  }
  if (alt) return AltKey(e, key_scan);
  if (ctrl) return CtrlKey(e, key_scan);
  if (e.character != 0) return Character(key_scan, e.character);
  return PcKey::None();
}

}  // namespace selfdoc::windows_console

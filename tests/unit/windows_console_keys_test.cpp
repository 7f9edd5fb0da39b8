// The Windows console's key events as BIOS key words.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/windows/console_keys.h"

namespace selfdoc::windows_console {
namespace {

// Shorter names for the control-state bits, so that table rows can combine them: AltGr, for
// instance, is written kLeftCtrl | kRightAlt.
constexpr uint32_t kShift = control::kShift, kLeftCtrl = control::kLeftCtrl,
                   kRightCtrl = control::kRightCtrl, kLeftAlt = control::kLeftAlt,
                   kRightAlt = control::kRightAlt, kEnhanced = control::kEnhancedKey,
                   kNumLock = control::kNumLock;

// One row holds the fields of a key event and the key BiosKeyOf must make of it. Rows are filled
// by position, and virtual_key and scan_code share a type, so swapping them compiles without
// complaint. There is no field for key_down; the release tests build their events by hand.
struct KeyCase {
  const char* name;
  uint16_t virtual_key, scan_code;
  char16_t character;
  uint32_t control_state;
  // A key word carries the scan code in its high byte and the character in its low byte: 0x1E61 is
  // scan code 0x1E with 'a' (0x61).
  PcKey expected;
};

// Turning a key into text lets one EXPECT_EQ compare kind and word together and print both
// readably on failure. The word is read for kKey alone, and its four hex digits can't be mistaken
// for "none" or "break".
std::string Describe(const PcKey& key) {
  switch (key.kind) {
    case PcKey::Kind::kNone:
      return "none";
    case PcKey::Kind::kBreak:
      return "break";
    case PcKey::Kind::kKey:
      break;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%04X", key.word);
  return text;
}

// Every row starts from a fresh KeyEvent, so no field leaks from the row before. key_down keeps
// its default, which the tables rely on to mean a press. The check is EXPECT, so a failing row is
// reported by name and the rest still run.
void ExpectKeys(const KeyCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const KeyCase& c = cases[i];
    KeyEvent e;
    e.virtual_key = c.virtual_key;
    e.scan_code = c.scan_code;
    e.character = c.character;
    e.control_state = c.control_state;
    EXPECT_EQ(Describe(BiosKeyOf(e)), Describe(c.expected)) << c.name;
  }
}

PcKey Word(uint16_t word) {
  return PcKey::Key(word);
}

// The low byte is the character's code page 437 value, not its Unicode one: ä on scan code 0x28
// gives 0x2884. Without a scan code the high byte stays 0, as in 0x0082 for é. AltGr has to be
// told apart from plain Alt, which would drop the character and leave 0x1000 for Q.
TEST(WindowsConsoleKeys, CharacterKeysGiveTheirScanCodeAndCharacter) {
  const KeyCase cases[] = {
      {"a", 0x41, 0x1E, u'a', 0, Word(0x1E61)},
      {"Shift-A", 0x41, 0x1E, u'A', kShift, Word(0x1E41)},
      {"1", 0x31, 0x02, u'1', 0, Word(0x0231)},
      {"/", 0xBF, 0x35, u'/', 0, Word(0x352F)},
      {"Space", 0x20, 0x39, u' ', 0, Word(0x3920)},
      {"Enter", 0x0D, 0x1C, u'\r', 0, Word(0x1C0D)},
      {"keypad Enter", 0x0D, 0x1C, u'\r', kEnhanced, Word(0x1C0D)},
      {"Tab", 0x09, 0x0F, u'\t', 0, Word(0x0F09)},
      {"Backspace", 0x08, 0x0E, u'\b', 0, Word(0x0E08)},
      {"Esc", 0x1B, 0x01, 0x1B, 0, Word(0x011B)},
      // Wine leaves Esc's character out.
      {"Esc without its character", 0x1B, 0x01, 0, 0, Word(0x011B)},
      // Typed characters of code page 437's upper half; a console may give no key for them.
      {"é without a key", 0, 0, u'é', 0, Word(0x0082)},
      {"ä on its key", 0xDE, 0x28, u'ä', 0, Word(0x2884)},
      {"ß", 0xDB, 0x0C, u'ß', 0, Word(0x0CE1)},
      {"a character code page 437 lacks", 0, 0, u'€', 0, PcKey::None()},
      // AltGr is Ctrl and Alt together with a character.
      {"AltGr-Q for @", 0x51, 0x10, u'@', kLeftCtrl | kRightAlt, Word(0x1040)},
  };
  ExpectKeys(cases, std::size(cases));
}

// The low byte is 0 here, even for Shift-Tab, whose event does bring a tab character. The high
// byte is often the event's scan code, but not something to copy blindly: F11 arrives as 0x57 and
// must become 0x85, and Ctrl, Alt and Shift move many keys to other codes, such as F3 from 0x3D to
// 0x56 with Shift. The enhanced flag makes no difference to Down.
TEST(WindowsConsoleKeys, KeysWithoutACharacterGiveThePcScanCodes) {
  const KeyCase cases[] = {
      {"Down", 0x28, 0x50, 0, kEnhanced, Word(0x5000)},
      {"keypad Down without NumLock", 0x28, 0x50, 0, 0, Word(0x5000)},
      {"Up", 0x26, 0x48, 0, kEnhanced, Word(0x4800)},
      {"Home", 0x24, 0x47, 0, kEnhanced, Word(0x4700)},
      {"End", 0x23, 0x4F, 0, kEnhanced, Word(0x4F00)},
      {"PgUp", 0x21, 0x49, 0, kEnhanced, Word(0x4900)},
      {"PgDn", 0x22, 0x51, 0, kEnhanced, Word(0x5100)},
      {"Ins", 0x2D, 0x52, 0, kEnhanced, Word(0x5200)},
      {"Del", 0x2E, 0x53, 0, kEnhanced, Word(0x5300)},
      {"keypad 5 without NumLock", 0x0C, 0x4C, 0, 0, Word(0x4C00)},
      {"Shift-Down", 0x28, 0x50, 0, kShift | kEnhanced, Word(0x5000)},
      {"Ctrl-PgUp", 0x21, 0x49, 0, kLeftCtrl, Word(0x8400)},
      {"Ctrl-PgDn", 0x22, 0x51, 0, kRightCtrl, Word(0x7600)},
      {"Ctrl-Home", 0x24, 0x47, 0, kLeftCtrl, Word(0x7700)},
      {"Ctrl-End", 0x23, 0x4F, 0, kLeftCtrl, Word(0x7500)},
      {"Ctrl-Left", 0x25, 0x4B, 0, kLeftCtrl, Word(0x7300)},
      {"Ctrl-Right", 0x27, 0x4D, 0, kLeftCtrl, Word(0x7400)},
      {"Ctrl-Up", 0x26, 0x48, 0, kLeftCtrl, Word(0x8D00)},
      {"Alt-Up", 0x26, 0x48, 0, kLeftAlt, Word(0x9800)},
      {"Alt-Del", 0x2E, 0x53, 0, kLeftAlt, Word(0xA300)},
      {"F1", 0x70, 0x3B, 0, 0, Word(0x3B00)},
      {"F10", 0x79, 0x44, 0, 0, Word(0x4400)},
      {"Shift-F3", 0x72, 0x3D, 0, kShift, Word(0x5600)},
      {"Ctrl-F1", 0x70, 0x3B, 0, kLeftCtrl, Word(0x5E00)},
      {"Alt-F10", 0x79, 0x44, 0, kLeftAlt, Word(0x7100)},
      {"F11", 0x7A, 0x57, 0, 0, Word(0x8500)},
      {"F12", 0x7B, 0x58, 0, 0, Word(0x8600)},
      {"Shift-F11", 0x7A, 0x57, 0, kShift, Word(0x8700)},
      {"Alt-F12", 0x7B, 0x58, 0, kLeftAlt, Word(0x8C00)},
      {"Shift-Tab", 0x09, 0x0F, u'\t', kShift, Word(0x0F00)},
      {"Ctrl-Tab", 0x09, 0x0F, 0, kLeftCtrl, Word(0x9400)},
  };
  ExpectKeys(cases, std::size(cases));
}

// Ctrl with a letter yields its control code even if the event has none: X is 0x58, its low five
// bits are 0x18, so the word is 0x2D18. Alt clears the low byte, and on the digit row it also
// shifts the scan code by 0x76: Alt-1 goes from 0x02 to 0x78, Alt-= from 0x0D to 0x83. A missing
// scan code is found from the virtual key.
TEST(WindowsConsoleKeys, CtrlAndAltGoByTheKeyNotTheCharacter) {
  const KeyCase cases[] = {
      {"Ctrl-A", 0x41, 0x1E, 0x01, kLeftCtrl, Word(0x1E01)},
      // Wine gives Ctrl-X without its character.
      {"Ctrl-X without its character", 0x58, 0x2D, 0, kLeftCtrl, Word(0x2D18)},
      {"Ctrl-Enter", 0x0D, 0x1C, 0x0A, kLeftCtrl, Word(0x1C0A)},
      {"Ctrl-Backspace", 0x08, 0x0E, 0x7F, kLeftCtrl, Word(0x0E7F)},
      {"Ctrl-2", 0x32, 0x03, 0, kLeftCtrl | kShift, Word(0x0300)},
      {"Ctrl-6", 0x36, 0x07, 0x1E, kLeftCtrl | kShift, Word(0x071E)},
      {"Ctrl-[", 0xDB, 0x1A, 0x1B, kLeftCtrl, Word(0x1A1B)},
      {"Alt-X", 0x58, 0x2D, u'x', kLeftAlt, Word(0x2D00)},
      {"Alt-X without a scan code", 0x58, 0, u'x', kLeftAlt, Word(0x2D00)},
      {"Alt-1", 0x31, 0x02, u'1', kLeftAlt, Word(0x7800)},
      {"Alt-0", 0x30, 0x0B, u'0', kLeftAlt, Word(0x8100)},
      {"Alt--", 0xBD, 0x0C, u'-', kLeftAlt, Word(0x8200)},
      {"Alt-=", 0xBB, 0x0D, u'=', kLeftAlt, Word(0x8300)},
      {"Alt-Esc", 0x1B, 0x01, 0, kLeftAlt, Word(0x0100)},
      {"Alt-Enter", 0x0D, 0x1C, u'\r', kLeftAlt, Word(0x1C00)},
  };
  ExpectKeys(cases, std::size(cases));
}

// The break is recognised by key and Ctrl, as the row with character 0 shows; handled like other
// Ctrl letters, Ctrl-C would give 0x2E03.
TEST(WindowsConsoleKeys, CtrlCAndCtrlBreakAreTheBreak) {
  const KeyCase cases[] = {
      {"Ctrl-C", 0x43, 0x2E, 0x03, kLeftCtrl, PcKey::Break()},
      {"right Ctrl-C", 0x43, 0x2E, 0x03, kRightCtrl, PcKey::Break()},
      {"Ctrl-C without its character", 0x43, 0x2E, 0, kLeftCtrl, PcKey::Break()},
      {"Ctrl-Break", 0x03, 0x46, 0, kLeftCtrl | kEnhanced, PcKey::Break()},
      {"Alt-C is no break", 0x43, 0x2E, u'c', kLeftAlt, Word(0x2E00)},
  };
  ExpectKeys(cases, std::size(cases));
}

// With NumLock the low byte is the digit's ASCII code over the keypad key's own scan code, so
// keypad 7 is 0x4737 while the 7 of the digit row would differ in the high byte. A digit typed
// with Alt must stay silent, or it would arrive in addition to the character being composed.
TEST(WindowsConsoleKeys, TheKeypadWithNumLockTypesDigits) {
  const KeyCase cases[] = {
      {"keypad 7", 0x67, 0x47, u'7', kNumLock, Word(0x4737)},
      {"keypad 0", 0x60, 0x52, u'0', kNumLock, Word(0x5230)},
      {"keypad 5 without a scan code", 0x65, 0, u'5', kNumLock, Word(0x4C35)},
      {"keypad point", 0x6E, 0x53, u'.', kNumLock, Word(0x532E)},
      {"keypad *", 0x6A, 0x37, u'*', kNumLock, Word(0x372A)},
      {"keypad digit with Alt makes up a code", 0x61, 0x4F, 0, kLeftAlt | kNumLock, PcKey::None()},
  };
  ExpectKeys(cases, std::size(cases));
  // The code typed with Alt and keypad digits comes with Alt's release.
  KeyEvent release;
  release.key_down = false;
  release.virtual_key = vk::kMenu;
  release.scan_code = 0x38;
  release.character = u'é';
  // A release that does give a key: Alt's, when it carries a character. The high byte is 0, so the
  // event's scan code 0x38 is not taken over.
  EXPECT_EQ(Describe(BiosKeyOf(release)), "0082");
}

// Modifier presses have scan codes too, so a scan code alone must not make a key: Shift would
// otherwise turn up as 0x2A00.
TEST(WindowsConsoleKeys, ReleasesModifiersAndUnknownKeysGiveNothing) {
  const KeyCase cases[] = {
      {"Shift alone", 0x10, 0x2A, 0, kShift, PcKey::None()},
      {"Ctrl alone", 0x11, 0x1D, 0, kLeftCtrl, PcKey::None()},
      {"Alt alone", 0x12, 0x38, 0, kLeftAlt, PcKey::None()},
      {"the Windows key", 0x5B, 0x5B, 0, kEnhanced, PcKey::None()},
      // Wine's console gives Home as tmux sends it as no key at all.
      {"a key the console could not decode", 0, 0, 0, 0, PcKey::None()},
  };
  ExpectKeys(cases, std::size(cases));
  // The same event as a press gives 0x1E61 in the first test. Only key_down differs, and without
  // that check each keystroke would count twice.
  KeyEvent release;
  release.key_down = false;
  release.virtual_key = 0x41;
  release.scan_code = 0x1E;
  release.character = u'a';
  EXPECT_EQ(Describe(BiosKeyOf(release)), "none");
}

}  // namespace
}  // namespace selfdoc::windows_console

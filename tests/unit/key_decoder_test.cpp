/*
 * Plays the bytes a terminal sends into a KeyDecoder and checks which PC keys come out. The table
 * tests pass their chunks through Decode, which feeds a new decoder and then lets the escape delay
 * run out, and compare keys as the text that Describe makes of them. Tests that look between Feed
 * and Expire, or add sequences first, drive a decoder of their own. The last test checks function
 * key scan codes without a decoder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/frontend/key_decoder.h"

namespace selfdoc {
namespace {

PcKey Ext(uint8_t scan) {
  return PcKey::Extended(scan);
}
PcKey Ch(uint8_t ch) {
  return PcKey::Char(ch);
}
// For a key with both a scan code and a character: 0x3920 is scan code 0x39 in the high byte and a
// space, 0x20, in the low one.
PcKey Key(uint16_t word) {
  return {PcKey::Kind::kKey, word};
}

// Gives a mismatch a readable form: 0x3920 becomes [57:32]. No keys give an empty string, which is
// what the cases that expect nothing compare with.
std::string Describe(const std::vector<PcKey>& keys) {
  std::string s;
  for (const PcKey& k : keys) {
    if (k.kind == PcKey::Kind::kBreak) {
      s += "[break]";
    } else {
      s += "[" + std::to_string(k.word >> 8) + ":" + std::to_string(k.word & 0xFF) + "]";
    }
  }
  return s;
}

// Feeds the chunks one by one, then lets the escape delay run out.
std::vector<PcKey> Decode(const std::vector<std::string>& chunks, bool expire = true) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  for (const std::string& chunk : chunks) decoder.Feed(chunk, keys);
  // Without this a lone Esc would stay pending, since only the delay tells it from the start of a
  // sequence.
  if (expire) decoder.Expire(keys);
  return keys;
}

struct KeyCase {
  const char* name;
  // Each string is one read. A literal ends at its first NUL, so the Ctrl-Space case builds its
  // string by length.
  std::vector<std::string> chunks;
  std::vector<PcKey> keys;
};

TEST(KeyDecoder, TerminalKeysBecomeTheCodesOfThePcKeyboard) {
  // The number after a semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4, so 6;5~ is
  // Ctrl-PgDn. After two Escs the next bytes decide: [A makes Alt-Up, 152, while x leaves Alt-Esc
  // and a plain x. An octal escape takes at most three digits, so \0331 is Esc and the digit 1; a
  // hex escape has no such limit, hence the split literal after \xC3.
  const KeyCase cases[] = {
      {"up, cursor mode", {"\033[A"}, {Ext(72)}},
      {"up, keypad mode", {"\033OA"}, {Ext(72)}},
      {"down", {"\033OB"}, {Ext(80)}},
      {"left", {"\033[D"}, {Ext(75)}},
      {"right", {"\033[C"}, {Ext(77)}},
      {"pgup", {"\033[5~"}, {Ext(73)}},
      {"pgdn", {"\033[6~"}, {Ext(81)}},
      {"home as CSI H", {"\033[H"}, {Ext(71)}},
      {"home as SS3 H", {"\033OH"}, {Ext(71)}},
      {"home as 1~", {"\033[1~"}, {Ext(71)}},
      {"home as 7~", {"\033[7~"}, {Ext(71)}},
      {"end as CSI F", {"\033[F"}, {Ext(79)}},
      {"end as 4~", {"\033[4~"}, {Ext(79)}},
      {"ins", {"\033[2~"}, {Ext(82)}},
      {"del", {"\033[3~"}, {Ext(83)}},
      {"ctrl-pgup", {"\033[5;5~"}, {Ext(132)}},
      {"ctrl-pgdn", {"\033[6;5~"}, {Ext(118)}},
      {"ctrl-pgup, other convention", {"\033[5^"}, {Ext(132)}},
      {"ctrl-pgdn, other convention", {"\033[6^"}, {Ext(118)}},
      {"shift-pgdn is pgdn", {"\033[6;2~"}, {Ext(81)}},
      {"ctrl-home", {"\033[1;5H"}, {Ext(119)}},
      {"f1", {"\033OP"}, {Ext(59)}},
      {"f1 as 11~", {"\033[11~"}, {Ext(59)}},
      {"f4", {"\033OS"}, {Ext(62)}},
      {"f5", {"\033[15~"}, {Ext(63)}},
      {"f10", {"\033[21~"}, {Ext(68)}},
      {"f11", {"\033[23~"}, {Ext(133)}},
      {"f12", {"\033[24~"}, {Ext(134)}},
      {"shift-f1", {"\033[1;2P"}, {Ext(84)}},
      {"shift-f3", {"\033[1;2R"}, {Ext(86)}},
      {"shift-f10", {"\033[21;2~"}, {Ext(93)}},
      {"ctrl-f1", {"\033[1;5P"}, {Ext(94)}},
      {"alt-f1", {"\033[1;3P"}, {Ext(104)}},
      {"shift-tab", {"\033[Z"}, {Ext(15)}},
      {"keypad enter", {"\033OM"}, {Ch(13)}},
      {"enter", {"\r"}, {Ch(13)}},
      {"tab", {"\t"}, {Ch(9)}},
      {"backspace as DEL", {"\177"}, {Ch(8)}},
      {"backspace as BS", {"\b"}, {Ch(8)}},
      {"ctrl-c is ctrl-break", {"\003"}, {PcKey::Break()}},
      {"ctrl-z is its control code", {"\032"}, {Ch(26)}},
      {"ctrl-space is character 0 with scan code 3", {std::string(1, '\0')}, {Ext(3)}},
      {"letters and digits", {"aZ5"}, {Ch('a'), Ch('Z'), Ch('5')}},
      {"tilde", {"~"}, {Ch('~')}},
      {"a lone esc", {"\033"}, {Ch(27)}},
      {"a letter of the upper half in UTF-8", {"\xC3\xA9"}, {Ch(0x82)}},
      {"box drawing in UTF-8", {"\xE2\x95\x94"}, {Ch(0xC9)}},
      {"a character the PC does not have", {"\xE2\x82\xAC"}, {}},
      {"a picture of a control code is not one", {"\xE2\x98\xBA"}, {}},
      {"a broken character is dropped, the next byte kept",
       {"\xC3"
        "a"},
       {Ch('a')}},
      {"alt with a letter", {"\033x"}, {Ext(45)}},
      {"alt with a digit", {"\0331"}, {Ext(120)}},
      {"alt with a sign: nothing", {"\033;"}, {}},
      // Alt with a key whose byte is a control code: the PC's extended codes, which no
      // command takes, never Esc and the byte.
      {"alt with backspace as DEL", {"\033\177"}, {Ext(0x0E)}},
      {"alt with backspace as BS", {"\033\b"}, {Ext(0x0E)}},
      {"alt with enter", {"\033\r"}, {Ext(0x1C)}},
      {"alt with tab", {"\033\t"}, {Ext(0xA5)}},
      {"alt with esc", {"\033\033"}, {Ext(0x01)}},
      {"alt with space is the space of the space bar", {"\033 "}, {Key(0x3920)}},
      {"alt with a cursor key sent as esc and its sequence", {"\033\033[A"}, {Ext(152)}},
      {"alt with f5 sent as esc and its sequence", {"\033\033[15~"}, {Ext(108)}},
      {"alt with keypad enter sent as esc and its sequence", {"\033\033OM"}, {Ext(0x1C)}},
      {"alt with a key the pc has no alt code for: nothing", {"\033\033[Z"}, {}},
      {"alt with esc, then a letter", {"\033\033x"}, {Ext(0x01), Ch('x')}},
      {"an unknown control sequence gives nothing, not esc", {"\033[99;9Q"}, {}},
      {"an unknown keypad key gives nothing", {"\033Oz"}, {}},
      {"several keys in one read", {"\033OB\033OBq"}, {Ext(80), Ext(80), Ch('q')}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(Decode(c.chunks)), Describe(c.keys)) << c.name;
  }
}

// Expire runs only after the last chunk, so the cuts must change nothing: \033[6, ;5 and ~ still
// make the one key 118.
TEST(KeyDecoder, SequencesSplitAcrossReadsWaitForTheirEnd) {
  const KeyCase cases[] = {
      {"esc, then [A", {"\033", "[A"}, {Ext(72)}},
      {"esc [, then A", {"\033[", "A"}, {Ext(72)}},
      {"ctrl-pgdn in three reads", {"\033[6", ";5", "~"}, {Ext(118)}},
      {"UTF-8 in two reads", {"\xC3", "\xA9"}, {Ch(0x82)}},
      {"f5 arriving byte by byte", {"\033", "[", "1", "5", "~"}, {Ext(63)}},
      {"alt with esc, then a sequence in the next read", {"\033\033", "[B"}, {Ext(160)}},
      {"alt with enter in two reads", {"\033", "\r"}, {Ext(0x1C)}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Describe(Decode(c.chunks)), Describe(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, AnEscWaitsUntilTheDelayHasRunOut) {
  KeyDecoder decoder;
  std::vector<PcKey> keys;
  decoder.Feed("\033", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Expire(keys);
  EXPECT_EQ(Describe(keys), Describe({Ch(27)}));
  EXPECT_FALSE(decoder.Pending());
  // After the Esc has gone out, the bytes that come are keys of their own.
  keys.clear();
  // Before Expire these two bytes would have completed the sequence for Up, 72.
  decoder.Feed("[A", keys);
  EXPECT_EQ(Describe(keys), Describe({Ch('['), Ch('A')}));
}

TEST(KeyDecoder, AnUnfinishedSequenceThatRunsOutGivesNoEsc) {
  // A sequence cut short (the terminal stalled) must not read as Esc, which ends the
  // reader: what came is dropped.
  EXPECT_EQ(Describe(Decode({"\033[1;"})), "");
  EXPECT_EQ(Describe(Decode({"\033[6;5"})), "");
}

TEST(KeyDecoder, TheTerminalDescriptionAddsAndOverridesSequences) {
  KeyDecoder decoder;
  decoder.Add("\033[[A", PcKey::Extended(59));  // F1 of a console that sends this
  decoder.Add("\033[1~", PcKey::Extended(82));  // a description may give 1~ another key
  decoder.Add("x", PcKey::Extended(1));         // not a sequence: ignored
  std::vector<PcKey> keys;
  // 1~ is Home, 71, in the first table, so 82 shows that the added sequence wins. Had the entry
  // for x been taken, the last key would be scan code 1 and not the character.
  decoder.Feed("\033[[A\033[1~x", keys);
  decoder.Expire(keys);
  EXPECT_EQ(Describe(keys), Describe({Ext(59), Ext(82), Ch('x')}));
}

TEST(PcKeys, FunctionKeyScanCodes) {
  struct Case {
    int number, modifier;
    uint8_t scan;
  };
  // Modifier 0 is none, 1 Shift, 2 Ctrl and 3 Alt, not the numbers a terminal sends. F1 to F10 run
  // on from 59, 84, 94 and 104, so Shift-F3 is 84 + 2 = 86. F11 and F12 run from 133, two codes a
  // modifier: Alt-F12 is 133 + 3 * 2 + 1 = 140.
  const Case cases[] = {{1, 0, 59},   {10, 0, 68}, {11, 0, 133}, {12, 0, 134},
                        {3, 1, 86},   {10, 1, 93}, {11, 1, 135}, {1, 2, 94},
                        {12, 2, 138}, {1, 3, 104}, {10, 3, 113}, {12, 3, 140}};
  for (const Case& c : cases) {
    EXPECT_EQ(scan::FunctionKey(c.number, c.modifier), c.scan)
        << "F" << c.number << " modifier " << c.modifier;
  }
}

}  // namespace
}  // namespace selfdoc

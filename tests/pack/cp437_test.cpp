/*
 * Checks the two conversions between source text and the PC's character set: bytes of code page
 * 437 to Unicode characters and back, and UTF-8 to characters and back. The byte table is walked
 * in full, then spot-checked with known pairs and with characters that have no byte. The UTF-8
 * tests cover sequences of one to four bytes and the ways in which a sequence can be malformed.
 * The tests share no state and can run in any order.
 */
#include "packer/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc::pack {
namespace {

TEST(Cp437, EveryByteHasOneGlyphThatMapsBack) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t glyph = GlyphOfByte(static_cast<uint8_t>(b));
    // Coming back to the same byte also proves the glyphs distinct: had two bytes shared one,
    // ByteOfChar could return only one of them.
    ASSERT_EQ(ByteOfChar(glyph), b);
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    char32_t ch;
    int byte;
  };
  // Several characters may share a byte: ß and β both give 0xE1, the micro sign and the Greek mu
  // both give 0xE6. Bytes below 32 are reached through their glyphs, while form feed maps to its
  // own code, 12.
  const Case cases[] = {
      {U'A', 0x41},    {U'é', 0x82}, {U'Ü', 0x9A}, {U'ƒ', 0x9F}, {U'░', 0xB0}, {U'│', 0xB3},
      {U'╔', 0xC9},    {U'═', 0xCD}, {U'╝', 0xBC}, {U'█', 0xDB}, {U'ß', 0xE1}, {U'β', 0xE1},
      {U'µ', 0xE6},    {U'μ', 0xE6}, {U'≡', 0xF0}, {U'²', 0xFD}, {U'■', 0xFE}, {U'\u00A0', 0xFF},
      {U'☺', 1},       {U'♥', 3},    {U'♠', 6},    {U'•', 7},    {U'◙', 10},   {U'♪', 13},
      {U'☼', 15},      {U'►', 16},   {U'◄', 17},   {U'§', 21},   {U'▼', 31},   {U'⌂', 127},
      {U'\u000C', 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DescribeChar(c.ch));
    EXPECT_EQ(ByteOfChar(c.ch), c.byte);
  }
}

TEST(Cp437, CharactersThePcLacks) {
  for (char32_t ch : {U'€', U'—', U'“', U'…', U'Ł', U'中', U'\U0001F600'}) {
    SCOPED_TRACE(DescribeChar(ch));
    EXPECT_FALSE(ByteOfChar(ch).has_value());
  }
  // A suggestion is text, not a byte, and there may be none, as for the last character here.
  EXPECT_EQ(SuggestedReplacement(U'—'), "-");
  EXPECT_EQ(SuggestedReplacement(U'”'), "\"");
  EXPECT_FALSE(SuggestedReplacement(U'中').has_value());
}

TEST(Utf8, DecodesAndReportsBadBytes) {
  // Sequences of one, two, three and four bytes: ten bytes in, four characters out.
  const std::vector<DecodedChar> chars = DecodeUtf8("a\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80");
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[1].ch, U'é');
  EXPECT_EQ(chars[2].ch, U'╔');
  EXPECT_EQ(chars[3].ch, U'\U0001F600');

  struct Bad {
    const char* text;
    uint8_t byte;
  };
  const Bad bad[] = {
      {"\xFF", 0xFF},          // never a UTF-8 byte
      {"\xC3", 0xC3},          // cut short at the end
      {"\xC3(", 0xC3},         // continuation missing
      {"\xC0\xAF", 0xC0},      // overlong
      {"\xED\xA0\x80", 0xED},  // surrogate
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.text);
    // Only the first decoded entry is checked, so how decoding goes on after a bad byte is left
    // open here.
    const std::vector<DecodedChar> d = DecodeUtf8(b.text);
    ASSERT_FALSE(d.empty());
    EXPECT_TRUE(d[0].bad);
    EXPECT_EQ(d[0].bad_byte, b.byte);
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  // One character for each encoded length, from one byte to four.
  for (char32_t ch : {U'A', U'é', U'╔', U'\U0001F600'}) {
    std::string s;
    AppendUtf8(s, ch);
    const std::vector<DecodedChar> d = DecodeUtf8(s);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].ch, ch);
  }
}

}  // namespace
}  // namespace selfdoc::pack

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

#include "pc/frontend/glyphs.h"

namespace selfdoc {
namespace {

TEST(Glyphs, CodesShowAsThePcShowsThem) {
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x00, U' '},      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x07, U'\u2022'}, {0x0A, U'\u25D9'},
      {0x0D, U'\u266A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
      {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},
      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0xB0, U'\u2591'},
      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xDB, U'\u2588'},
      {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'}, {0xF8, U'\u00B0'}, {0xFB, U'\u221A'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [code, glyph] : cases) {
    EXPECT_EQ(static_cast<uint32_t>(ScreenGlyph(code)), static_cast<uint32_t>(glyph))
        << "code " << static_cast<int>(code);
  }
}

TEST(Glyphs, NoGlyphIsAControlCharacterAndEachTakesOneColumn) {
  // wcwidth follows the process-wide LC_CTYPE locale and gives -1 for most of these glyphs under
  // "C". So a UTF-8 locale is set first and "C" put back at the end.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const char32_t g = ScreenGlyph(static_cast<uint8_t>(code));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "code " << code;
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(g)), 1) << "code " << code;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(Glyphs, TypedCharactersMapBackToTheirCodes) {
  std::set<char32_t> upper;
  for (int code = 0x80; code < 0x100; ++code) {
    const char32_t g = ScreenGlyph(static_cast<uint8_t>(code));
    upper.insert(g);
    EXPECT_EQ(Cp437FromUnicode(g), code);
  }
  EXPECT_EQ(upper.size(), 128u);  // every code of the upper half has a glyph of its own
  // Stops at 0x7E, because 0x7F is shown as a picture and is refused below.
  for (int code = 0x20; code < 0x7F; ++code) EXPECT_EQ(Cp437FromUnicode(code), code);
  // The pictures of the control codes, and what the PC lacks, are no typed codes.
  EXPECT_EQ(Cp437FromUnicode(U'\u263A'), -1);
  // This arrow is the picture of code 0x1B; mapping it back would turn it into an Esc.
  EXPECT_EQ(Cp437FromUnicode(U'\u2190'), -1);
  EXPECT_EQ(Cp437FromUnicode(0x7F), -1);
  EXPECT_EQ(Cp437FromUnicode(U'\u20AC'), -1);
}

TEST(Glyphs, AsciiStandInsArePrintable) {
  for (int code = 0; code < 256; ++code) {
    const char c = Cp437AsciiStandIn(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "code " << code;
  }
  EXPECT_EQ(Cp437AsciiStandIn('A'), 'A');
  EXPECT_EQ(Cp437AsciiStandIn(0xC4), '-');
  EXPECT_EQ(Cp437AsciiStandIn(0xBA), '|');
  EXPECT_EQ(Cp437AsciiStandIn(0xC9), '+');
}

TEST(Glyphs, Utf8Encoding) {
  EXPECT_EQ(Utf8(U'A'), "A");
  // 0xE9 is split into its upper bits 00011, giving 0xC3, and its lower six bits 101001, giving
  // 0xA9.
  EXPECT_EQ(Utf8(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(Utf8(U'\u2554'), "\xE2\x95\x94");
}

}  // namespace
}  // namespace selfdoc

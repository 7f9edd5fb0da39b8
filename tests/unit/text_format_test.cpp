#include "document/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc {
namespace {

// The rules read a text through a callable, with the caller's position type: here the
// reader's 16-bit positions over a string, 0-based.
struct Text {
  std::string bytes;
  uint8_t operator()(uint16_t p) const { return static_cast<uint8_t>(bytes[p]); }
  uint16_t Last() const { return static_cast<uint16_t>(bytes.size() - 1); }
};

TEST(TextFormatTest, HiddenNumbersEndAtTheFirstNonDigitOrAtTheLastByteRead) {
  struct Case {
    std::string text;
    uint16_t last;
    uint16_t end;  // after the digits from position 1
    uint16_t target;
  } cases[] = {
      {"\x0f"
       "12a",
       3, 3, 12},
      {"\x0f"
       "12345\r",
       6, 6, 1234},  // a fifth digit is hidden but names nothing
      {"\x0f"
       "\x06"
       "7",
       2, 1, 0},  // a code ends the number: no digit at all
      {"\x0f"
       "987",
       2, 3, 98},         // no byte past `last` is read
      {"\x0f", 0, 1, 0},  // the mark is the last byte
  };
  for (const Case& c : cases) {
    const Text text{c.text};
    EXPECT_EQ(HiddenDigitsEnd(text, uint16_t{1}, c.last), c.end) << c.text;
    EXPECT_EQ(HiddenTarget(text, uint16_t{1}, c.last), c.target) << c.text;
  }
}

TEST(TextFormatTest, BodyStepsTakeTheColumnsTheReaderDraws) {
  struct Case {
    std::string text;
    uint16_t next;
    uint8_t columns;
  } cases[] = {
      {"a", 1, 1},
      {"\t", 1, 8},  // a tab is always eight blanks
      {"\x03", 1, 0},
      {"\x11", 1, 0},
      {"\x0f"
       "42x",
       3, 0},
      {"\r", 1, 1},
  };
  for (const Case& c : cases) {
    const Text text{c.text};
    uint8_t columns = 99;
    EXPECT_EQ(BodyStep(text, uint16_t{0}, text.Last(), columns), c.next) << c.text;
    EXPECT_EQ(columns, c.columns) << c.text;
  }
  EXPECT_EQ(TitleByteColumns('\t'), 8);
  EXPECT_EQ(TitleByteColumns(kEmphasisOn), 1);  // the title shows codes as glyphs
}

TEST(TextFormatTest, BlockMarkerIsRecognisedOnlyWhole) {
  EXPECT_TRUE(IsBlockMarkerAt(kBlockMarker));
  const uint8_t near_misses[][kBlockMarkerLength] = {
      {5, 'Z', 'Z', 'Z', 'Z', 'z'}, {6, 'Z', 'Z', 'Z', 'Z', 'Z'}, {5, 'Z', 'Y', 'Z', 'Z', 'Z'}};
  for (const auto& bytes : near_misses) EXPECT_FALSE(IsBlockMarkerAt(bytes));
}

}  // namespace
}  // namespace selfdoc

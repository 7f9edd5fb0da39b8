#include <gtest/gtest.h>

#include <string>

#include "display/page_drawing.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

constexpr uint8_t kNormal = kDeliveredNormalAttr;
constexpr uint8_t kHigh = kDeliveredHighlightAttr;
constexpr uint8_t kStatus = kDeliveredStatusAttr;

// The first page of `text`, the program waiting for its first key.
struct FirstPage : ReaderRun {
  explicit FirstPage(const std::string& text) : ReaderRun(text) { EXPECT_FALSE(Run()); }
};

TEST(DrawLine, TabsCodesAndHiddenNumbers) {
  struct Case {
    std::string line;
    std::string shown;  // the row, trailing blanks removed
  };
  const Case cases[] = {
      {"abcd\tX", "abcd        X"},  // a tab at column 5 covers 5..12
      {"\tX", "        X"},          // a tab at column 1 covers 1..8
      {"A\x0f"
       "12B",
       "AB"},            // the mark and its digits take no column
      {"A\x0fZ", "AZ"},  // a mark before a letter hides only itself
      {"a\x03"
       "b\x04"
       "c\x06"
       "d\x05"
       "e\x10"
       "f\x11"
       "g",
       "abcdefg"},
      {"end\x0f", "end"},  // a mark just before the CR
      {"\x01\x02\x07\x08\x0a\x0b\x0c\x0e\x12\x1f\x80\xff",
       "\x01\x02\x07\x08\x0a\x0b\x0c\x0e\x12\x1f\x80\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FirstPage page(c.line + "\r");
    EXPECT_EQ(page.Trimmed(2), c.shown);
  }
}

TEST(DrawLine, AttributeCodesSwitchBetweenNormalAndHighlight) {
  // Underline on, then the emphasis off code ends it: any off code returns to normal.
  FirstPage page(
      "a\x03"
      "bc\x05"
      "d\r");
  EXPECT_EQ(page.Attr(1, 2), kNormal);
  EXPECT_EQ(page.Attr(2, 2), kHigh);
  EXPECT_EQ(page.Attr(3, 2), kHigh);
  EXPECT_EQ(page.Attr(4, 2), kNormal);
  EXPECT_EQ(page.Attr(80, 2), kNormal);
}

TEST(DrawLine, AnOpenHighlightColoursTheRestOfThePageUntilTheNextPage) {
  std::string text = "one\x06\r" + NumberedLines(60);
  ReaderRun run(text);
  run.pc.Press(scan::kPgDn);
  FirstPage page(text);
  EXPECT_EQ(page.Attr(10, 2), kHigh);  // the rest of the row after the code
  EXPECT_EQ(page.Attr(1, 3), kHigh);
  EXPECT_EQ(page.Attr(80, 24), kHigh);
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Line 22");
  EXPECT_EQ(run.Attr(1, 2), kNormal);  // a new page starts normal at row 2
}

TEST(DrawLine, AShortDocumentLeavesBlankRowsInTheAttributeInForce) {
  FirstPage page("a\rb\x10\r");
  EXPECT_EQ(page.Trimmed(3), "b");
  EXPECT_EQ(page.Trimmed(4), "");
  EXPECT_EQ(page.Attr(1, 4), kHigh);
  EXPECT_EQ(page.Attr(80, 24), kHigh);
  EXPECT_EQ(page.Trimmed(25).substr(72), "L:   23");
}

TEST(DrawLine, LinesOf80ColumnsAndWiderStayOnTheirRow) {
  const std::string exact(80, 'e');
  FirstPage exact_page(exact + "\rnext\r");
  EXPECT_EQ(exact_page.Row(2), exact);
  EXPECT_EQ(exact_page.Trimmed(3), "next");

  // A wide line is cut at column 80; its cut-off codes still count, so the next line
  // starts in the attribute a wide screen would show.
  const std::string wide = std::string(78, 'w') +
                           "\tcut\x06"
                           "more";
  FirstPage wide_page(wide + "\rnext\r");
  EXPECT_EQ(wide_page.Row(2), std::string(78, 'w') + "  ");
  EXPECT_EQ(wide_page.Trimmed(3), "next");
  EXPECT_EQ(wide_page.Attr(1, 3), kHigh);

  FirstPage huge_page(std::string(20000, 'h') + "\rnext\r");
  EXPECT_EQ(huge_page.Row(2), std::string(80, 'h'));
  EXPECT_EQ(huge_page.Trimmed(3), "next");
}

TEST(DrawLine, TheByteAtTextEndIsNeverShown) {
  FirstPage page("abc\rlast");
  EXPECT_EQ(page.Trimmed(3), "las");
}

TEST(DrawTitle, BytesAsGlyphsInStatusAttrAndColumn80Blank) {
  FirstPage codes(
      "#A\x06"
      "B\tC\x0f"
      "1\r"
      "body\r");
  EXPECT_EQ(codes.Trimmed(1),
            "A\x06"
            "B        C\x0f"
            "1");
  EXPECT_EQ(codes.Attr(1, 1), kStatus);
  EXPECT_EQ(codes.Attr(4, 1), kStatus);  // the code's glyph changes no attribute
  EXPECT_EQ(codes.Attr(80, 1), kStatus);

  const std::string title80(80, 't');
  FirstPage full("#" + title80 + "\rbody\r");
  EXPECT_EQ(full.Row(1), std::string(79, 't') + " ");
  FirstPage longer("#" + std::string(100, 'u') + "\rbody\r");
  EXPECT_EQ(longer.Row(1), std::string(79, 'u') + " ");
  EXPECT_EQ(longer.Trimmed(2), "body");
}

TEST(DrawTitle, NoTitleLeavesRowOneBlank) {
  FirstPage page("Plain first line\r");
  EXPECT_EQ(page.Trimmed(1), "");
  EXPECT_EQ(page.Attr(1, 1), 0x07);
  EXPECT_EQ(page.Trimmed(2), "Plain first line");
}

TEST(ScrollBody, UpKeyDrawsTheRealLineAtRow2EvenWithBlankRowsBelow) {
  ViewerRig rig(NumberedLines(30));
  rig.Prepare();
  Viewer& v = rig.v();
  // A page whose bottom rows lie past the end: lines 25..30 and blank rows.
  v.State.ScanPos = v.State.LineStart[25];
  v.State.LastShownLine = 24;
  DrawPage(v);
  ASSERT_EQ(v.State.LastShownLine, 47);
  v.State.KeyCode = kUpKey;
  ScrollBody(v, kScrollDown);
  v.State.ScanPos = v.State.LineStart[v.State.LastShownLine - 23];
  v.State.LastShownLine = static_cast<uint16_t>(v.State.LastShownLine - 2);
  DrawLine(v, kBodyTop);
  EXPECT_EQ(rig.pc.RowText(2).substr(0, 7), "Line 24");
  EXPECT_EQ(rig.pc.RowText(3).substr(0, 7), "Line 25");
  EXPECT_EQ(v.State.LastShownLine, 46);
}

}  // namespace
}  // namespace selfdoc

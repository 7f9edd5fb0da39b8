#include <gtest/gtest.h>

#include "programs/test/harness.h"
#include "viewer/text_layout.h"

namespace selfdoc {
namespace {

struct TitleCase {
  const char* text;
  uint16_t body_start;
  bool print, file;
  uint16_t line_count;
};

TEST(ScanTitle, FlagsAndBodyStart) {
  const TitleCase cases[] = {
      {"pTitle\rA\rB\r", 8, true, false, 2}, {"fTitle\rA\r", 8, false, true, 1},
      {"#Title\rA\r", 8, false, false, 1},   {"FTitle\rA\r", 1, false, false, 2},
      {"PTitle\rA\r", 1, false, false, 2},   {"xA\rB\r", 1, false, false, 2},
      {"#\rA\r", 3, false, false, 1},        {"#Title\r", 8, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ViewerRig rig(c.text);
    rig.Prepare();
    EXPECT_EQ(rig.v().State.BodyStart, c.body_start);
    EXPECT_EQ(rig.v().PrintAllowed, c.print);
    EXPECT_EQ(rig.v().FileAllowed, c.file);
    EXPECT_EQ(rig.v().State.LineCount, c.line_count);
    EXPECT_EQ(rig.v().State.LineStart[1], c.body_start);
  }
}

TEST(BuildLineIndex, LineStartsAndTheEntryAfterTheLastLine) {
  struct Case {
    const char* text;
    uint16_t line_count;
    std::vector<uint16_t> starts;  // LineStart[1 .. LineCount + 1]
  };
  const Case cases[] = {
      {"ab\rc\r", 2, {1, 4, 6}},
      {"ab\rc", 2, {1, 4, 5}},        // the unterminated last line counts
      {"a\r\rb\r", 3, {1, 3, 4, 6}},  // an empty line
      {"\rb\r", 2, {1, 2, 4}},        // the body begins with a CR
      {"#T\r", 0, {4}},               // a title alone
      {"#T\rx\r", 1, {4, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ViewerRig rig(c.text);
    rig.Prepare();
    const ViewerState& s = rig.v().State;
    EXPECT_EQ(s.LineCount, c.line_count);
    for (size_t k = 0; k < c.starts.size(); ++k) EXPECT_EQ(s.LineStart[k + 1], c.starts[k]) << k;
    EXPECT_EQ(s.LineStart[s.LineCount + 1], s.TextEnd + 1);
  }
}

TEST(BuildLineIndex, BlocksOutsideTheFormatStayInsideTheText) {
  // An empty text, with DocLength 0 and 1.
  for (uint8_t length : {0, 1}) {
    auto block = MakeBlock("#x\r");
    block->DocLengthBytes[0] = length;
    ViewerRig rig(std::move(block));
    rig.Prepare();
    EXPECT_EQ(rig.v().State.TextEnd, 0);
    EXPECT_EQ(rig.v().State.LineCount, 0);
    EXPECT_EQ(rig.v().State.BodyStart, 1);
  }
  // A title flag and no CR: all title, no body.
  {
    ViewerRig rig("#no line end");
    rig.Prepare();
    EXPECT_EQ(rig.v().State.LineCount, 0);
    EXPECT_GT(rig.v().State.BodyStart, rig.v().State.TextEnd);
  }
  // A length beyond the block ends the text at the block's last byte.
  {
    auto block = MakeBlock("a\r");
    block->DocLengthBytes[0] = 0xFF;
    block->DocLengthBytes[1] = 0xFF;
    ViewerRig rig(std::move(block));
    rig.Prepare();
    EXPECT_EQ(rig.v().State.TextEnd, 30000);  // the last byte of DocText
    EXPECT_EQ(rig.v().State.LineCount, 2);    // "a" and the filler up to the end
  }
}

// The index scans several bytes at a time: every placement of the line ends against
// that stride, and every length of text, must give the starts a byte-by-byte scan gives.
TEST(BuildLineIndex, AgreesWithAByteByByteScanWhereverTheLineEndsFall) {
  uint32_t state = 12345;
  auto next = [&state]() { return state = state * 1103515245u + 12345u; };
  for (int trial = 0; trial < 400; ++trial) {
    const size_t length = 1 + next() % 70;
    const uint32_t density = 1 + next() % 12;  // one CR in `density` bytes on average
    std::string text;
    for (size_t i = 0; i < length; ++i) text += next() % density == 0 ? '\r' : 'a';
    if (trial % 3 == 0) text = "#T\r" + text;
    SCOPED_TRACE(trial);
    ViewerRig rig(text);
    rig.Prepare();
    const ViewerState& s = rig.v().State;
    std::vector<uint16_t> expected = {s.BodyStart};
    for (uint16_t p = s.BodyStart; p <= s.TextEnd; ++p) {
      if (text[p - 1] == '\r') expected.push_back(static_cast<uint16_t>(p + 1));
    }
    if (s.TextEnd >= s.BodyStart && text[s.TextEnd - 1] != '\r') {
      expected.push_back(static_cast<uint16_t>(s.TextEnd + 1));
    }
    ASSERT_EQ(s.LineCount, expected.size() - 1);
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(s.LineStart[k + 1], expected[k]) << k;
  }
}

TEST(BuildLineIndex, HoldsAt6999LinesAndNeverWritesPastTheTable) {
  const std::string fits = Lines(std::vector<std::string>(6999, "x"));
  ViewerRig full(fits);
  full.Prepare();
  EXPECT_EQ(full.v().State.LineCount, 6999);
  EXPECT_EQ(full.v().State.LineStart[7000], full.v().State.TextEnd + 1);

  ViewerRig over(Lines(std::vector<std::string>(7500, "y")));
  over.Prepare();
  EXPECT_EQ(over.v().State.LineCount, 6999);
  EXPECT_EQ(over.v().State.LineStart[6999], 2 * 6998 + 1);
  // The text ends with the line end of line 6999, for every part of the reader.
  EXPECT_EQ(over.v().State.TextEnd, 2 * 6999);
  EXPECT_EQ(over.v().State.LineStart[7000], over.v().State.TextEnd + 1);
}

TEST(BuildLineIndex, TextPastLine6999IsNeitherFoundNorPrinted) {
  // A title and 6999 body lines, then a line that the table cannot hold.
  const std::string text = "pLong\r" + Lines(std::vector<std::string>(6999, "x")) + "beyond\r";
  {
    ReaderRun run(text);
    run.pc.Type("fbeyond");
    run.pc.PressChar(13);
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.pc.Waits().size(), 1u);
    EXPECT_EQ(TestPc::RowText(run.pc.Waits()[0].cells, 25).substr(0, 15), "    NOT FOUND  ");
  }
  {
    ReaderRun run(text);
    run.pc.Type("p");
    run.pc.PressChar(13);
    run.pc.Type("n");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.printer.bytes.find("beyond"), std::string::npos);
    EXPECT_NE(run.printer.bytes.find("x\r\n\r\n"), std::string::npos);  // the last x, the fill
    EXPECT_EQ(run.printer.closes, 1);
  }
}

}  // namespace
}  // namespace selfdoc

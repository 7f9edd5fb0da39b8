/*
 * Plays whole runs of the reader on a simulated PC and checks the screen, cursor, blink state and
 * exit code they leave. Keys are queued before Run is called, because the run takes its input from
 * that queue. Run gives true when the program ended, through Esc, a break or a refused parameter,
 * and false when the reader is still open, which leaves its page on the screen to be examined.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// A document whose first body line shows normal text then highlighted text.
const std::string kColourProbe = "#Title\rn\x06h\r";

struct Attrs {
  uint8_t normal, highlight, status;
};

// Cells are given as column, then row. The \x06 code takes no column, so n stands at column 1 and
// h at column 2 of row 2; the title row shows the status attribute.
Attrs ShownAttrs(const ReaderRun& run) {
  return {run.Attr(1, 2), run.Attr(2, 2), run.Attr(1, 1)};
}

TEST(ColourNumber, ChoosesASchemeOrKeepsTheDefaults) {
  struct Case {
    std::vector<std::string> args;
    Attrs attrs;
  };
  const Attrs defaults{0x1E, 0x1F, 0x70};
  // A sign and leading zeros are accepted, so "+3" and "003" name one scheme and "-0" is 0. A $
  // starts a hexadecimal number in either case: $A and $0a are both 10.
  const Case cases[] = {
      {{}, defaults},
      {{"3", "4"}, defaults},  // two parameters are ignored
      {{"0"}, {0x07, 0x0E, 0x70}},
      {{"18"}, {0x6E, 0x6F, 0x40}},
      {{"15"}, {0x9F, 0x9E, 0x70}},
      {{"+3"}, {0x07, 0x0E, 0x80}},
      {{"003"}, {0x07, 0x0E, 0x80}},
      {{"-0"}, {0x07, 0x0E, 0x70}},
      {{"$A"}, {0x1F, 0x1E, 0x90}},
      {{"$0a"}, {0x1F, 0x1E, 0x90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "none" : c.args[0]);
    ReaderRun run(kColourProbe, Adapter::kVga, c.args);
    // With no key queued the reader stays open; had it ended, the colours would have been cleared
    // from the screen.
    ASSERT_FALSE(run.Run());
    const Attrs shown = ShownAttrs(run);
    EXPECT_EQ(shown.normal, c.attrs.normal);
    EXPECT_EQ(shown.highlight, c.attrs.highlight);
    EXPECT_EQ(shown.status, c.attrs.status);
    EXPECT_EQ(run.Attr(1, 25), c.attrs.status);
  }
}

TEST(ColourNumber, ABadNumberIsRefusedWithTheValidRange) {
  // One past each end of the range, stray characters after and before a digit, a $ without digits,
  // and a number too large for 32 bits.
  for (const char* bad : {"19", "-1", "1x", "x1", "$", "99999999999"}) {
    SCOPED_TRACE(bad);
    ReaderRun run(kColourProbe, Adapter::kCga, {bad});
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(run.Trimmed(1), "");
    EXPECT_EQ(run.Trimmed(2), "Valid colours 0..18");
    EXPECT_EQ(run.Trimmed(3), "");
    EXPECT_EQ(run.Trimmed(25), "");  // no key help: the viewer never started
    EXPECT_TRUE(run.pc.BlinkEnabled());
    EXPECT_TRUE(run.pc.CursorVisible());
  }
}

TEST(Exit, EscClearsInTheStartAttributeAndShowsTheCursorTopLeft) {
  for (Adapter adapter : {Adapter::kVga, Adapter::kMda}) {
    // The colour scheme and the page down give the final clear something to undo.
    ReaderRun run("#Title\r" + NumberedLines(50), adapter, {"5"});
    run.pc.Press(scan::kPgDn);
    run.pc.PressChar(27);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // 0x0720 is a blank (0x20) in attribute 0x07, so both the text and the scheme's colours
        // must be gone from all 25 rows.
        ASSERT_EQ(run.pc.Cell(column, row), 0x0720) << column << "," << row;
      }
    }
    EXPECT_EQ(run.pc.CursorColumn(), 1);
    EXPECT_EQ(run.pc.CursorRow(), 1);
    EXPECT_TRUE(run.pc.CursorVisible());
    EXPECT_TRUE(run.pc.BlinkEnabled());
  }
}

TEST(Exit, CtrlBreakInTheKeyLoopEndsWith255) {
  for (Adapter adapter : {Adapter::kVga, Adapter::kCga, Adapter::kMda}) {
    ReaderRun run(NumberedLines(50), adapter);
    run.pc.Press(scan::kDown);
    run.pc.PressBreak();
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 255);
    // The console echoed ^C and a line end at its cursor, where the line number goes on
    // row 25; the line end scrolled the screen up by one row.
    EXPECT_EQ(run.Row(24).substr(75, 2), "^C");
    EXPECT_EQ(run.Trimmed(25), "");
    // The prompt that follows shows its cursor, and bit 7 blinks again, as after Esc.
    EXPECT_TRUE(run.pc.CursorVisible());
    EXPECT_TRUE(run.pc.BlinkEnabled());
  }
}

TEST(Exit, CtrlBreakInAFieldShowsTheCursorAndBlinksAgain) {
  ReaderRun run("fTitle\r" + NumberedLines(50), Adapter::kVga);
  // The f key opens the search field and x is typed into it, so the break arrives while the field
  // is reading keys, not the main key loop.
  run.pc.PressChar('f');
  run.pc.PressChar('x');
  run.pc.PressBreak();
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.ExitCode(), 255);
  EXPECT_TRUE(run.pc.CursorVisible());
  EXPECT_TRUE(run.pc.BlinkEnabled());
}

TEST(Startup, TheFirstPageTitleAndKeyHelpAppearInOrder) {
  ReaderRun run("#My title\r" + NumberedLines(30));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(1), "My title");
  EXPECT_EQ(run.Trimmed(2), "Line 1");
  // Row 1 is the title and row 25 the status, which leaves rows 2 to 24 for 23 lines; with 30
  // lines in the text, more follow.
  EXPECT_EQ(run.Trimmed(24), "Line 23");
  EXPECT_EQ(run.Row(25).substr(0, 8), " More.. ");
  EXPECT_FALSE(run.pc.CursorVisible());
  EXPECT_FALSE(run.pc.BlinkEnabled());
}

}  // namespace
}  // namespace selfdoc

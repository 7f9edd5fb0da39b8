/*
 * Checks the bottom row of the screen, where the reader shows " More.." or " End", the key help
 * and a line number. Some tests run a whole reader and look at the row it leaves; the error test
 * calls the display functions directly and also looks at the screen as it stood during the wait.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/status_row.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

const std::string kKeyHelpTail =
    "\"F\"ind, \"R\"epeat, \x18/\x19, PgUp/PgDn, Hm/End, Esc to exit, L:  ";

TEST(StatusRow, KeyHelpAndPositionColumnByColumn) {
  struct Case {
    std::string text;
    std::string row;  // all 80 columns
  };
  const Case cases[] = {
      {"#T\r" + NumberedLines(5),
       " End    " + std::string(9, ' ') + kKeyHelpTail.substr(0, 58) + "  23 "},
      {"pT\r" + NumberedLines(24), " More.. \"P\"rint, " + kKeyHelpTail.substr(0, 58) + "  23 "},
      {"fT\r" + NumberedLines(23), " End    \"P\"rint, " + kKeyHelpTail.substr(0, 58) + "  23 "},
  };
  for (const auto& c : cases) {
    ReaderRun run(c.text);
    ASSERT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25), c.row);
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(run.Attr(column, 25), 0x70) << column;  // black on light grey
    }
  }
}

TEST(StatusRow, FourDigitNumbersFillColumns76To79) {
  ReaderRun run(NumberedLines(1200));
  run.pc.Press(scan::kEnd);
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Row(25).substr(0, 7), " End   ");
  EXPECT_EQ(run.Row(25).substr(72), "L: 1200 ");
}

TEST(StatusRow, MoreUntilTheLastLineIsOnThePage) {
  ReaderRun run(NumberedLines(25));
  run.pc.Press(scan::kDown);
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Row(25).substr(0, 7), " More..");  // 24 of 25
  EXPECT_EQ(run.Row(25).substr(75), "  24 ");
}

TEST(ShowError, ShowsTheMessageForTwoSecondsThenTheKeyHelp) {
  ViewerRig rig("pT\rbody\r");
  rig.Prepare();
  rig.v().PrintAllowed = true;
  ShowKeyHelp(rig.v());
  ShowStatus(rig.v());
  ShowError(rig.v(), "Invalid line number");
  ASSERT_EQ(rig.pc.Waits().size(), 1u);
  const auto& wait = rig.pc.Waits()[0];
  EXPECT_EQ(wait.ms, 2000);
  const std::string shown = TestPc::RowText(wait.cells, 25);
  // The message and one blank; the rest of the row keeps the key help.
  EXPECT_EQ(shown.substr(0, 22), "Invalid line number in");
  // The message has 19 characters, so index 19 is the blank after it, still in the error colour,
  // and index 20 is key help again.
  EXPECT_EQ(wait.cells[24 * 80 + 19] >> 8, kErrorAttr);
  EXPECT_EQ(wait.cells[24 * 80 + 20] >> 8, 0x70);
  // Afterwards the key help, with columns 1-7 blank until the next status.
  EXPECT_EQ(rig.pc.RowText(25).substr(0, 17), "        \"P\"rint, ");
  EXPECT_EQ(rig.pc.RowText(25).substr(76), "  0 ");
  EXPECT_EQ(rig.pc.ClockMs(), 2000u);
}

}  // namespace
}  // namespace selfdoc

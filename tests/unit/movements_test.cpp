/*
 * Plays movement keys and checks where the page ends up, and whether the screen was scrolled or
 * redrawn to get there. The table test compares the line on row 2 and the number on row 25 after a
 * whole script of keys. The other two look at the recorded scroll events: one-line moves scroll
 * the body by a row, page moves leave no scroll at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

struct MoveCase {
  const char* name;
  int lines;
  std::vector<Key> keys;
  int top_line;  // on row 2
  // The number on row 25. It is top_line + 22 even when the document is shorter, so 5 lines still
  // give 23.
  int last_shown;
};

// Returns `times` copies of `key` followed by the keys in `then`, for instance seven Downs and a
// PgDn.
std::vector<Key> Repeat(Key key, int times, std::vector<Key> then = {}) {
  std::vector<Key> keys(times, key);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

TEST(Movements, FormulasAndLimits) {
  const Key down = Ext(scan::kDown), up = Ext(scan::kUp), pgdn = Ext(scan::kPgDn),
            pgup = Ext(scan::kPgUp), home = Ext(scan::kHome), end = Ext(scan::kEnd);
  const MoveCase cases[] = {
      {"short: down does nothing", 5, {down, pgdn, end, up}, 1, 23},
      {"short: home and pgup redraw the first page", 5, {pgup, home}, 1, 23},
      {"23 lines: nothing moves", 23, {down, pgdn, end}, 1, 23},
      {"24 lines: down", 24, {down}, 2, 24},
      {"24 lines: pgdn", 24, {pgdn}, 2, 24},
      {"down at the end does nothing", 24, {down, down}, 2, 24},
      {"pgdn from 30 of 100", 100, Repeat(down, 7, {pgdn}), 30, 52},
      {"pgdn from 80 of 100",
       100,
       {pgdn, pgdn, down, down, down, down, down, down, down, down, down, down, down, down, down,
        pgdn},
       78,
       100},
      {"pgup from 46", 100, Repeat(down, 23, {pgup}), 2, 24},
      {"pgup from 45", 100, Repeat(down, 22, {pgup}), 1, 23},
      {"up from 24", 100, {down, up}, 1, 23},
      {"up at 23 does nothing", 100, {up}, 1, 23},
      {"end", 100, {end}, 78, 100},
      {"ctrl-pgdn is end", 100, {Ext(scan::kCtrlPgDn)}, 78, 100},
      {"shift-f3 acts as end", 100, {Ext(scan::kShiftF3)}, 78, 100},
      {"home", 100, {end, home}, 1, 23},
      {"ctrl-pgup is home", 100, {end, Ext(scan::kCtrlPgUp)}, 1, 23},
      {"space is a line down", 100, {Plain(' '), Plain(' ')}, 3, 25},
      {"plain letters do not move",
       100,
       {Plain('H'), Plain('p'), Plain('i'), Plain('G'), Plain('o'), Plain('V'), Plain('0')},
       1,
       23},
      {"unknown extended keys do nothing", 100, {Ext(scan::kF1), Ext(scan::kIns)}, 1, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run(NumberedLines(c.lines));
    run.pc.Script(c.keys);
    ASSERT_FALSE(run.Run());
    EXPECT_EQ(run.Trimmed(2), "Line " + std::to_string(c.top_line));
    const std::string number = std::to_string(c.last_shown);
    // The number ends in column 79 whatever its length: "100" is read from index 76, "23" from
    // index 77.
    EXPECT_EQ(run.Row(25).substr(79 - number.size(), number.size()), number);
  }
}

TEST(Movements, OneLineMovesScrollTheBodyAndDrawOneRow) {
  ReaderRun run("#Title\r" + NumberedLines(100));
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kUp);
  ASSERT_FALSE(run.Run());
  ASSERT_EQ(run.pc.Scrolls().size(), 3u);
  for (const ScrollEvent& scroll : run.pc.Scrolls()) {
    // Scroll coordinates count from 0, unlike the rows passed to Trimmed. Row 1 with the title and
    // row 25 with the status lie outside the window and must stay in place.
    EXPECT_EQ(scroll.Top, 1);  // rows 2..24, full width, one line
    EXPECT_EQ(scroll.Bottom, 23);
    EXPECT_EQ(scroll.Left, 0);
    EXPECT_EQ(scroll.Right, 79);
    EXPECT_EQ(scroll.Lines, 1);
  }
  EXPECT_TRUE(run.pc.Scrolls()[0].Up);
  EXPECT_FALSE(run.pc.Scrolls()[2].Up);
  EXPECT_EQ(run.Trimmed(1), "Title");
  // Down, Down, Up takes the top line from 1 to 2, 3 and back to 2, so each row shows the line of
  // its own number. The title line is not counted as a body line.
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(run.Trimmed(row), "Line " + std::to_string(row)) << row;
  }
  EXPECT_EQ(run.Row(25).substr(0, 7), " More..");
}

TEST(Movements, PageMovesDoNotScroll) {
  ReaderRun run(NumberedLines(100));
  run.pc.Press(scan::kPgDn);
  run.pc.Press(scan::kPgUp);
  run.pc.Press(scan::kEnd);
  ASSERT_FALSE(run.Run());
  EXPECT_TRUE(run.pc.Scrolls().empty());
}

}  // namespace
}  // namespace selfdoc

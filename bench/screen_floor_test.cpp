// The floor of a screen change: a table of screen pairs and the fewest bytes each takes
// on xterm-256color, and the stream found gives the screen in the terminal emulation.
#include "screen_floor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace selfdoc::bench {
namespace {

// xterm-256color's strings, as its terminfo description has them.
Capabilities Xterm() {
  Capabilities c;
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.hpa = "\033[%i%p1%dG";
  c.vpa = "\033[%i%p1%dd";
  c.cuf = "\033[%p1%dC";
  c.cub = "\033[%p1%dD";
  c.cud = "\033[%p1%dB";
  c.cuu = "\033[%p1%dA";
  c.cuf1 = "\033[C";
  c.cub1 = "\b";
  c.cud1 = "\n";
  c.cuu1 = "\033[A";
  c.cr = "\r";
  c.home = "\033[H";
  c.ind = "\n";
  c.indn = "\033[%p1%dS";
  c.ri = "\033M";
  c.rin = "\033[%p1%dT";
  c.el = "\033[K";
  c.ech = "\033[%p1%dX";
  c.rep = "%p1%c\033[%p2%{1}%-%db";
  c.clear = "\033[H\033[2J";
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.op = "\033[39;49m";
  c.bold = "\033[1m";
  c.dim = "\033[2m";
  c.sitm = "\033[3m";
  c.ritm = "\033[23m";
  c.smul = "\033[4m";
  c.rmul = "\033[24m";
  c.blink = "\033[5m";
  c.rev = "\033[7m";
  c.smso = "\033[7m";
  c.rmso = "\033[27m";
  c.invis = "\033[8m";
  c.civis = "\033[?25l";
  c.cnorm = "\033[?12l\033[?25h";
  c.bce = true;
  c.wraps_late = true;
  return c;
}

// A screen of made-up text: each row different, in the terminal's own look, the cursor
// hidden.
ScreenImage Text() {
  TerminalScreen t;
  t.Feed("\033[?25l");
  for (int r = 0; r < kRows; ++r) {
    t.Feed("\033[" + std::to_string(r + 1) + ";1Hrow " + std::to_string(r) + " of the text");
  }
  return t.image();
}

// The same screen with `bytes` written over it from the top left.
ScreenImage With(const ScreenImage& before, const std::string& bytes) {
  TerminalScreen t;
  t.image() = before;
  t.image().state = TerminalState{};
  t.image().state.cursor_visible = before.state.cursor_visible;
  t.Feed(bytes);
  return t.image();
}

TEST(ScreenFloorTest, FewestBytesForEachChange) {
  const ScreenImage text = Text();
  // Rows 1..24 moved up by one, a new row 24 with three letters.
  ScreenImage scrolled = text;
  for (int r = 0; r < kRows - 1; ++r) {
    for (int c = 0; c < kColumns; ++c) scrolled.at(c, r) = text.at(c, r + 1);
  }
  for (int c = 0; c < kColumns; ++c) scrolled.at(c, kRows - 1) = Cell{};
  scrolled.at(0, kRows - 1).ch = 'x';
  scrolled.at(1, kRows - 1).ch = 'y';
  scrolled.at(2, kRows - 1).ch = 'z';
  struct Case {
    const char* name;
    ScreenImage after;
    size_t bytes;
  };
  const Case cases[] = {
      {"nothing changes", text, 0},
      {"one letter", With(text, "\033[3;5HX"), 1},
      {"two letters far apart: a move between", With(text, "\033[3;11HA\033[3;51HB"), 1 + 5 + 1},
      // "row 2" becomes "XowX2": writing "ow" again is cheaper than moving.
      {"two letters near: the cells between again", With(text, "\033[3;1HX\033[3;4HX"), 4},
      {"a new look between", With(text, "\033[3;1HA\033[31mB"), 1 + 5 + 1},
      {"the end of a row blanked: one erase", With(text, "\033[3;6H\033[K"), 3},
      {"one character twenty times: a repeat", With(text, "\033[1;30Hxxxxxxxxxxxxxxxxxxxx"), 1 + 5},
      {"a glyph of three bytes", With(text, "\033[5;1H\xe2\x96\x88"), 3},
      {"the cursor shows", With(text, "\033[6;11H\033[?25h"), 12},
      {"the rows move up: one line feed, then the new row", scrolled, 1 + 3},
  };
  const ScreenFloor floor(Xterm());
  for (const Case& c : cases) {
    const ScreenFloor::Change change = floor.Cheapest(text, c.after);
    EXPECT_EQ(change.bytes.size(), c.bytes) << c.name;
    EXPECT_TRUE(Reaches(text, change, c.after)) << c.name;
  }
}

TEST(ScreenFloorTest, FromAGivenStartCountsTheMovesAndLooksToGetThere) {
  const ScreenImage text = Text();
  TerminalState start;
  start.cursor_visible = false;
  const ScreenFloor floor(Xterm());
  // From the top left in the terminal's own look: a move to row 3 and a colour first.
  const ScreenImage after = With(text, "\033[3;1H\033[31mX");
  const ScreenFloor::Change change = floor.Cheapest(text, after, &start);
  EXPECT_EQ(change.bytes, "\n\n\033[31mX");
  EXPECT_TRUE(Reaches(text, change, after));
}

TEST(ScreenFloorTest, LookChangesTakeTheShorterOfChangingAndResetting) {
  const ScreenFloor floor(Xterm());
  EXPECT_EQ(floor.LookChange(Look{}, Look{11, 4, 0}), "\033[93;44m");
  EXPECT_EQ(floor.LookChange(Look{11, 4, kBold}, Look{11, 4, 0}), "\033[0;93;44m");
  EXPECT_EQ(floor.LookChange(Look{11, 4, kBold}, Look{}), "\033[m");
  EXPECT_EQ(floor.LookChange(Look{1, -1, kUnderline}, Look{-1, -1, 0}), "\033[m");
  EXPECT_EQ(floor.LookChange(Look{1, 2, kUnderline}, Look{1, 2, 0}), "\033[24m");
}

TEST(TerminalScreenTest, FollowsTheSequencesTheReaderWrites) {
  TerminalScreen t;
  // A region, a colour, writing, a scroll inside the region, an erase and a repeat.
  t.Feed("\033[2;4r\033[4;1H\033[93;44mabc\n\rdef\033[K\033[1;1Hq\033[3b");
  const ScreenImage& s = t.image();
  EXPECT_EQ(s.at(0, 2).ch, U'a');  // moved up from row 4 to row 3
  EXPECT_EQ(s.at(0, 3).ch, U'd');
  EXPECT_EQ(s.at(5, 3).look.bg, 4);  // erased in the current background
  EXPECT_EQ(s.at(3, 0).ch, U'q');
  EXPECT_EQ(s.at(4, 0).ch, U' ');
  EXPECT_EQ(s.state.column, 4);
  // Writing the last column waits to wrap until the next character.
  t.Feed("\033[5;80HZ");
  EXPECT_TRUE(t.image().state.pending_wrap);
  t.Feed("W");
  EXPECT_EQ(t.image().at(0, 5).ch, U'W');
}

}  // namespace
}  // namespace selfdoc::bench

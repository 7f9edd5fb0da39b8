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
  c.csr = "\033[%i%p1%d;%p2%dr";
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
  const ScreenFloor floor(Xterm());
  struct Case {
    const char* name;
    Look look;  // at the start, from the top left
    std::string write, bytes;
  };
  const Case cases[] = {
      {"a move to row 3 and a colour first", Look{}, "\033[3;1H\033[31mX", "\n\n\033[31mX"},
      // The blank alone takes the background only (ESC [47m), but then the letter needs its
      // colour too: both at once are shorter.
      {"a look dearer for the first cell, cheaper for both", Look{15, 4, 0}, "\033[30;47m M",
       "\033[30;47m M"},
  };
  for (const Case& c : cases) {
    TerminalState start;
    start.cursor_visible = false;
    start.look = c.look;
    const ScreenImage after = With(text, c.write);
    const ScreenFloor::Change change = floor.Cheapest(text, after, &start);
    EXPECT_EQ(change.bytes, c.bytes) << c.name;
    EXPECT_TRUE(Reaches(text, change, after)) << c.name;
  }
}

// Rows 5..12 of the text made long lines, each its own; then those rows moved up by one
// in that range, the last one blank.
std::pair<ScreenImage, ScreenImage> RegionScroll() {
  TerminalScreen t;
  t.image() = Text();
  for (int r = 5; r <= 12; ++r) {
    std::string line;
    for (int c = 0; c < 60; ++c) line += static_cast<char>('a' + (r * 7 + c * 3) % 26);
    t.Feed("\033[" + std::to_string(r + 1) + ";1H" + line);
  }
  ScreenImage moved = t.image();
  for (int r = 5; r <= 12; ++r) {
    for (int c = 0; c < kColumns; ++c) moved.at(c, r) = r < 12 ? t.image().at(c, r + 1) : Cell{};
  }
  return {t.image(), moved};
}

TEST(ScreenFloorTest, FromAGivenStartAScrollUsesItsRegionOrSetsIt) {
  const auto [before, after] = RegionScroll();
  const ScreenFloor floor(Xterm());
  TerminalState whole;
  whole.cursor_visible = false;
  TerminalState rows = whole;
  rows.top = 5;
  rows.bottom = 12;
  TerminalState unset = whole;
  unset.top = unset.bottom = -1;
  struct Case {
    const char* name;
    const TerminalState* start;
    std::string bytes;
  };
  const Case cases[] = {
      {"the region to set, then one line up", &whole, "\033[6;13r\033[1S"},
      {"the region set already", &rows, "\033[1S"},
      {"no region set yet", &unset, "\033[1S"},
  };
  for (const Case& c : cases) {
    const ScreenFloor::Change change = floor.Cheapest(before, after, c.start);
    EXPECT_EQ(change.bytes, c.bytes) << c.name;
    EXPECT_TRUE(Reaches(before, change, after)) << c.name;
    EXPECT_EQ(change.end.top, 5) << c.name;
    EXPECT_EQ(change.end.bottom, 12) << c.name;
  }
}

// Plays the streams of a sequence one after the other in one terminal, from the state
// the first assumes.
ScreenImage Played(const ScreenImage& first, const std::vector<ScreenFloor::Change>& changes) {
  TerminalScreen t;
  t.image() = first;
  t.image().state = changes.front().start;
  for (const ScreenFloor::Change& c : changes) t.Feed(c.bytes);
  return t.image();
}

TEST(ScreenFloorTest, ASequenceStartsEachChangeWhereTheOneBeforeLeftTheTerminal) {
  const ScreenImage text = Text();
  const ScreenFloor floor(Xterm());
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // each change, written over the screen before it
    size_t each;                      // the sum of the changes' own floors
    size_t sequence;
  };
  const Case cases[] = {
      // Each letter alone: 1 byte, from a start in its colour. In turn the second needs
      // the move from row 3 to row 11 (ESC [8B, CR) and its colour (ESC [32m).
      {"a red letter, then a green one far below",
       {"\033[3;1H\033[31mA", "\033[11;1H\033[32mB"},
       1 + 1,
       1 + 4 + 1 + 5 + 1},
      // The second starts where the first leaves the cursor, in its colour.
      {"two red letters, then the next one",
       {"\033[3;1H\033[31mAB", "\033[3;3H\033[31mC"},
       2 + 1,
       2 + 1},
  };
  for (const Case& c : cases) {
    std::vector<ScreenImage> screens = {text};
    for (const std::string& w : c.writes) screens.push_back(With(screens.back(), w));
    size_t each = 0;
    for (size_t i = 0; i + 1 < screens.size(); ++i) {
      each += floor.Cheapest(screens[i], screens[i + 1]).bytes.size();
    }
    EXPECT_EQ(each, c.each) << c.name;
    const std::vector<ScreenFloor::Change> changes = floor.CheapestSequence(screens);
    ASSERT_EQ(changes.size(), c.writes.size()) << c.name;
    size_t sequence = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
      sequence += changes[i].bytes.size();
      EXPECT_TRUE(Reaches(screens[i], changes[i], screens[i + 1])) << c.name << ", change " << i;
    }
    EXPECT_EQ(sequence, c.sequence) << c.name;
    const ScreenImage played = Played(text, changes);
    for (size_t i = 0; i < played.cells.size(); ++i) {
      ASSERT_TRUE(LooksSame(played.cells[i], screens.back().cells[i])) << c.name << ", cell " << i;
    }
  }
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

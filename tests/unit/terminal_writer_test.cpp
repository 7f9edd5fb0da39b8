#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/terminal/terminal_writer.h"

namespace selfdoc {
namespace {

// The description of a common colour terminal: the carried convention with 256 colours,
// the background erase and the character-set reset in sgr0.
TerminalCaps ColourTerminal() {
  TerminalCaps c = TerminalCaps::CommonConvention();
  c.sgr0 = "\033(B\033[m";
  c.setaf = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.bce = true;
  c.colours = 256;
  return c;
}

CellStyle Colours(uint8_t foreground, uint8_t background) {
  CellStyle s;
  s.Foreground = foreground;
  s.Background = background;
  return s;
}

const CellStyle kBody = Colours(14, 1);   // yellow on blue
const CellStyle kStatus = Colours(0, 7);  // black on light grey

struct Row {
  std::vector<TerminalCell> cells = std::vector<TerminalCell>(80);
  std::vector<char> changed = std::vector<char>(80, 1);
  explicit Row(const std::string& text, const CellStyle& style = kBody) {
    for (int i = 0; i < 80; ++i) {
      cells[i].Code = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
      cells[i].Style = style;
    }
  }
  void Draw(TerminalWriter& w, int row, bool aside = false) {
    bool flags[80];
    for (int i = 0; i < 80; ++i) flags[i] = changed[i] != 0;
    if (aside) {
      w.DrawRowAside(row, cells.data(), flags, 80);
    } else {
      w.DrawRow(row, cells.data(), flags, 80);
    }
  }
};

// A writer over a cleared 80 x 25 screen, its start bytes taken.
TerminalWriter Fresh(const TerminalCaps& caps = ColourTerminal(), int columns = 80, int rows = 25) {
  TerminalWriter w(caps, true);
  w.SetSize(columns, rows);
  w.Reset();
  w.Clear();
  w.Take();
  return w;
}

TEST(TerminalWriter, TheBodyScrollSetsItsRegionOnceAndThenCostsALineFeed) {
  TerminalWriter w = Fresh();
  EXPECT_EQ(w.Scroll(1, 23, 1, true, &kBody), Surface::ScrollResult::kFilled);
  const std::string first = w.Take();
  EXPECT_NE(first.find("\033[2;24r"), std::string::npos) << first;
  EXPECT_EQ(first.substr(first.size() - 1), "\n");
  // The region stays; the cursor is on its bottom row already.
  EXPECT_EQ(w.Scroll(1, 23, 1, true, &kBody), Surface::ScrollResult::kFilled);
  EXPECT_EQ(w.Take(), "\n");
  // Down: the reverse line feed on the region's top row.
  w.Scroll(1, 23, 1, false, &kBody);
  const std::string down = w.Take();
  EXPECT_EQ(down.find("r"), std::string::npos) << down;
  EXPECT_EQ(down.substr(down.size() - 2), "\033M");
}

TEST(TerminalWriter, AfterARowDrawnAsideTheBodyGoesOnFromItsSavedPlace) {
  // Where the terminal saves the cursor with its look: ESC 7 before the status row, and
  // the next update goes back with ESC 8, the body's look with it.
  TerminalWriter w = Fresh();
  Row("body line").Draw(w, 23);
  w.Take();
  Row status(" More..", kStatus);
  for (int i = 0; i < 80; ++i) status.changed[i] = i < 7;
  status.Draw(w, 24, true);
  const std::string aside = w.Take();
  EXPECT_EQ(aside.substr(0, 2), "\0337") << aside;
  EXPECT_EQ(aside.find("\0338"), std::string::npos) << aside;
  Row more("body line, more");
  for (int i = 0; i < 80; ++i) more.changed[i] = i >= 9 && i < 15;
  more.Draw(w, 23);
  EXPECT_EQ(w.Take(), "\0338, more");
  // Within one update, the place saved is where the last body row began; an update that
  // leaves the hidden cursor outside the scroll region ends back there, and the next
  // line scrolls in and is written with no move.
  w.Scroll(1, 23, 1, true, &kBody);
  Row("next line").Draw(w, 23);
  status.Draw(w, 24, true);
  w.SetCursor(false, 0, 0);
  w.EndUpdate();
  const std::string line = w.Take();
  EXPECT_NE(line.find("\0337next line"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.size() - 2), "\0338") << line;
  w.Scroll(1, 23, 1, true, &kBody);
  Row("and one more").Draw(w, 23);
  EXPECT_EQ(w.Take(), "\nand one more\033[K");
  // Without the save that keeps the look, the row is drawn as any other.
  TerminalCaps caps = ColourTerminal();
  caps.sc = "\033[s";
  caps.rc = "\033[u";
  TerminalWriter plain = Fresh(caps);
  Row("body line").Draw(plain, 23);
  plain.Take();
  status.Draw(plain, 24, true);
  EXPECT_EQ(plain.Take().find("\033[s"), std::string::npos);
}

TEST(TerminalWriter, RelativeMovesNeverLeaveTheScrollRegion) {
  // From inside the region, a line feed at its bottom row scrolls it, and the cursor up
  // stops at its top row: such a move is made some other way.
  struct Case {
    const char* name;
    int from_row, to_row;
    const char* never;
  };
  const Case cases[] = {
      {"down from the region's bottom row", 23, 24, "\n"},
      {"up from the region's top row", 1, 0, "\033[A"},
  };
  for (const Case& c : cases) {
    TerminalWriter w = Fresh();
    w.Scroll(1, 23, 1, true, &kBody);
    Row from("     x");
    from.changed.assign(80, 0);
    from.changed[5] = 1;
    from.Draw(w, c.from_row);
    w.Take();
    Row to("     y", kStatus);
    to.changed.assign(80, 0);
    to.changed[4] = 1;
    to.Draw(w, c.to_row);
    const std::string out = w.Take();
    EXPECT_EQ(out.find(c.never), std::string::npos) << c.name << ": " << out;
  }
}

TEST(TerminalWriter, ScrollsWithoutARegionDeleteAndInsertLines) {
  TerminalCaps caps = ColourTerminal();
  caps.csr.clear();
  TerminalWriter w = Fresh(caps);
  EXPECT_EQ(w.Scroll(1, 23, 1, true, nullptr), Surface::ScrollResult::kMoved);
  EXPECT_EQ(w.Take(), "\033[2d\033[M\033[24d\r\033[L");
  caps.il1.clear();
  TerminalWriter none = Fresh(caps);
  EXPECT_FALSE(none.CanScroll());
  EXPECT_EQ(none.Scroll(1, 23, 1, true, nullptr), Surface::ScrollResult::kNotDone);
  EXPECT_EQ(none.Take(), "");
}

TEST(TerminalWriter, LookChangesGoOutAsOneSequence) {
  TerminalWriter w(ColourTerminal(), true);
  w.SetSize(80, 25);
  w.Reset();
  Row body("ab");
  body.changed.assign(80, 0);
  body.changed[0] = body.changed[1] = 1;
  body.Draw(w, 3);
  // The first change starts from the plain look, with the reset's own prefix once.
  EXPECT_EQ(w.Take(), "\033[4d\r\033(B\033[0;93;44mab");
  Row status("cd", kStatus);
  status.changed.assign(80, 0);
  status.changed[0] = status.changed[1] = 1;
  status.Draw(w, 4);
  EXPECT_EQ(w.Take(), "\033[5d\r\033[30;47mcd");
  CellStyle underline = kStatus;
  underline.Underline = true;
  Row underlined("cde", underline);
  underlined.changed.assign(80, 0);
  underlined.changed[2] = 1;
  underlined.Draw(w, 4);
  EXPECT_EQ(w.Take(), "\033[4me");
  // Attributes go off only through the reset.
  Row plain("cx", kStatus);
  plain.changed.assign(80, 0);
  plain.changed[1] = 1;
  plain.Draw(w, 4);
  EXPECT_EQ(w.Take(), "\b\b\033[0;30;47mx");
}

TEST(TerminalWriter, BlankRowEndsAreErasedWhereTheTerminalErasesInTheBackground) {
  struct Case {
    const char* name;
    bool bce;
    int columns;
    bool rep;
    std::string expected;
  };
  const Case cases[] = {
      {"erase to the end of an 80-column line", true, 80, false, "ab\033[K"},
      {"a wider line: erase a count, the rest stays the terminal's", true, 100, false,
       "ab\033[78X"},
      {"no erasing in the background: blanks", false, 80, false, "ab" + std::string(78, ' ')},
      {"no erasing, but a repeat count", false, 80, true, "ab \033[77b"},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = ColourTerminal();
    caps.bce = c.bce;
    if (c.rep) caps.rep = "%p1%c\033[%p2%{1}%-%db";
    TerminalWriter w = Fresh(caps, c.columns);
    Row row("ab");
    row.Draw(w, 0);
    std::string out = w.Take();
    const size_t text = out.find("ab");
    ASSERT_NE(text, std::string::npos) << c.name;
    EXPECT_EQ(out.substr(text), c.expected) << c.name;
  }
}

TEST(TerminalWriter, AfterTheLastColumnTheCursorIsPlacedAnew) {
  // Writing the last column leaves the cursor where the terminal's kind puts it: the
  // next move must not count on a place.
  TerminalWriter w = Fresh();
  Row full(std::string(80, 'x'));
  full.Draw(w, 2);
  w.Take();
  Row next("y");
  next.changed.assign(80, 0);
  next.changed[0] = 1;
  next.Draw(w, 3);
  EXPECT_EQ(w.Take(), "\n\ry");  // down a row, then to its start: both from scratch

  TerminalCaps wraps = ColourTerminal();
  wraps.xenl = false;  // wraps at once
  TerminalWriter v = Fresh(wraps);
  full.Draw(v, 2);
  v.Take();
  next.Draw(v, 3);
  EXPECT_EQ(v.Take(), "\033[4d\ry");
}

TEST(TerminalWriter, TheBottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalCaps wraps = ColourTerminal();
  wraps.xenl = false;
  wraps.bce = false;
  TerminalWriter w = Fresh(wraps);
  Row last(std::string(80, 'z'), kStatus);
  last.Draw(w, 24);
  const std::string out = w.Take();
  EXPECT_NE(out.find(std::string(79, 'z')), std::string::npos);
  EXPECT_EQ(out.find(std::string(80, 'z')), std::string::npos);
}

TEST(TerminalWriter, DocumentBytesReachTheTerminalOnlyAsGlyphs) {
  TerminalWriter w = Fresh();
  std::string text = "\033[31m\007\001\r\n\b\017";
  Row row(text);
  row.Draw(w, 5);
  const std::string out = w.Take();
  // Esc [ 3 1 m shows as an arrow and four characters; the bell, the smiley, the line
  // ends, the backspace and the sun as their pictures.
  EXPECT_NE(out.find("\xE2\x86\x90[31m\xE2\x80\xA2\xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x97\x98"
                     "\xE2\x98\xBC"),
            std::string::npos);
  EXPECT_EQ(out.find("\033[31m"), std::string::npos);
  for (char c : std::string("\007\001\017")) EXPECT_EQ(out.find(c), std::string::npos);
}

TEST(TerminalWriter, WithoutUnicodeTheGlyphsBecomeAscii) {
  TerminalWriter w(ColourTerminal(), false);
  w.SetSize(80, 25);
  w.Reset();
  Row row("\xC9\xCD\xBB\xB3\x01");
  row.Draw(w, 0);
  const std::string out = w.Take();
  EXPECT_NE(out.find("+=+|?"), std::string::npos) << out;
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(TerminalWriter, TheCursorIsShownAndHiddenOnlyWhenItChanges) {
  TerminalWriter w = Fresh();  // hidden by the start
  w.SetCursor(false, 0, 0);
  EXPECT_EQ(w.Take(), "");
  w.SetCursor(true, 6, 24);
  EXPECT_EQ(w.Take(), "\033[25;7H\033[?25h");
  w.SetCursor(true, 6, 24);
  EXPECT_EQ(w.Take(), "");
  w.SetCursor(false, 6, 24);
  EXPECT_EQ(w.Take(), "\033[?25l");
}

TEST(TerminalWriter, TakingAndGivingBackTheTerminal) {
  TerminalWriter w(ColourTerminal(), true);
  w.SetSize(80, 30);
  EXPECT_EQ(w.StartSequence(), "\033[?1049h\033[?1h\033=\033[?25l");
  EXPECT_EQ(w.RestoreSequence(),
            "\033(B\033[m\033[39;49m\033[1;30r\033[?25h\033[?1l\033>\033[?1049l");
  // A terminal without a screen of its own keeps the picture; the shell goes on below.
  TerminalCaps plain = ColourTerminal();
  plain.smcup.clear();
  plain.rmcup.clear();
  TerminalWriter p(plain, true);
  p.SetSize(80, 25);
  EXPECT_NE(p.RestoreSequence().find("\033[25;1H\r\n"), std::string::npos);
}

TEST(TerminalWriter, TheTitleRowBecomesTheWindowsTitleAndTheEarlierOneComesBack) {
  TerminalCaps caps = ColourTerminal();
  caps.UseTitleOf("xterm-256color");
  TerminalWriter w(caps, true);
  w.SetSize(80, 24);
  const std::string restore = w.RestoreSequence();
  EXPECT_EQ(w.StartSequence(), "\033[?1049h\033[?1h\033=\033[?25l\033[22;0t");
  EXPECT_NE(restore.find("\033[23;0t"), std::string::npos);
  // Glyphs only, so no byte of the title ends the command or starts another.
  w.SetTitle("Caf\x82 \x07\x1B\x9C");
  EXPECT_EQ(w.Take(), "\033]2;Caf\xC3\xA9 \xE2\x80\xA2\xE2\x86\x90\xC2\xA3\a");
  EXPECT_NE(w.RestoreSequence().find("\033]2;\a\033[23;0t"), std::string::npos);
  w.SetTitle("");  // the earlier title back, and kept on the stack again for the end
  EXPECT_EQ(w.Take(), "\033]2;\a\033[23;0t\033[22;0t");
  EXPECT_EQ(w.RestoreSequence(), restore);
  w.SetTitle("");
  EXPECT_EQ(w.Take(), "");

  TerminalWriter ascii(caps, false);
  ascii.SetTitle("Caf\x82\x1B");
  EXPECT_EQ(ascii.Take(), "\033]2;Caf??\a");
}

TEST(TerminalWriter, TheTitleSequencesByTheTerminalsType) {
  struct Case {
    const char* type;
    bool xterm_extensions;
    bool own_status_line;  // the description's status line is the window title
    std::string set;       // the sequence that sets the title "T"; empty: none
    bool stack;
  };
  const Case cases[] = {
      {"xterm-256color", false, false, "\033]2;T\a", true},
      {"tmux-256color", false, true, "\033]0;T\a", true},
      {"screen", false, false, "\033]2;T\a", true},
      {"foot", true, false, "\033]2;T\a", true},
      {"rxvt-unicode-256color", false, true, "\033]0;T\a", false},
      {"linux", false, false, "", false},
      {"vt100", false, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TerminalCaps caps = ColourTerminal();
    caps.xterm_extensions = c.xterm_extensions;
    if (c.own_status_line) {
      caps.tsl = "\033]0;";
      caps.fsl = "\a";
      caps.dsl = "\033]0;\a";
    }
    caps.UseTitleOf(c.type);
    TerminalWriter w(caps, true);
    w.SetTitle("T");
    EXPECT_EQ(w.Take(), c.set);
    EXPECT_EQ(w.StartSequence().find("\033[22;0t") != std::string::npos, c.stack);
    w.SetTitle("");
    EXPECT_EQ(w.Take(), c.set.empty() ? ""
                        : c.stack     ? caps.dsl + "\033[23;0t\033[22;0t"
                                      : caps.dsl);
  }
}

TEST(TerminalWriter, PaddingOfSlowTerminalsIsLeftOut) {
  TerminalCaps caps = ColourTerminal();
  caps.cup = "\033[%i%p1%d;%p2%dH$<5>";
  caps.el = "\033[K$<3/>";
  caps.clear = "\033[H\033[J$<50*>";
  caps.vpa.clear();  // so that the move goes by cup
  TerminalWriter w(caps, true);
  w.SetSize(80, 25);
  w.Reset();
  w.Clear();
  Row row("ab");
  row.Draw(w, 7);
  const std::string out = w.Take();
  EXPECT_EQ(out.find("$<"), std::string::npos) << out;
  EXPECT_NE(out.find("\033[8;1H"), std::string::npos) << out;
  EXPECT_NE(out.find("ab\033[K"), std::string::npos) << out;
}

TEST(TerminalWriter, FewerColoursAndNoColours) {
  struct Case {
    const char* name;
    int colours;
    CellStyle style;
    std::string expected;
  };
  const Case cases[] = {
      {"8 colours: bright is bold", 8, Colours(14, 1), "\033[0;1;33;44mx"},
      {"8 colours: a bright background loses its brightness", 8, Colours(0, 9), "\033[0;30;44mx"},
      {"no colours: light on dark is plain", 0, Colours(7, 1), "\033[0mx"},
      {"no colours: dark on light is reverse", 0, Colours(0, 7), "\033[0;7mx"},
      {"no colours: bright is bold", 0, Colours(15, 0), "\033[0;1mx"},
      {"no colours: yellow on blue is plain", 0, kBody, "\033[0mx"},
      {"no colours: white on blue is bold", 0, Colours(15, 1), "\033[0;1mx"},
      {"no colours: the Find match is underlined", 0, Colours(10, 1), "\033[0;4mx"},
  };
  for (const Case& c : cases) {
    TerminalCaps caps = ColourTerminal();
    caps.colours = c.colours;
    TerminalWriter w(caps, true);
    w.SetSize(80, 25);
    w.Reset();
    TerminalCell cell{'x', c.style};
    const bool changed = true;
    w.DrawRow(0, &cell, &changed, 1);
    const std::string out = w.Take();
    const size_t look = out.find("\033[0");
    ASSERT_NE(look, std::string::npos) << c.name;
    EXPECT_EQ(out.substr(look), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc

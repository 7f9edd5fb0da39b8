// The Windows reader's virtual terminal surface: the sequences it writes for the
// presenter.
#include <gtest/gtest.h>

#include <string>

#include "pc/frontend/cell_style.h"
#include "pc/windows/vt_screen.h"

namespace selfdoc::windows_console {
namespace {

// Takes the place of the real console: it reports whatever size a test sets and keeps all text
// written to it. The tests set the size before they build the VtScreen. Counting the writes shows
// whether output was gathered into one call.
class RecordingConsole : public TextConsole {
 public:
  int Columns() const override { return columns; }
  int Rows() const override { return rows; }
  void WriteText(const std::u16string& text) override {
    written += text;
    ++writes;
  }
  // What was written, as UTF-8 with Esc shown as "^".
  std::string Shown() const {
    std::string s;
    for (const char16_t ch : written) {
      if (ch == 0x1B) {
        s += '^';
      } else if (ch < 0x80) {
        s += static_cast<char>(ch);
      } else {
        // Units from 0x80 up appear as decimal numbers, so expected strings stay ASCII: the smiley
        // U+263A reads <9786>.
        s += "<" + std::to_string(static_cast<int>(ch)) + ">";
      }
    }
    return s;
  }
  int columns = 80, rows = 25;
  std::u16string written;
  int writes = 0;
};

TerminalCell Cell(uint8_t code, uint8_t attribute, bool monochrome = false) {
  return {code, StyleOf(attribute, monochrome, false)};
}

// PC colours and ANSI colours have the red and blue bits swapped. For 0x1E the background 1 (blue)
// becomes 44, and the foreground 0xE, bright 6, becomes 93. Each look starts with 0, which resets
// the one before, so bold or underline can't carry over.
TEST(WindowsVtScreen, LooksAreThe16PcColoursInAnsiOrder) {
  const struct {
    uint8_t attribute;
    bool monochrome;
    const char* sequence;
  } cases[] = {
      {0x07, false, "^[0;37;40m"},  {0x1E, false, "^[0;93;44m"}, {0x4F, false, "^[0;97;41m"},
      {0xF0, false, "^[0;30;107m"}, {0x36, false, "^[0;33;46m"}, {0x0F, true, "^[0;1;97;40m"},
      {0x01, true, "^[0;4;37;40m"}, {0x70, true, "^[0;30;47m"},
  };
  for (const auto& c : cases) {
    RecordingConsole console;
    console.written = VtScreen::LookOf(StyleOf(c.attribute, c.monochrome, false));
    EXPECT_EQ(console.Shown(), c.sequence) << static_cast<int>(c.attribute);
  }
}

// Rows and columns are 0-based here and 1-based in the sequences: row 3, column 10 becomes 4;11.
// The look is written once for the first three cells, which share it.
TEST(WindowsVtScreen, DrawsTheChangedCellsOfARowAsGlyphs) {
  RecordingConsole console;
  VtScreen screen(console);
  TerminalCell cells[80];
  bool changed[80] = {};
  for (TerminalCell& c : cells) c = Cell(' ', 0x07);
  cells[0] = Cell(0x01, 0x07);  // the smiley
  cells[1] = Cell(0xB3, 0x07);  // a line
  cells[2] = Cell(0x00, 0x07);  // code 0 shows blank
  cells[10] = Cell('x', 0x1E);
  changed[0] = changed[1] = changed[2] = changed[10] = true;
  screen.DrawRow(3, cells, changed, 80);
  screen.Flush();
  EXPECT_EQ(console.Shown(), "^[4;1H^[0;37;40m<9786><9474> ^[4;11H^[0;93;44mx");
  // DrawRow only collects its output; Flush hands it over in a single write.
  EXPECT_EQ(console.writes, 1);
  // A short gap in the same look is written again rather than moved over.
  console.written.clear();
  for (bool& c : changed) c = false;
  cells[14] = Cell('y', 0x1E);
  changed[14] = true;
  // These three cells are not flagged as changed, yet their contents are needed to bridge the gap.
  // The cursor already stands after the x at column 10, so "abc" takes three characters where a
  // move to column 14 would take seven.
  cells[11] = Cell('a', 0x1E);
  cells[12] = Cell('b', 0x1E);
  cells[13] = Cell('c', 0x1E);
  screen.DrawRow(3, cells, changed, 80);
  screen.Flush();
  EXPECT_EQ(console.Shown(), "abcy");
  // Nothing drawn: nothing written.
  screen.Flush();
  EXPECT_EQ(console.writes, 2);
}

// Row 24 is the 25th row and does not exist on a console of 24.
TEST(WindowsVtScreen, InvisibleCellsAreBlankAndRowsBelowTheConsoleAreLeftOut) {
  RecordingConsole console;
  console.rows = 24;
  VtScreen screen(console);
  TerminalCell cells[80];
  bool changed[80] = {};
  for (TerminalCell& c : cells) c = Cell('z', 0x00, true);  // invisible on monochrome
  changed[5] = true;
  screen.DrawRow(24, cells, changed, 80);
  EXPECT_EQ(console.Shown(), "");
  screen.DrawRow(0, cells, changed, 80);
  screen.Flush();
  // This also covers row 24: had its cells been queued, the flush would have written them ahead of
  // row 0's. The 'z' comes out as a blank.
  EXPECT_EQ(console.Shown(), "^[1;6H^[0;37;40m ");
}

// Each scroll sets the region and then resets it, so later output is not confined to rows 2 to 24.
// kFilled tells the caller that the vacated rows already have the fill look; with no fill they are
// merely kMoved. The look is remembered, which is why it is not repeated before the clear.
TEST(WindowsVtScreen, ScrollsInARegionAndClearsInALook) {
  RecordingConsole console;
  VtScreen screen(console);
  const CellStyle fill = StyleOf(0x17, false, false);
  EXPECT_EQ(screen.Scroll(1, 23, 1, true, &fill), Surface::ScrollResult::kFilled);
  EXPECT_EQ(screen.Scroll(1, 23, 2, false, nullptr), Surface::ScrollResult::kMoved);
  screen.ClearTo(fill);
  screen.Clear();
  screen.Flush();
  EXPECT_EQ(console.Shown(), "^[0;37;44m^[2;24r^[1S^[r^[2;24r^[2T^[r^[H^[2J^[0m^[H^[2J");
}

// Beyond the 80 x 25 screen a console keeps its own colours: a wider one is not cleared
// or scrolled in a look, and the rows below the screen are erased plain.
TEST(WindowsVtScreen, ALargerConsoleKeepsItsOwnColoursBeyondTheScreen) {
  const CellStyle fill = StyleOf(0x17, false, false);
  {
    RecordingConsole console;
    console.columns = 100;
    VtScreen screen(console);
    EXPECT_FALSE(screen.ClearTo(fill));
    // A scroll region spans the console's full width, so filling would colour columns 81 to 100 as
    // well. The fill is refused, and the plain look is set before scrolling.
    EXPECT_EQ(screen.Scroll(1, 23, 1, true, &fill), Surface::ScrollResult::kMoved);
    screen.Flush();
    EXPECT_EQ(console.Shown(), "^[0m^[2;24r^[1S^[r");
  }
  {
    RecordingConsole console;
    console.rows = 30;
    VtScreen screen(console);
    EXPECT_TRUE(screen.ClearTo(fill));
    screen.Flush();
    // The whole console is cleared in the look first, then everything from row 26 down is erased
    // again in the plain one.
    EXPECT_EQ(console.Shown(), "^[0;37;44m^[H^[2J^[0m^[26;1H^[J");
  }
}

// SetCursor takes the column before the row, both 0-based: 14, 24 becomes 25;15. The cursor is
// placed before it is shown, and the position is ignored when hiding.
TEST(WindowsVtScreen, ShowsAndHidesTheCursorOnlyWhenThatChanges) {
  RecordingConsole console;
  VtScreen screen(console);
  screen.SetCursor(true, 14, 24);
  screen.SetCursor(true, 14, 24);
  screen.SetCursor(false, 0, 0);
  screen.SetCursor(false, 0, 0);
  screen.Flush();
  EXPECT_EQ(console.Shown(), "^[25;15H^[?25h^[?25l");
  // The switch to the alternate screen must come first, so that nothing is drawn over the user's
  // own screen; leaving it may stand anywhere in the end sequence.
  EXPECT_EQ(VtScreen::StartSequence().substr(0, 8), u"\x1b[?1049h");
  EXPECT_NE(VtScreen::EndSequence().find(u"\x1b[?1049l"), std::u16string::npos);
}

}  // namespace
}  // namespace selfdoc::windows_console

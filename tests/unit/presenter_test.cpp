#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/frontend/presenter.h"
#include "programs/test/harness.h"
#include "unit/recording_surface.h"

namespace selfdoc {
namespace {

// The test PC, presenting to a recording surface whenever the reader waits for a key.
class PresentedPc : public TestPc {
 public:
  PresentedPc(Adapter adapter, RecordingSurface& surface) : TestPc(adapter), presenter(surface) {}

  Presenter presenter;
  std::vector<std::vector<RecordingSurface::Op>> presents;
  RecordingSurface* surface = nullptr;
  bool all_shown = true;

 protected:
  void WaitForKey() override {
    presenter.Present(ScreenStateOf(Video()));
    presents.push_back(surface->Take());
    if (!ShowsScreen(*surface, *this)) all_shown = false;
    TestPc::WaitForKey();
  }
  void ScreenScrolled(const ScrollEvent& event) override { presenter.Scrolled(event); }
};

struct PresentedRun {
  explicit PresentedRun(const std::string& text, Adapter adapter = Adapter::kVga, int columns = 80,
                        int rows = 25)
      : surface(columns, rows), block(MakeBlock(text)), pc(adapter, surface) {
    pc.surface = &surface;
    pc.SetPrinter(&printer);
  }
  void Go() {
    try {
      StartProgram(pc, *block);
    } catch (const ProcessEnded&) {
    } catch (const KeysExhausted&) {
    }
  }
  RecordingSurface surface;
  std::unique_ptr<DocumentBlock> block;
  PresentedPc pc;
  MemoryPrinter printer;
};

std::set<int> RowsDrawn(const std::vector<RecordingSurface::Op>& ops) {
  std::set<int> rows;
  for (const auto& op : ops) {
    if (op.kind == RecordingSurface::Op::kRow) rows.insert(op.row);
  }
  return rows;
}

std::vector<RecordingSurface::Op> Scrolls(const std::vector<RecordingSurface::Op>& ops) {
  std::vector<RecordingSurface::Op> scrolls;
  for (const auto& op : ops) {
    if (op.kind == RecordingSurface::Op::kScroll) scrolls.push_back(op);
  }
  return scrolls;
}

const std::string kDocument = "#A title\r" + NumberedLines(100);

TEST(Presenter, OneLineMovesGoOutAsAScrollOfTheBodyAndOneNewRow) {
  struct Case {
    const char* name;
    uint8_t scan;
    bool up;
    int new_row;  // 0-based
  };
  const Case cases[] = {{"down", scan::kDown, true, 23}, {"up", scan::kUp, false, 1}};
  for (const Case& c : cases) {
    PresentedRun run(kDocument);
    run.pc.Press(scan::kDown);  // so that Up has somewhere to go
    run.pc.Press(c.scan);
    run.Go();
    ASSERT_EQ(run.pc.presents.size(), 3u) << c.name;
    const auto& ops = run.pc.presents[2];
    const auto scrolls = Scrolls(ops);
    ASSERT_EQ(scrolls.size(), 1u) << c.name;
    EXPECT_EQ(scrolls[0].top, 1) << c.name;
    EXPECT_EQ(scrolls[0].bottom, 23) << c.name;
    EXPECT_EQ(scrolls[0].lines, 1) << c.name;
    EXPECT_EQ(scrolls[0].up, c.up) << c.name;
    // The new line, and the position on the status row: nothing else.
    EXPECT_EQ(RowsDrawn(ops), (std::set<int>{c.new_row, 24})) << c.name;
    EXPECT_TRUE(run.pc.all_shown) << c.name;
  }
}

TEST(Presenter, TheOpenedRowComesBlankInItsColourSoOnlyItsTextIsWritten) {
  PresentedRun run(kDocument);
  run.pc.Press(scan::kDown);
  run.Go();
  ASSERT_EQ(run.pc.presents.size(), 2u);
  for (const auto& op : run.pc.presents[1]) {
    if (op.kind != RecordingSurface::Op::kRow || op.row != 23) continue;
    // "Line" and "24": the blank between them and the rest of the row show already.
    EXPECT_EQ(op.columns, (std::vector<int>{0, 1, 2, 3, 5, 6}));
  }
  EXPECT_TRUE(run.pc.all_shown);
}

TEST(Presenter, ASurfaceThatCannotScrollGetsTheChangedCells) {
  PresentedRun run(kDocument);
  run.surface.can_scroll = false;
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kUp);
  run.Go();
  for (const auto& ops : run.pc.presents) EXPECT_TRUE(Scrolls(ops).empty());
  EXPECT_TRUE(run.pc.all_shown);
}

TEST(Presenter, OnlyChangedCellsAreSent) {
  PresentedRun run(kDocument);
  run.pc.PressChar('x');  // a key that changes nothing
  run.pc.Press(scan::kPgDn);
  run.Go();
  ASSERT_EQ(run.pc.presents.size(), 3u);
  EXPECT_TRUE(RowsDrawn(run.pc.presents[1]).empty());
  // A page: the body and the position, never the title row; no scroll.
  const std::set<int> rows = RowsDrawn(run.pc.presents[2]);
  EXPECT_EQ(rows.count(0), 0u);
  EXPECT_TRUE(Scrolls(run.pc.presents[2]).empty());
  // Cells that show the same before and after are not sent: "Line 2" and "Line 24"
  // differ only from the sixth column on.
  for (const auto& op : run.pc.presents[2]) {
    if (op.kind == RecordingSurface::Op::kRow && op.row >= 1 && op.row <= 23) {
      ASSERT_FALSE(op.columns.empty());
      EXPECT_GE(op.columns.front(), 5) << "row " << op.row;
    }
  }
  EXPECT_TRUE(run.pc.all_shown);
}

TEST(Presenter, EveryMovementLeavesTheSurfaceShowingTheScreen) {
  const uint8_t keys[] = {scan::kDown, scan::kDown, scan::kPgDn, scan::kUp,   scan::kEnd,
                          scan::kUp,   scan::kUp,   scan::kHome, scan::kDown, scan::kPgUp};
  for (bool can_fill : {true, false}) {
    for (Adapter adapter : {Adapter::kVga, Adapter::kCga, Adapter::kMda}) {
      PresentedRun run(kDocument, adapter);
      run.surface.can_fill = can_fill;
      for (uint8_t k : keys) run.pc.Press(k);
      run.Go();
      EXPECT_EQ(run.pc.presents.size(), 11u);
      EXPECT_TRUE(run.pc.all_shown)
          << "adapter " << static_cast<int>(adapter) << " fill " << can_fill;
    }
  }
}

TEST(Presenter, ALargerTerminalShowsTheScreenAtTheTopLeft) {
  PresentedRun run(kDocument, Adapter::kVga, 132, 43);
  run.pc.Press(scan::kDown);
  run.Go();
  for (const auto& ops : run.pc.presents) {
    for (const auto& op : ops) {
      if (op.kind != RecordingSurface::Op::kRow) continue;
      EXPECT_LT(op.row, kScreenRows);
      EXPECT_LT(op.columns.back(), kScreenColumns);
    }
  }
  EXPECT_TRUE(run.pc.all_shown);
  // What lies beyond the screen stays blank in the terminal's own colours.
  EXPECT_EQ(run.surface.At(100, 30).Style.Foreground, 200);
  EXPECT_EQ(run.surface.At(80, 0).Style.Foreground, 200);
}

// A screen of 80 x 25 cells in memory, for the presenter alone.
struct Screen {
  uint8_t cells[kScreenColumns * kScreenRows * 2];
  ScreenState state;
  Screen() {
    for (int i = 0; i < kScreenColumns * kScreenRows; ++i) {
      cells[i * 2] = static_cast<uint8_t>('a' + i % 26);
      cells[i * 2 + 1] = 0x9E;
    }
    state.Cells = cells;
    state.BlinkEnabled = false;
  }
};

TEST(Presenter, ATooSmallTerminalAsksToBeEnlargedAndTheScreenComesWhenItFits) {
  for (auto [columns, rows] :
       {std::pair{79, 25}, std::pair{80, 23}, std::pair{79, 24}, std::pair{40, 10}}) {
    RecordingSurface surface(columns, rows);
    Presenter presenter(surface);
    Screen screen;
    presenter.Present(screen.state);
    bool asked = false, told_how_to_leave = false, told_size = false;
    for (const auto& op : surface.Take()) {
      EXPECT_NE(op.kind, RecordingSurface::Op::kRow);
      if (op.kind != RecordingSurface::Op::kText) continue;
      asked = asked || op.text.find("enlarge") != std::string::npos;
      told_how_to_leave = told_how_to_leave || op.text == "Esc, Q or Ctrl-C leaves it.";
      told_size = told_size || op.text == "terminal to 80 x 24 or more.";
    }
    EXPECT_TRUE(asked) << columns << "x" << rows;
    EXPECT_TRUE(told_size) << columns << "x" << rows;
    EXPECT_TRUE(told_how_to_leave) << columns << "x" << rows;
    EXPECT_FALSE(presenter.Fits());

    surface.Resize(80, 25);
    presenter.Resized();
    presenter.Present(screen.state);
    EXPECT_EQ(RowsDrawn(surface.Take()).size(), 25u);
    EXPECT_EQ(surface.At(0, 0).Code, 'a');
    EXPECT_EQ(surface.At(79, 24).Code, screen.cells[(80 * 25 - 1) * 2]);
  }
}

TEST(Presenter, TheCursorShowsExactlyWhenThePcShowsItAtItsCell) {
  RecordingSurface surface(80, 25);
  Presenter presenter(surface);
  Screen screen;
  screen.state.CursorVisible = true;
  screen.state.CursorColumn = 6;
  screen.state.CursorRow = 24;
  presenter.Present(screen.state);
  EXPECT_TRUE(surface.cursor_visible);
  EXPECT_EQ(surface.cursor_column, 6);
  EXPECT_EQ(surface.cursor_row, 24);
  screen.state.CursorVisible = false;
  presenter.Present(screen.state);
  EXPECT_FALSE(surface.cursor_visible);
}

TEST(Presenter, SwitchingBlinkRedrawsTheCellsItChanges) {
  RecordingSurface surface(80, 25);
  Presenter presenter(surface);
  Screen screen;
  presenter.Present(screen.state);
  surface.Take();
  EXPECT_EQ(surface.At(3, 3).Style.Background, 9);  // bit 7: bright background
  screen.state.BlinkEnabled = true;
  presenter.Present(screen.state);
  EXPECT_EQ(RowsDrawn(surface.Take()).size(), 25u);
  EXPECT_EQ(surface.At(3, 3).Style.Background, 1);
  EXPECT_TRUE(surface.At(3, 3).Style.Blink);
}

TEST(Presenter, AResizeRedrawsEverything) {
  RecordingSurface surface(80, 25);
  Presenter presenter(surface);
  Screen screen;
  presenter.Present(screen.state);
  surface.Take();
  surface.Resize(100, 30);
  presenter.Resized();
  presenter.Present(screen.state);
  const auto ops = surface.Take();
  EXPECT_EQ(ops.front().kind, RecordingSurface::Op::kClear);
  EXPECT_EQ(RowsDrawn(ops).size(), 25u);
  EXPECT_EQ(surface.At(42, 17).Code, screen.cells[(17 * 80 + 42) * 2]);
}

}  // namespace
}  // namespace selfdoc

namespace selfdoc {
namespace {

// A screen whose body rows 2 to 24 show "Line n" from a first line on, between a fixed
// title and status row, moved the way the reader moves it: by BIOS scrolls of the body.
struct BodyScreen {
  uint8_t cells[kScreenColumns * kScreenRows * 2] = {};
  ScreenState state;
  int first = 1;

  BodyScreen() {
    state.Cells = cells;
    Put(0, "A title");
    Put(24, "Status");
    Draw();
  }
  void Put(int row, const std::string& text) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const size_t i = static_cast<size_t>(row * kScreenColumns + column) * 2;
      cells[i] = column < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[column]) : ' ';
      cells[i + 1] = 0x1E;
    }
  }
  void Draw() {
    for (int row = 1; row <= 23; ++row) Put(row, "Line " + std::to_string(first + row - 1));
  }
  // The body moves by one line (down the document: its rows up), as the BIOS scroll
  // does, and the presenter is told.
  void Move(Presenter& presenter, bool down) {
    first += down ? 1 : -1;
    presenter.Scrolled({1, 0, 23, 79, 1, down});
    Draw();
  }
};

// All of the screen, or on a surface one row short of it, rows 2 to 25.
::testing::AssertionResult ShowsState(const RecordingSurface& surface, const ScreenState& state) {
  const int top = surface.Rows() < kScreenRows ? 1 : 0;
  for (int row = top; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const int i = (row * kScreenColumns + column) * 2;
      const TerminalCell& shown = surface.At(column, row - top);
      if (shown.Code != state.Cells[i] ||
          !(shown.Style == StyleOf(state.Cells[i + 1], false, state.BlinkEnabled))) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << " differs";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Presenter, MovesBetweenTwoUpdatesAddUpToOneScroll) {
  struct Case {
    const char* name;
    std::vector<bool> moves;  // true: one line down the document
    int lines;                // of the one scroll; 0: none
    bool up;
  };
  const Case cases[] = {
      {"three down", {true, true, true}, 3, true},
      {"two up", {false, false}, 2, false},
      {"down, down, up", {true, true, false}, 1, true},
      {"there and back", {true, true, false, false}, 0, false},
      {"a page's worth", std::vector<bool>(23, true), 0, false},
      {"more than a page", std::vector<bool>(40, true), 0, false},
  };
  for (const Case& c : cases) {
    RecordingSurface surface(80, 25);
    Presenter presenter(surface);
    BodyScreen screen;
    screen.first = 50;
    screen.Draw();
    presenter.Present(screen.state);
    surface.Take();
    for (bool down : c.moves) screen.Move(presenter, down);
    presenter.Present(screen.state);
    const auto ops = surface.Take();
    const auto scrolls = Scrolls(ops);
    if (c.lines == 0) {
      EXPECT_TRUE(scrolls.empty()) << c.name;
    } else {
      ASSERT_EQ(scrolls.size(), 1u) << c.name;
      EXPECT_EQ(scrolls[0].top, 1) << c.name;
      EXPECT_EQ(scrolls[0].bottom, 23) << c.name;
      EXPECT_EQ(scrolls[0].lines, c.lines) << c.name;
      EXPECT_EQ(scrolls[0].up, c.up) << c.name;
      // The rows the scroll opened, nothing else of the body.
      std::set<int> opened;
      for (int k = 0; k < c.lines; ++k) opened.insert(c.up ? 23 - k : 1 + k);
      EXPECT_EQ(RowsDrawn(ops), opened) << c.name;
    }
    if (c.moves.size() == 4) {
      EXPECT_TRUE(RowsDrawn(ops).empty()) << c.name;
    }
    EXPECT_TRUE(ShowsState(surface, screen.state)) << c.name;
  }
}

TEST(Presenter, APageDrawnAgainAFewLinesOnGoesOutAsAScroll) {
  struct Case {
    const char* name;
    int first;  // the new page's first line; the old one's is 50
    int lines;  // of the one scroll; 0: none
    bool up;
  };
  const Case cases[] = {
      {"seven lines on", 57, 7, true},
      {"three lines back", 47, 3, false},
      {"a new page", 80, 0, false},
  };
  for (const Case& c : cases) {
    RecordingSurface surface(80, 25);
    Presenter presenter(surface);
    BodyScreen screen;
    // Lines that differ from each other all along, as a text's do.
    auto page = [&](int first) {
      for (int row = 1; row <= 23; ++row) {
        const int line = first + row - 1;
        screen.Put(row, std::to_string(line) + std::string(40, static_cast<char>('a' + line % 26)) +
                            (row == 11 ? " marked" : ""));  // as Find marks its match on row 12
      }
    };
    page(50);
    presenter.Present(screen.state);
    surface.Take();
    // Drawn anew, no BIOS scroll: the mark moves off its row and onto another.
    page(c.first);
    presenter.Present(screen.state);
    const auto ops = surface.Take();
    const auto scrolls = Scrolls(ops);
    EXPECT_TRUE(ShowsState(surface, screen.state)) << c.name;
    if (c.lines == 0) {
      EXPECT_TRUE(scrolls.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(scrolls.size(), 1u) << c.name;
    EXPECT_EQ(scrolls[0].top, 1) << c.name;
    EXPECT_EQ(scrolls[0].bottom, 23) << c.name;
    EXPECT_EQ(scrolls[0].lines, c.lines) << c.name;
    EXPECT_EQ(scrolls[0].up, c.up) << c.name;
    // The opened rows, the row the old mark came to and the new mark's row: no more.
    std::set<int> drawn{11, c.up ? 11 - c.lines : 11 + c.lines};
    for (int k = 0; k < c.lines; ++k) drawn.insert(c.up ? 23 - k : 1 + k);
    EXPECT_EQ(RowsDrawn(ops), drawn) << c.name;
  }
}

TEST(Presenter, At24RowsTheScreenShowsFromRow2AndTheTitleRowIsTheTerminalsTitle) {
  PresentedRun run(kDocument, Adapter::kVga, 80, 24);
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kDown);
  run.pc.Press(scan::kUp);
  run.pc.Type("?x");  // the help box, and closed
  run.pc.Type("fLine");
  run.Go();
  EXPECT_TRUE(run.pc.all_shown);
  for (const auto& ops : run.pc.presents) {
    for (const auto& op : ops) {
      if (op.kind == RecordingSurface::Op::kRow) {
        EXPECT_LT(op.row, 24);
      }
    }
  }
  // The line moves go out as scrolls of the body, one row higher on the surface.
  const auto scrolls = Scrolls(run.pc.presents[1]);
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].top, 0);
  EXPECT_EQ(scrolls[0].bottom, 22);
  // The title once, without its trailing blanks.
  EXPECT_EQ(run.surface.titles, std::vector<std::string>{"A title"});
  // The Find field's cursor on the status row, the surface's last.
  EXPECT_TRUE(run.surface.cursor_visible);
  EXPECT_EQ(run.surface.cursor_row, 23);
  EXPECT_EQ(run.surface.At(0, 23).Code, 'F');
}

TEST(Presenter, AResizeBetween24And25RowsRedrawsAndMovesTheTitle) {
  RecordingSurface surface(80, 25);
  Presenter presenter(surface);
  BodyScreen screen;
  screen.state.CursorVisible = true;  // on the title row
  presenter.Present(screen.state);
  EXPECT_EQ(surface.titles, std::vector<std::string>{""});  // the terminal keeps its own
  EXPECT_TRUE(surface.cursor_visible);
  struct Step {
    int rows;
    const char* title;
  };
  for (const Step step : {Step{24, "A title"}, Step{25, ""}, Step{24, "A title"}}) {
    SCOPED_TRACE(step.rows);
    surface.Take();
    surface.Resize(80, step.rows);
    presenter.Resized();
    screen.Move(presenter, true);
    presenter.Present(screen.state);
    const auto ops = surface.Take();
    EXPECT_EQ(ops.front().kind, RecordingSurface::Op::kClear);
    EXPECT_EQ(RowsDrawn(ops).size(), static_cast<size_t>(step.rows));
    EXPECT_TRUE(ShowsState(surface, screen.state));
    EXPECT_EQ(surface.titles.back(), step.title);
    EXPECT_EQ(surface.cursor_visible, step.rows == 25);  // no title row to show it on
  }
  // Moves at 24 rows, and a title that changes.
  surface.Take();
  screen.Move(presenter, true);
  screen.Put(0, "Another title   ");
  presenter.Present(screen.state);
  EXPECT_EQ(Scrolls(surface.Take()).size(), 1u);
  EXPECT_TRUE(ShowsState(surface, screen.state));
  EXPECT_EQ(surface.titles.back(), "Another title");
  const size_t titles = surface.titles.size();
  presenter.Present(screen.state);
  EXPECT_EQ(surface.titles.size(), titles);  // sent only when it changes
}

}  // namespace
}  // namespace selfdoc

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/hosted/presenter.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// A terminal in memory: keeps what it would show, and the operations it was asked for.
class RecordingSurface : public Surface {
 public:
  RecordingSurface(int columns, int rows) { Resize(columns, rows); }

  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    grid_.assign(static_cast<size_t>(columns * rows), Garbage());
  }

  bool can_scroll = true;
  bool can_fill = true;  // erasing takes the current background

  struct Op {
    enum Kind { kScroll, kRow, kText, kClear };
    explicit Op(Kind k) : kind(k) {}
    Kind kind;
    int row = 0, top = 0, bottom = 0, lines = 0;
    bool up = false;
    std::vector<int> columns;  // kRow: the columns written
    std::string text;
  };
  std::vector<Op> ops;
  bool cursor_visible = false;
  int cursor_column = -1, cursor_row = -1;
  int flushes = 0;

  const TerminalCell& At(int column, int row) const { return grid_[row * columns_ + column]; }
  std::vector<Op> Take() {
    std::vector<Op> taken;
    taken.swap(ops);
    return taken;
  }

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Clear() override {
    ops.push_back(Op(Op::kClear));
    grid_.assign(grid_.size(), TerminalBlank());
  }
  bool ClearTo(const CellStyle& style) override {
    if (!can_fill) return false;
    ops.push_back(Op(Op::kClear));
    grid_.assign(grid_.size(), TerminalBlank());
    for (int r = 0; r < kScreenHeight; ++r) {
      for (int c = 0; c < kScreenWidth; ++c) grid_[r * columns_ + c] = {' ', style};
    }
    return true;
  }
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override {
    Op op(Op::kRow);
    op.row = row;
    for (int c = 0; c < count; ++c) {
      if (!changed[c]) continue;
      grid_[row * columns_ + c] = cells[c];
      op.columns.push_back(c);
    }
    ops.push_back(op);
  }
  void PutText(int column, int row, const std::string& text) override {
    Op op(Op::kText);
    op.row = row;
    op.text = text;
    ops.push_back(op);
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i) {
      grid_[row * columns_ + column + static_cast<int>(i)] = {static_cast<uint8_t>(text[i]), {}};
    }
  }
  bool CanScroll() const override { return can_scroll; }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override {
    if (!can_scroll) return ScrollResult::kNotDone;
    Op op(Op::kScroll);
    op.top = top;
    op.bottom = bottom;
    op.lines = lines;
    op.up = up;
    ops.push_back(op);
    const bool filled = fill != nullptr && can_fill;
    const TerminalCell opened = filled ? TerminalCell{' ', *fill} : Garbage();
    std::vector<TerminalCell> before = grid_;
    for (int r = top; r <= bottom; ++r) {
      const int source = up ? r + lines : r - lines;
      for (int c = 0; c < columns_; ++c) {
        grid_[r * columns_ + c] =
            (source >= top && source <= bottom) ? before[source * columns_ + c] : opened;
      }
    }
    return filled ? ScrollResult::kFilled : ScrollResult::kMoved;
  }
  void SetCursor(bool visible, int column, int row) override {
    cursor_visible = visible;
    cursor_column = column;
    cursor_row = row;
  }
  void Flush() override { ++flushes; }

  // What a cell shows when nobody drew it: never what the PC shows.
  static TerminalCell Garbage() {
    TerminalCell cell{'?', {}};
    cell.Style.Foreground = 13;
    cell.Style.Background = 13;
    return cell;
  }
  static TerminalCell TerminalBlank() {
    TerminalCell cell{' ', {}};
    cell.Style.Foreground = 200;  // the terminal's own colours
    return cell;
  }

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<TerminalCell> grid_;
};

// The surface shows exactly what the PC's screen holds.
::testing::AssertionResult ShowsScreen(const RecordingSurface& surface, const EmulatedPc& pc) {
  const bool mono = IsMonochrome(pc.adapter());
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int column = 0; column < kScreenWidth; ++column) {
      const uint16_t cell =
          pc.Cell(static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1));
      const TerminalCell& shown = surface.At(column, row);
      const CellStyle want = StyleOf(static_cast<uint8_t>(cell >> 8), mono, pc.BlinkEnabled());
      if (shown.Code != (cell & 0xFF) || !(shown.Style == want)) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << " shows "
                                             << int(shown.Code) << ", the PC has " << (cell & 0xFF);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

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
    presenter.Present(ScreenStateOf(*this));
    presents.push_back(surface->Take());
    if (!ShowsScreen(*surface, *this)) all_shown = false;
    TestPc::WaitForKey();
  }
  void Scrolled(const ScrollEvent& event) override { presenter.Scrolled(event); }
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
      EXPECT_LT(op.row, kScreenHeight);
      EXPECT_LT(op.columns.back(), kScreenWidth);
    }
  }
  EXPECT_TRUE(run.pc.all_shown);
  // What lies beyond the screen stays blank in the terminal's own colours.
  EXPECT_EQ(run.surface.At(100, 30).Style.Foreground, 200);
  EXPECT_EQ(run.surface.At(80, 0).Style.Foreground, 200);
}

// A screen of 80 x 25 cells in memory, for the presenter alone.
struct Screen {
  uint8_t cells[kScreenWidth * kScreenHeight * 2];
  ScreenState state;
  Screen() {
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      cells[i * 2] = static_cast<uint8_t>('a' + i % 26);
      cells[i * 2 + 1] = 0x9E;
    }
    state.Cells = cells;
    state.BlinkEnabled = false;
  }
};

TEST(Presenter, ATooSmallTerminalAsksToBeEnlargedAndTheScreenComesWhenItFits) {
  for (auto [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
    RecordingSurface surface(columns, rows);
    Presenter presenter(surface);
    Screen screen;
    presenter.Present(screen.state);
    bool asked = false, told_how_to_leave = false;
    for (const auto& op : surface.Take()) {
      EXPECT_NE(op.kind, RecordingSurface::Op::kRow);
      if (op.kind != RecordingSurface::Op::kText) continue;
      asked = asked || op.text.find("enlarge") != std::string::npos;
      told_how_to_leave = told_how_to_leave || op.text == "Esc, Q or Ctrl-C leaves it.";
    }
    EXPECT_TRUE(asked) << columns << "x" << rows;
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

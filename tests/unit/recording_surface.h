// A terminal surface in memory for the presenter's tests: what it would show, and the
// operations it was asked for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/frontend/presenter.h"
#include "pc/frontend/surface.h"
#include "pc/machine/machine.h"

namespace selfdoc {

// A terminal in memory: keeps what it would show, and the operations it was asked for.
class RecordingSurface : public Surface {
 public:
  RecordingSurface(int columns, int rows) { Resize(columns, rows); }

  // Every cell becomes garbage, so nothing drawn before a resize survives and a presenter that
  // fails to redraw is caught by ShowsScreen. The recorded operations, the cursor and the flush
  // count stay as they were.
  void Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    grid_.assign(static_cast<size_t>(columns * rows), Garbage());
  }

  // When false, Scroll returns kNotDone before it records or moves anything.
  bool can_scroll = true;
  bool can_fill = true;  // erasing takes the current background

  // One record serves all kinds, and a field that its kind does not use keeps its default: kScroll
  // sets top, bottom, lines and up, kRow sets row and columns, kText sets row and text, and kClear
  // sets none.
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
  std::vector<std::string> titles;  // what SetTitle was given, in order

  // Cells lie row by row, so column 3 of row 2 on a surface 80 wide is cell 163. Nothing checks
  // the range, and a Resize can invalidate the reference.
  const TerminalCell& At(int column, int row) const { return grid_[row * columns_ + column]; }
  // The swap leaves ops empty, so the next call returns just what was recorded since this one.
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
    // Cells beyond the PC's 80 by 25 get the terminal's own colours, not the given style: on a
    // surface of 100 by 30 these are columns 80 to 99 and rows 25 to 29.
    grid_.assign(grid_.size(), TerminalBlank());
    for (int r = 0; r < kScreenRows && r < rows_; ++r) {
      for (int c = 0; c < kScreenColumns && c < columns_; ++c)
        grid_[r * columns_ + c] = {' ', style};
    }
    return true;
  }
  // A cell not marked as changed keeps its old content, so a change the presenter missed stays
  // visible as a stale cell. The operation is recorded even when no cell is marked.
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
    // Text is cut at the right edge, though the operation above keeps it whole: "abcd" at column
    // 78 of 80 draws just "ab".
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
    // Without a fill style, or when the terminal cannot fill, the opened rows hold garbage and the
    // result is kMoved, so the caller has to draw them itself.
    const bool filled = fill != nullptr && can_fill;
    const TerminalCell opened = filled ? TerminalCell{' ', *fill} : Garbage();
    // The rows are read from a copy because the loop overwrites them from the top down. Scrolling
    // down in place, the second row would take the already replaced first one.
    std::vector<TerminalCell> before = grid_;
    for (int r = top; r <= bottom; ++r) {
      // With top 1, bottom 23 and one line up, row 1 takes row 2, while row 23 would need row 24,
      // which lies outside the region, and so becomes an opened row.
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
  void SetTitle(const std::string& codes) override { titles.push_back(codes); }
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

// The surface shows exactly what the PC's screen holds: all of it, or on a surface one
// row short of it, rows 2 to 25.
inline ::testing::AssertionResult ShowsScreen(const RecordingSurface& surface, const Machine& pc) {
  const bool mono = IsMonochrome(pc.adapter());
  // On a surface of 24 rows, surface row 0 is compared with the PC's second row. The surface needs
  // at least 24 rows and 80 columns, since At does not check its range.
  const int top = surface.Rows() < kScreenRows ? 1 : 0;
  for (int row = top; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      // The PC counts columns and rows from 1. The low byte of its cell is the character and the
      // high byte the attribute.
      const uint16_t cell =
          pc.Cell(static_cast<uint8_t>(column + 1), static_cast<uint8_t>(row + 1));
      const TerminalCell& shown = surface.At(column, row - top);
      const CellStyle want = StyleOf(static_cast<uint8_t>(cell >> 8), mono, pc.BlinkEnabled());
      if (shown.Code != (cell & 0xFF) || !(shown.Style == want)) {
        return ::testing::AssertionFailure() << "cell " << column << "," << row << " shows "
                                             << int(shown.Code) << ", the PC has " << (cell & 0xFF);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace selfdoc

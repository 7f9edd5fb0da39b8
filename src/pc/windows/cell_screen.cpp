/*
 * Drawing changes a frame in memory first: each cell passes through Put, which widens one
 * rectangle of pending changes, and Flush sends that rectangle to the console and empties it.
 * Scrolling and the cursor go to the console at once, so a scroll flushes first and then repeats
 * the move in the frame to keep the two alike. Rows and columns count from the window's corner;
 * the window's place in the buffer is added only in the console calls. SetWindow has to come
 * first, since the frame has no cells until then.
 */
#include "pc/windows/cell_screen.h"

#include <windows.h>

#include <algorithm>

#include "pc/frontend/glyphs.h"

namespace selfdoc::windows_console {

namespace {

constexpr WORD kUnderline = 0x8000;  // COMMON_LVB_UNDERSCORE
// A console takes only so much in one call (64 KB of cells on older systems).
constexpr int kMaxCellsPerCall = 16000;

SHORT Short(int n) {
  return static_cast<SHORT>(n);
}

}  // namespace

void CellScreen::SetWindow(int left, int top, int columns, int rows) {
  // Forgotten, so that the next visible SetCursor positions the cursor even at the same row and
  // column.
  cursor_place_ = -1;
  left_ = left;
  top_ = top;
  columns_ = columns;
  rows_ = rows;
  const size_t size = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // No change is pending if the window has no cells; otherwise the lines below mark all of it.
  dirty_right_ = dirty_bottom_ = -1;
  frame_.assign(size, Cell{u' ', plain_});
  if (size == 0) return;
  dirty_left_ = dirty_top_ = 0;
  dirty_right_ = columns - 1;
  dirty_bottom_ = rows - 1;
}

uint16_t CellScreen::AttributeOf(const CellStyle& style) {
  // Background 1 with foreground 14 gives 0x1E, and underlined 0x801E.
  uint16_t attribute =
      static_cast<uint16_t>((style.Background & 0x0F) << 4 | (style.Foreground & 0x0F));
  if (style.Underline) attribute |= kUnderline;
  return attribute;
}

// The place must lie inside the window: nothing is checked here, so callers clip first. Changes at
// column 5, row 2 and column 70, row 20 make a rectangle of 66 x 19 cells.
void CellScreen::Put(int column, int row, Cell cell) {
  Cell& at = At(column, row);
  if (at.character == cell.character && at.attribute == cell.attribute) return;
  at = cell;
  if (dirty_bottom_ < dirty_top_) {
    dirty_left_ = dirty_right_ = column;
    dirty_top_ = dirty_bottom_ = row;
    return;
  }
  dirty_left_ = std::min(dirty_left_, column);
  dirty_right_ = std::max(dirty_right_, column);
  dirty_top_ = std::min(dirty_top_, row);
  dirty_bottom_ = std::max(dirty_bottom_, row);
}

void CellScreen::Fill(uint16_t screen_attribute) {
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const bool on_screen = column < kScreenColumns && row < kScreenRows;
      Put(column, row, Cell{u' ', on_screen ? screen_attribute : plain_});
    }
  }
}

void CellScreen::Clear() {
  Fill(plain_);
}

bool CellScreen::ClearTo(const CellStyle& style) {
  Fill(AttributeOf(style));
  return true;
}

void CellScreen::DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) {
  if (row >= rows_) return;
  count = std::min(count, columns_);
  for (int c = 0; c < count; ++c) {
    if (!changed[c]) continue;
    const TerminalCell& cell = cells[c];
    // An invisible character becomes a space but keeps its attribute, so its background still
    // shows.
    const char16_t character =
        cell.Style.Invisible ? u' ' : static_cast<char16_t>(ScreenGlyph(cell.Code));
    Put(c, row, Cell{character, AttributeOf(cell.Style)});
  }
}

void CellScreen::PutText(int column, int row, const std::string& text) {
  if (row >= rows_) return;
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < columns_; ++i) {
    Put(column + static_cast<int>(i), row,
        Cell{static_cast<char16_t>(static_cast<uint8_t>(text[i])), plain_});
  }
}

// Goes from the top when moving up and from the bottom when moving down, so that each row is
// copied before it is overwritten. Nothing is marked as changed, since the console already shows
// the result.
void CellScreen::MoveRows(int top, int bottom, int lines, bool up, Cell blank) {
  const int width = std::min<int>(columns_, kScreenColumns);
  auto row_at = [this](int row) { return frame_.begin() + row * columns_; };
  if (up) {
    for (int row = top; row <= bottom; ++row) {
      const int from = row + lines;
      if (from <= bottom) {
        std::copy(row_at(from), row_at(from) + width, row_at(row));
      } else {
        std::fill(row_at(row), row_at(row) + width, blank);
      }
    }
  } else {
    for (int row = bottom; row >= top; --row) {
      const int from = row - lines;
      if (from >= top) {
        std::copy(row_at(from), row_at(from) + width, row_at(row));
      } else {
        std::fill(row_at(row), row_at(row) + width, blank);
      }
    }
  }
}

Surface::ScrollResult CellScreen::Scroll(int top, int bottom, int lines, bool up,
                                         const CellStyle* fill) {
  // Rows below the window have no cells in the frame.
  bottom = std::min(bottom, rows_ - 1);
  if (top > bottom || lines <= 0) return ScrollResult::kNotDone;
  // What was drawn before the move goes first, so that the console moves it too.
  Flush();
  // The screen's columns only: beyond them the window stays as it is.
  const int width = std::min<int>(columns_, kScreenColumns);
  const SMALL_RECT area{Short(left_), Short(top_ + top), Short(left_ + width - 1),
                        Short(top_ + bottom)};
  // The area is also the clip. Rows 5 to 20 moved up by 3 go to row 2: old rows 5 to 7 are cut
  // off, and rows 18 to 20 become blank.
  const COORD destination{Short(left_), Short(top_ + (up ? top - lines : top + lines))};
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = fill != nullptr ? AttributeOf(*fill) : plain_;
  if (!ScrollConsoleScreenBufferW(output_, &area, &area, destination, &blank)) {
    return ScrollResult::kNotDone;
  }
  MoveRows(top, bottom, lines, up, Cell{u' ', blank.Attributes});
  return fill != nullptr ? ScrollResult::kFilled : ScrollResult::kMoved;
}

void CellScreen::SetCursor(bool visible, int column, int row) {
  // Each call to the console costs: only what changed goes to it.
  const int place = visible ? (top_ + row) * 0x10000 + left_ + column : -1;
  if (visible && place != cursor_place_) {
    SetConsoleCursorPosition(output_, COORD{Short(left_ + column), Short(top_ + row)});
  }
  cursor_place_ = place;
  if (cursor_shown_ == static_cast<int>(visible)) return;
  CONSOLE_CURSOR_INFO info{};
  // The call sets size and visibility together, so the size goes along each time.
  info.dwSize = cursor_size_;
  info.bVisible = visible;
  SetConsoleCursorInfo(output_, &info);
  cursor_shown_ = visible;
}

void CellScreen::Flush() {
  if (dirty_bottom_ < dirty_top_) return;
  const int width = dirty_right_ - dirty_left_ + 1;
  // A width of 80 allows 200 rows a call; at least one row keeps the loop moving.
  const int rows_per_call = std::max(1, kMaxCellsPerCall / width);
  std::vector<CHAR_INFO> cells;
  for (int top = dirty_top_; top <= dirty_bottom_; top += rows_per_call) {
    const int bottom = std::min(dirty_bottom_, top + rows_per_call - 1);
    cells.clear();
    for (int row = top; row <= bottom; ++row) {
      for (int column = dirty_left_; column <= dirty_right_; ++column) {
        const Cell& cell = At(column, row);
        CHAR_INFO info;
        info.Char.UnicodeChar = static_cast<WCHAR>(cell.character);
        info.Attributes = cell.attribute;
        cells.push_back(info);
      }
    }
    SMALL_RECT area{Short(left_ + dirty_left_), Short(top_ + top), Short(left_ + dirty_right_),
                    Short(top_ + bottom)};
    WriteConsoleOutputW(output_, cells.data(), COORD{Short(width), Short(bottom - top + 1)},
                        COORD{0, 0}, &area);
  }
  dirty_right_ = dirty_bottom_ = -1;
}

}  // namespace selfdoc::windows_console

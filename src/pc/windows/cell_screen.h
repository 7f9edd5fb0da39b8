// The PC screen on a console without virtual terminal sequences: the presenter's surface
// written as character cells into the console's screen buffer, in the visible window,
// with the 16 PC colours as the console's own (its attribute bits are the PC's). Each
// call to the console costs, so the cells of a frame are kept here and go out at Flush
// as one rectangle, the one that holds every change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/frontend/surface.h"

namespace selfdoc::windows_console {

class CellScreen : public Surface {
 public:
  // `output` is the console's screen buffer; `plain` the attribute of its own text;
  // `cursor_size` the size of its cursor, which is hidden now.
  CellScreen(void* output, uint16_t plain, unsigned cursor_size)
      : output_(output), plain_(plain), cursor_size_(cursor_size) {}

  // The window of the buffer, read again when it may have moved or changed size. What it
  // shows is not known: all of it goes out at the next Flush (a console in a terminal
  // shows the window's rows only once they were written).
  void SetWindow(int left, int top, int columns, int rows);

  // The console attribute of a look.
  static uint16_t AttributeOf(const CellStyle& style);

  // Surface. Beyond the 80 x 25 screen the window is blank in the console's own
  // colours, and stays so.
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Clear() override;
  bool ClearTo(const CellStyle& style) override;
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void PutText(int column, int row, const std::string& text) override;
  bool CanScroll() const override { return true; }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override;
  void SetCursor(bool visible, int column, int row) override;
  void Flush() override;

 private:
  struct Cell {
    char16_t character = u' ';
    uint16_t attribute = 0;
  };
  Cell& At(int column, int row) { return frame_[static_cast<size_t>(row * columns_ + column)]; }
  void Put(int column, int row, Cell cell);
  void Fill(uint16_t screen_attribute);
  // Moves rows within the frame as the console moved them.
  void MoveRows(int top, int bottom, int lines, bool up, Cell blank);

  void* output_;
  uint16_t plain_;
  unsigned cursor_size_;
  int left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
  // What the window is to show, and the rectangle of it that the console does not show
  // yet (none while dirty_bottom_ < dirty_top_).
  std::vector<Cell> frame_;
  int dirty_left_ = 0, dirty_top_ = 0, dirty_right_ = -1, dirty_bottom_ = -1;
  int cursor_place_ = -1;  // where the cursor was put; -1: hidden or not known
  int cursor_shown_ = 0;   // hidden when the screen is taken over
};

}  // namespace selfdoc::windows_console

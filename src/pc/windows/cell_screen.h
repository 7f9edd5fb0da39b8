// The PC screen on a console without virtual terminal sequences: the presenter's surface
// written as character cells into the console's screen buffer, in the visible window,
// with the 16 PC colours as the console's own (its attribute bits are the PC's).
#pragma once

#include <cstdint>
#include <string>

#include "pc/frontend/surface.h"

namespace selfdoc::windows_console {

class CellScreen : public Surface {
 public:
  // `output` is the console's screen buffer; `plain` the attribute of its own text.
  CellScreen(void* output, uint16_t plain) : output_(output), plain_(plain) {}

  // The window of the buffer, read again when it may have moved or changed size.
  void SetWindow(int left, int top, int columns, int rows);

  // The console attribute of a look.
  static uint16_t AttributeOf(const CellStyle& style);

  // Surface.
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Clear() override;
  bool ClearTo(const CellStyle& style) override;
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void PutText(int column, int row, const std::string& text) override;
  bool CanScroll() const override { return true; }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override;
  void SetCursor(bool visible, int column, int row) override;
  void Flush() override {}

 private:
  void Fill(uint16_t attribute);

  void* output_;
  uint16_t plain_;
  int left_ = 0, top_ = 0, columns_ = 80, rows_ = 25;
  int cursor_place_ = -1;  // where the cursor was put; -1: hidden or not known
  int cursor_shown_ = -1;  // -1: not known
};

}  // namespace selfdoc::windows_console

// What the presenter draws on: a terminal, or a recording in tests.
#pragma once

#include <cstdint>
#include <string>

#include "common/screen_geometry.h"
#include "pc/frontend/cell_style.h"

namespace selfdoc {

// One cell as the presenter hands it over: the character code and its look.
struct TerminalCell {
  uint8_t Code = ' ';
  CellStyle Style;
};

// Where the presenter draws: the terminal, or a recording in tests. Nothing reaches the
// terminal but through it. Coordinates are 0-based, column first.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  // Blanks the screen in the terminal's own colours.
  virtual void Clear() = 0;
  // Blanks the screen in the look of `style`; false when the surface cannot.
  virtual bool ClearTo(const CellStyle& style) = 0;
  // Writes the cells of one row where `changed` is set; the others show already.
  virtual void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) = 0;
  // The same, for a row away from where the drawing goes on: the next update may go on
  // from where this one drew before it, where the surface can go back there cheaply.
  virtual void DrawRowAside(int row, const TerminalCell* cells, const bool* changed, int count) {
    DrawRow(row, cells, changed, count);
  }
  // The rows (inclusive) that later scrolls will most likely move, told before a Clear
  // or ClearTo: a surface that keeps a scroll region can set this one then.
  virtual void ExpectScrolls(int top, int bottom) {
    static_cast<void>(top);
    static_cast<void>(bottom);
  }
  // Plain text in the terminal's own colours, for the presenter's own messages.
  virtual void PutText(int column, int row, const std::string& text) = 0;
  // Whether Scroll can move rows at all.
  virtual bool CanScroll() const = 0;
  // Moves rows top..bottom (inclusive) by `lines`, up or down. The rows that open are
  // blank in the look of `fill` (kFilled) where the surface can make them so, else
  // unknown until drawn.
  enum class ScrollResult { kNotDone, kMoved, kFilled };
  virtual ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) = 0;
  virtual void SetCursor(bool visible, int column, int row) = 0;
  // The title row, for a surface one row short of the screen, as the terminal's own
  // title: its character codes (trailing blanks left out), or empty to give the terminal
  // the title it had before. A surface without a title of its own ignores it.
  virtual void SetTitle(const std::string& codes) { static_cast<void>(codes); }
  // Sends what was drawn.
  virtual void Flush() = 0;
};

}  // namespace selfdoc

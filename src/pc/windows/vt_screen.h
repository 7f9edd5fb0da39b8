// The PC screen on a console that takes virtual terminal sequences: the presenter's
// surface written as escape sequences and UTF-16 text, on a screen of its own (the
// alternate screen buffer) so that the user's screen comes back at the end. The
// console's size and the writing of the text are left to the console that holds it,
// so that the sequences can be checked without one.
#pragma once

#include <string>

#include "pc/frontend/surface.h"

namespace selfdoc::windows_console {

// Where the sequences go.
class TextConsole {
 public:
  virtual int Columns() const = 0;
  virtual int Rows() const = 0;
  virtual void WriteText(const std::u16string& text) = 0;

 protected:
  ~TextConsole() = default;
};

class VtScreen : public Surface {
 public:
  explicit VtScreen(TextConsole& console) : console_(console) {}

  // What takes the screen over and what gives it back.
  static std::u16string StartSequence();
  static std::u16string EndSequence();
  // Takes the screen over with the first frame: one write.
  void Start() { out_ = StartSequence() + out_; }

  // Surface.
  int Columns() const override { return console_.Columns(); }
  int Rows() const override { return console_.Rows(); }
  void Clear() override;
  bool ClearTo(const CellStyle& style) override;
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void PutText(int column, int row, const std::string& text) override;
  bool CanScroll() const override { return true; }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override;
  void SetCursor(bool visible, int column, int row) override;
  void Flush() override;

  // The escape sequence that sets the look of `style` (16 colours, as on the PC).
  static std::u16string LookOf(const CellStyle& style);

 private:
  void MoveTo(int column, int row);
  void SetLook(const CellStyle& style);
  void PutCell(const TerminalCell& cell);
  void Forget();

  TextConsole& console_;
  std::u16string out_;
  int column_ = -1, row_ = -1;  // where the console's cursor is; -1: not known
  bool look_known_ = false;
  CellStyle look_;
  int cursor_shown_ = -1;  // -1: not known
};

}  // namespace selfdoc::windows_console

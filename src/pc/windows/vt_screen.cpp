#include "pc/windows/vt_screen.h"

#include "pc/frontend/glyphs.h"

namespace selfdoc::windows_console {

namespace {

std::u16string Number(int n) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return digits;
}

std::u16string Csi(const std::u16string& parameters, char16_t final) {
  return u"\x1b[" + parameters + final;
}

// The ANSI colour number of a PC colour: the PC counts blue, green, red, the ANSI order
// red, green, blue.
int AnsiColour(uint8_t pc_colour) {
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[pc_colour & 7] | (pc_colour & 8);
}

// The glyph of a screen byte as UTF-16 (every glyph of code page 437 is one unit).
char16_t GlyphOf(uint8_t code) {
  return static_cast<char16_t>(ScreenGlyph(code));
}

}  // namespace

std::u16string VtScreen::StartSequence() {
  // The alternate screen, the cursor hidden, the keypad and cursor keys in normal mode.
  return u"\x1b[?1049h\x1b[?25l\x1b[?1l\x1b>";
}

std::u16string VtScreen::EndSequence() {
  return u"\x1b[0m\x1b[r\x1b[?1049l\x1b[?25h";
}

std::u16string VtScreen::LookOf(const CellStyle& style) {
  const int fg = AnsiColour(style.Foreground), bg = AnsiColour(style.Background);
  std::u16string p = u"0";
  if (style.Bright) p += u";1";
  if (style.Underline) p += u";4";
  if (style.Blink) p += u";5";
  p += u";" + Number(fg < 8 ? 30 + fg : 90 + fg - 8);
  p += u";" + Number(bg < 8 ? 40 + bg : 100 + bg - 8);
  return Csi(p, u'm');
}

void VtScreen::Forget() {
  column_ = row_ = -1;
  look_known_ = false;
}

void VtScreen::MoveTo(int column, int row) {
  if (column == column_ && row == row_) return;
  out_ += Csi(Number(row + 1) + u";" + Number(column + 1), u'H');
  column_ = column;
  row_ = row;
}

void VtScreen::SetLook(const CellStyle& style) {
  if (look_known_ && style == look_) return;
  out_ += LookOf(style);
  look_ = style;
  look_known_ = true;
}

void VtScreen::PutCell(const TerminalCell& cell) {
  SetLook(cell.Style);
  out_ += cell.Style.Invisible ? u' ' : GlyphOf(cell.Code);
  // At the last column the cursor waits for the next character: its place is not known.
  if (++column_ >= Columns()) column_ = row_ = -1;
}

void VtScreen::Clear() {
  out_ += u"\x1b[0m\x1b[H\x1b[2J";
  column_ = row_ = 0;
  look_known_ = false;
}

bool VtScreen::ClearTo(const CellStyle& style) {
  // Beyond the screen the console keeps its own colours: a wider one is cleared plain
  // and drawn cell by cell; rows below it are erased plain.
  if (Columns() != kScreenColumns) return false;
  SetLook(style);
  out_ += u"\x1b[H\x1b[2J";
  column_ = row_ = 0;
  if (Rows() > kScreenRows) {
    out_ += u"\x1b[0m";
    look_known_ = false;
    MoveTo(0, kScreenRows);
    out_ += u"\x1b[J";
  }
  return true;
}

void VtScreen::DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) {
  if (row >= Rows()) return;
  if (count > Columns()) count = Columns();
  for (int c = 0; c < count; ++c) {
    if (!changed[c]) continue;
    // A short gap of unchanged cells in the same look is written again rather than moved
    // over.
    if (column_ != c || row_ != row) {
      bool bridge = row_ == row && column_ >= 0 && column_ < c && c - column_ <= 4;
      for (int i = column_; bridge && i < c; ++i) bridge = look_known_ && cells[i].Style == look_;
      if (bridge) {
        for (int i = column_; i < c; ++i) PutCell(cells[i]);
      } else {
        MoveTo(c, row);
      }
    }
    PutCell(cells[c]);
  }
}

void VtScreen::PutText(int column, int row, const std::string& text) {
  out_ += u"\x1b[0m";
  look_known_ = false;
  MoveTo(column, row);
  for (const char ch : text) out_ += static_cast<char16_t>(static_cast<uint8_t>(ch));
  column_ = -1;
}

Surface::ScrollResult VtScreen::Scroll(int top, int bottom, int lines, bool up,
                                       const CellStyle* fill) {
  // The rows that open take the current look across the whole width: the fill's only
  // where the console is as wide as the screen.
  const bool filled = fill != nullptr && Columns() == kScreenColumns;
  if (filled) {
    SetLook(*fill);
  } else if (Columns() != kScreenColumns) {
    out_ += u"\x1b[0m";
    look_known_ = false;
  }
  // Within a scroll region of the rows; resetting the region moves the cursor home.
  out_ += Csi(Number(top + 1) + u";" + Number(bottom + 1), u'r');
  out_ += Csi(Number(lines), up ? u'S' : u'T');
  out_ += Csi(u"", u'r');
  column_ = row_ = 0;
  return filled ? ScrollResult::kFilled : ScrollResult::kMoved;
}

void VtScreen::SetCursor(bool visible, int column, int row) {
  if (visible) MoveTo(column, row);
  if (cursor_shown_ != static_cast<int>(visible)) {
    out_ += visible ? u"\x1b[?25h" : u"\x1b[?25l";
    cursor_shown_ = visible;
  }
}

void VtScreen::Flush() {
  if (out_.empty()) return;
  console_.WriteText(out_);
  out_.clear();
}

}  // namespace selfdoc::windows_console

#include "pc/windows/cell_screen.h"

#include <windows.h>

#include "pc/frontend/glyphs.h"

namespace selfdoc::windows_console {

namespace {

constexpr WORD kUnderline = 0x8000;  // COMMON_LVB_UNDERSCORE

SHORT Short(int n) {
  return static_cast<SHORT>(n);
}

}  // namespace

void CellScreen::SetWindow(int left, int top, int columns, int rows) {
  cursor_place_ = -1;
  left_ = left;
  top_ = top;
  columns_ = columns;
  rows_ = rows;
}

uint16_t CellScreen::AttributeOf(const CellStyle& style) {
  uint16_t attribute =
      static_cast<uint16_t>((style.Background & 0x0F) << 4 | (style.Foreground & 0x0F));
  if (style.Underline) attribute |= kUnderline;
  return attribute;
}

void CellScreen::Fill(uint16_t attribute) {
  for (int row = 0; row < rows_; ++row) {
    const COORD at{Short(left_), Short(top_ + row)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(columns_), at, &done);
    FillConsoleOutputAttribute(output_, attribute, static_cast<DWORD>(columns_), at, &done);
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
  if (count > columns_) count = columns_;
  CHAR_INFO run[kScreenColumns];
  for (int c = 0; c < count;) {
    if (!changed[c]) {
      ++c;
      continue;
    }
    int end = c;
    while (end < count && changed[end]) {
      const TerminalCell& cell = cells[end];
      run[end - c].Char.UnicodeChar =
          cell.Style.Invisible ? L' ' : static_cast<WCHAR>(ScreenGlyph(cell.Code));
      run[end - c].Attributes = AttributeOf(cell.Style);
      ++end;
    }
    SMALL_RECT area{Short(left_ + c), Short(top_ + row), Short(left_ + end - 1), Short(top_ + row)};
    WriteConsoleOutputW(output_, run, COORD{Short(end - c), 1}, COORD{0, 0}, &area);
    c = end;
  }
}

void CellScreen::PutText(int column, int row, const std::string& text) {
  std::wstring wide(text.begin(), text.end());
  const COORD at{Short(left_ + column), Short(top_ + row)};
  DWORD done = 0;
  WriteConsoleOutputCharacterW(output_, wide.data(), static_cast<DWORD>(wide.size()), at, &done);
  FillConsoleOutputAttribute(output_, plain_, static_cast<DWORD>(wide.size()), at, &done);
}

Surface::ScrollResult CellScreen::Scroll(int top, int bottom, int lines, bool up,
                                         const CellStyle* fill) {
  const SMALL_RECT area{Short(left_), Short(top_ + top), Short(left_ + columns_ - 1),
                        Short(top_ + bottom)};
  const COORD destination{Short(left_), Short(top_ + (up ? top - lines : top + lines))};
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = fill != nullptr ? AttributeOf(*fill) : plain_;
  if (!ScrollConsoleScreenBufferW(output_, &area, &area, destination, &blank)) {
    return ScrollResult::kNotDone;
  }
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
  GetConsoleCursorInfo(output_, &info);
  info.bVisible = visible;
  SetConsoleCursorInfo(output_, &info);
  cursor_shown_ = visible;
}

}  // namespace selfdoc::windows_console

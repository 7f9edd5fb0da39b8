/*
 * Drives a text window on the PC screen through BIOS video calls, storing the characters
 * themselves straight into screen memory. The BIOS keeps the cursor position and no copy is held
 * here, so the operations that need it ask for it first. Public calls count columns and rows from
 * the window's corner; the private helpers use absolute 1-based screen positions. Console text
 * passes CheckBreak and then goes character by character through PutChar, which wraps at the
 * window's right edge and leaves scrolling to LineFeed.
 */
#include "screen/console/console.h"

namespace selfdoc {

Console::Console(Pc& pc) : pc_(pc) {
  FindScreen();
  Registers regs;
  regs.SetAH(0x08);  // character and attribute at the cursor
  pc_.CallInterrupt(kVideoInt, regs);
  start_attr_ = regs.AH();
  CurrentAttr = start_attr_;
}

// BIOS function 0Fh returns the video mode in AL; mode 7 is the monochrome text mode, whose memory
// lies at B000h instead of B800h.
void Console::FindScreen() {
  Registers regs;
  regs.SetAH(0x0F);
  pc_.CallInterrupt(kVideoInt, regs);
  screen_segment_ = regs.AL() == 7 ? 0xB000 : 0xB800;
}

// ---- Screen and window --------------------------------------------------------------

void Console::ConsoleColourMode() {
  Registers regs;
  regs.AX = 0x0003;  // 80x25 colour text; a monochrome card keeps its mode 7
  pc_.CallInterrupt(kVideoInt, regs);
  // The mode has just been set, so the segment is looked up again before the screen is filled
  // through it.
  FindScreen();
  // Bit 7 is the blink bit: a start-up attribute of 87h becomes 07h.
  CurrentAttr = static_cast<uint8_t>(start_attr_ & 0x7F);
  win_left_ = 1;
  win_top_ = 1;
  win_right_ = kScreenColumns;
  win_bottom_ = kScreenRows;
  pc_.FillWords(screen_segment_, 0, static_cast<uint16_t>((CurrentAttr << 8) | ' '),
                kScreenColumns * kScreenRows);
  SetBiosCursor(1, 1);
}

void Console::ConsoleWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // A window that is inverted or reaches off the screen is ignored whole: the old window and the
  // cursor stay as they were.
  if (left < 1 || top < 1 || left > right || top > bottom || right > kScreenColumns ||
      bottom > kScreenRows) {
    return;
  }
  win_left_ = left;
  win_top_ = top;
  win_right_ = right;
  win_bottom_ = bottom;
  SetBiosCursor(left, top);
}

// BIOS scroll of the window part from `top_row` (absolute) down: function 6 moves the
// lines up, function 7 down; the opened line is blank in CurrentAttr.
void Console::ScrollWindow(uint8_t function, uint8_t top_row) {
  Registers regs;
  regs.SetAH(function);
  regs.SetAL(1);
  regs.SetBH(CurrentAttr);
  // The BIOS counts rows and columns from 0, hence the 1 taken off each edge.
  regs.SetCH(static_cast<uint8_t>(top_row - 1));
  regs.SetCL(static_cast<uint8_t>(win_left_ - 1));
  regs.SetDH(static_cast<uint8_t>(win_bottom_ - 1));
  regs.SetDL(static_cast<uint8_t>(win_right_ - 1));
  pc_.CallInterrupt(kVideoInt, regs);
}

// Lines from the cursor's row to the window's bottom move down and the bottom one is lost; the
// cursor itself stays.
void Console::ConsoleInsertLine() {
  uint8_t column, row;
  GetBiosCursor(column, row);
  ScrollWindow(0x07, row);
}

void Console::ConsoleDeleteLine() {
  uint8_t column, row;
  GetBiosCursor(column, row);
  ScrollWindow(0x06, row);
}

void Console::SetBiosCursor(uint8_t column, uint8_t row) {
  Registers regs;
  regs.SetAH(0x02);
  regs.SetBH(0);
  regs.SetDH(static_cast<uint8_t>(row - 1));
  regs.SetDL(static_cast<uint8_t>(column - 1));
  pc_.CallInterrupt(kVideoInt, regs);
}

void Console::GetBiosCursor(uint8_t& column, uint8_t& row) {
  Registers regs;
  regs.SetAH(0x03);
  regs.SetBH(0);
  pc_.CallInterrupt(kVideoInt, regs);
  column = static_cast<uint8_t>(regs.DL() + 1);
  row = static_cast<uint8_t>(regs.DH() + 1);
}

void Console::ConsoleMoveCursor(uint8_t column, uint8_t row) {
  // The sums are 16 bits wide so that a large column cannot wrap back into the window. In a window
  // over columns 10 to 40, column 5 becomes 14, while column 40 becomes 49 and the call does
  // nothing.
  const uint16_t abs_column = static_cast<uint16_t>(column + win_left_ - 1);
  const uint16_t abs_row = static_cast<uint16_t>(row + win_top_ - 1);
  if (column < 1 || row < 1 || abs_column > win_right_ || abs_row > win_bottom_) return;
  SetBiosCursor(static_cast<uint8_t>(abs_column), static_cast<uint8_t>(abs_row));
}

uint8_t Console::ConsoleCursorColumn() {
  uint8_t column, row;
  GetBiosCursor(column, row);
  return static_cast<uint8_t>(column - win_left_ + 1);
}

uint8_t Console::ConsoleCursorRow() {
  uint8_t column, row;
  GetBiosCursor(column, row);
  return static_cast<uint8_t>(row - win_top_ + 1);
}

// ---- Writing at the cursor ----------------------------------------------------------

void Console::LineFeed() {
  // Keeps the column: the cursor moves down one row, or on the window's last row the whole window
  // scrolls up under it.
  uint8_t column, row;
  GetBiosCursor(column, row);
  if (row < win_bottom_) {
    SetBiosCursor(column, static_cast<uint8_t>(row + 1));
  } else {
    ScrollWindow(0x06, win_top_);
  }
}

void Console::PutChar(uint8_t ch) {
  uint8_t column, row;
  GetBiosCursor(column, row);
  switch (ch) {
    case kBell: {
      Registers regs;
      regs.SetAH(0x0E);  // teletype output rings the bell and leaves the cursor
      regs.SetAL(kBell);
      pc_.CallInterrupt(kVideoInt, regs);
      return;
    }
    case 13:
      SetBiosCursor(win_left_, row);
      return;
    case 10:
      LineFeed();
      return;
    case 8:
      if (column > win_left_) SetBiosCursor(static_cast<uint8_t>(column - 1), row);
      return;
    default:
      break;
  }
  // A row takes 160 bytes, two per cell: column 3 of row 2 lies at 160 + 4 = 164.
  const uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
  pc_.WriteWord(screen_segment_, offset, static_cast<uint16_t>((CurrentAttr << 8) | ch));
  if (column < win_right_) {
    SetBiosCursor(static_cast<uint8_t>(column + 1), row);
  } else {
    // The wrap happens at once, not at the next character, so filling the window's bottom right
    // cell scrolls the window.
    SetBiosCursor(win_left_, row);
    LineFeed();
  }
}

void Console::ConsoleWriteChar(uint8_t ch) {
  CheckBreak();
  PutChar(ch);
}

void Console::ConsoleWrite(const String& text) {
  CheckBreak();
  for (uint8_t i = 0; i < text.Length; ++i) PutChar(text.Chars[i]);
}

void Console::ConsoleWriteNumber(uint32_t value, uint8_t width) {
  ConsoleWrite(NumberToText(value, width));
}

void Console::ConsoleWriteLine(const String& text) {
  ConsoleWrite(text);
  ConsoleWriteChar(13);
  ConsoleWriteChar(10);
}

}  // namespace selfdoc

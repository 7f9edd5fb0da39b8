/*
 * Keeps a text screen inside the PC's memory and lets BIOS calls, console bytes and port accesses
 * act on one shared mode, cursor and blink state. Bios picks its work by AH, while ConsoleOutput
 * is a separate path with its own control characters; a line feed on the last row ends in the same
 * ScrollWindow as a BIOS scroll. Cells change in memory before the scroll event goes out, so the
 * listener finds the finished screen. The constructor must set the mode first, because the mode
 * decides the screen's address.
 */
#include "pc/machine/video_adapter.h"

#include "common/screen_geometry.h"

namespace selfdoc {

namespace {

constexpr uint16_t kColourStatusPort = 0x3DA;
constexpr uint16_t kMonochromeStatusPort = 0x3BA;
constexpr uint16_t kCgaModeControlPort = 0x3D8;
constexpr uint8_t kBlankChar = ' ';
// The last row and column of the screen, counted from 0 as the BIOS counts them.
constexpr uint8_t kLastRow = kScreenRows - 1, kLastColumn = kScreenColumns - 1;
constexpr uint8_t kBlankAttr = 0x07;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// The name, ignoring the case of ASCII letters, is `lower` (in lower case).
bool NameIs(const char* name, const char* lower) {
  // Stops at the end of the shorter name; the test after the loop then needs both to have ended,
  // so "vg" and "vgax" both fail against "vga".
  for (; *name != '\0' && *lower != '\0'; ++name, ++lower) {
    const char ch = (*name >= 'A' && *name <= 'Z') ? static_cast<char>(*name - 'A' + 'a') : *name;
    if (ch != *lower) return false;
  }
  return *name == '\0' && *lower == '\0';
}

}  // namespace

// On false `adapter` keeps the value it had, so a caller can preset a default.
bool AdapterNamed(const char* name, Adapter& adapter) {
  static constexpr struct {
    const char* name;
    Adapter adapter;
  } kNames[] = {{"mda", Adapter::kMda},
                {"hercules", Adapter::kHercules},
                {"cga", Adapter::kCga},
                {"ega", Adapter::kEga},
                {"vga", Adapter::kVga}};
  for (const auto& n : kNames) {
    if (NameIs(name, n.name)) {
      adapter = n.adapter;
      return true;
    }
  }
  return false;
}

// SetMode raises no event, so an owner that is itself the Events object may still be under
// construction here.
VideoAdapter::VideoAdapter(Adapter adapter, uint8_t* memory, Events& events)
    : adapter_(adapter), memory_(memory), events_(events) {
  SetMode(IsMonochrome(adapter) ? 7 : 3);
}

uint8_t VideoAdapter::InPort(uint16_t port) {
  const bool colour_port = port == kColourStatusPort && !IsMonochrome(adapter_);
  const bool mono_port = port == kMonochromeStatusPort && IsMonochrome(adapter_);
  if (!colour_port && !mono_port) return 0xFF;  // nothing answers there
  // The display is inactive (bit 0) on every other read, and a vertical retrace (bit 3)
  // shows once in sixteen reads: enough for a retrace wait to end soon.
  ++status_reads_;
  // The 15th read counts 15: odd gives 01h, and low four bits all set add 08h, so it returns 09h.
  // Retrace thus comes together with an inactive display.
  uint8_t status = (status_reads_ & 1) ? 0x01 : 0x00;
  if ((status_reads_ & 0x0F) == 0x0F) status |= 0x08;
  return status;
}

void VideoAdapter::OutPort(uint16_t port, uint8_t value) {
  if (port == kCgaModeControlPort && adapter_ == Adapter::kCga) {
    // Bit 5 is the blink enable. EGA and VGA switch it through function 10h instead, and the
    // monochrome cards keep what SetMode chose.
    blink_enabled_ = (value & 0x20) != 0;
  }
}

uint16_t VideoAdapter::Cell(uint8_t column, uint8_t row) const {
  const uint8_t* screen = ScreenBytes();
  // Column 80 of row 25 gives (24 * 80 + 79) * 2 = 3998, the last cell of the 4000 bytes. The
  // range is the caller's duty: 1 to 80 and 1 to 25.
  const uint32_t i = ((row - 1) * 80u + (column - 1)) * 2u;
  return static_cast<uint16_t>(screen[i] | (screen[i + 1] << 8));
}

uint8_t VideoAdapter::CellHeight() const {
  switch (adapter_) {
    case Adapter::kMda:
    case Adapter::kHercules:
    case Adapter::kEga:
      return 14;
    case Adapter::kCga:
      return 8;
    case Adapter::kVga:
      break;
  }
  return 16;
}

bool VideoAdapter::CursorVisible() const {
  // A start beyond the end, or past the cell, or with bit 5 set draws nothing.
  if ((cursor_start_ & 0x20) != 0) return false;
  const uint8_t start = cursor_start_ & 0x1F;
  const uint8_t end = cursor_end_ & 0x1F;
  return start <= end && start < CellHeight();
}

void VideoAdapter::SetMode(uint8_t mode) {
  // A monochrome card knows only its mode 7; a colour card has no mode 7.
  if (IsMonochrome(adapter_)) {
    mode = 7;
  } else if (mode == 7 || mode > 3) {
    mode = 3;
  }
  // Set before Screen() is called, which reads it to choose between B0000h and B8000h.
  video_mode_ = mode;
  uint8_t* screen = Screen();
  for (uint32_t i = 0; i < 80u * 25u; ++i) {
    screen[i * 2] = kBlankChar;
    screen[i * 2 + 1] = kBlankAttr;
  }
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_start_ = mode == 7 ? 11 : 6;
  cursor_end_ = mode == 7 ? 12 : 7;
  blink_enabled_ = true;
}

void VideoAdapter::ScrollWindow(const Registers& regs, bool up) {
  ScrollEvent event{regs.CH(), regs.CL(), regs.DH(), regs.DL(), regs.AL(), up};
  // A window reaching past the screen is clipped so that no write leaves the cells; one that is
  // inverted changes nothing and raises no event.
  if (event.Bottom > kLastRow) event.Bottom = kLastRow;
  if (event.Right > kLastColumn) event.Right = kLastColumn;
  if (event.Top > event.Bottom || event.Left > event.Right) return;
  const int height = event.Bottom - event.Top + 1;
  const int lines = (event.Lines == 0 || event.Lines > height) ? height : event.Lines;
  uint8_t* screen = Screen();
  auto cell = [&](int row, int column) { return &screen[(row * kScreenColumns + column) * 2]; };
  // Rows are visited so that each source is read before it is overwritten. Scrolling rows 0 to 24
  // up by one, row 0 takes row 1 first, and row 24, whose source 25 lies outside the window, is
  // blanked with the attribute in BH.
  for (int i = 0; i < height; ++i) {
    const int row = up ? event.Top + i : event.Bottom - i;
    const int source = up ? row + lines : row - lines;
    for (int column = event.Left; column <= event.Right; ++column) {
      uint8_t* target = cell(row, column);
      if (up ? source <= event.Bottom : source >= event.Top) {
        const uint8_t* from = cell(source, column);
        target[0] = from[0];
        target[1] = from[1];
      } else {
        target[0] = kBlankChar;
        target[1] = regs.BH();
      }
    }
  }
  events_.Scrolled(event);
}

void VideoAdapter::Teletype(uint8_t ch) {
  if (ch == kBell) {
    events_.RingBell();
    return;
  }
  // Stores the character byte alone, so the cell keeps its attribute.
  Screen()[(cursor_row_ * kScreenColumns + cursor_column_) * 2] = ch;
  if (cursor_column_ < kLastColumn) ++cursor_column_;
}

void VideoAdapter::ConsoleOutput(uint8_t ch) {
  switch (ch) {
    case kBell:
      events_.RingBell();
      return;
    case kBackspace:
      if (cursor_column_ > 0) --cursor_column_;
      return;
    case kTab:
      // The distance to the next multiple of 8 is fixed before the cursor moves: from column 5 it
      // writes 3 blanks, from column 8 a full 8.
      for (int n = 8 - cursor_column_ % 8; n > 0; --n) ConsoleOutput(' ');
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kCarriageReturn:
      cursor_column_ = 0;
      return;
    default:
      Screen()[(cursor_row_ * kScreenColumns + cursor_column_) * 2] = ch;
      // Wraps at once, so the column never stays at 80 and the next write still lands on the right
      // row.
      if (++cursor_column_ == kScreenColumns) {
        cursor_column_ = 0;
        LineFeed();
      }
      return;
  }
}

void VideoAdapter::LineFeed() {
  if (cursor_row_ < kLastRow) {
    ++cursor_row_;
    return;
  }
  // Builds a BIOS scroll of one line over the whole screen: DX 184Fh is row 24, column 79. The
  // cursor keeps its row and column.
  Registers scroll;
  scroll.AX = 0x0601;
  scroll.SetBH(kBlankAttr);
  scroll.CX = 0x0000;
  scroll.DX = 0x184F;
  ScrollWindow(scroll, true);
}

// Functions 12h and 1Ch: what an EGA or VGA tells about itself.
void VideoAdapter::Information(Registers& regs) {
  const bool ega_or_vga = adapter_ == Adapter::kEga || adapter_ == Adapter::kVga;
  if (regs.AH() == 0x12) {
    if (regs.BL() == 0x10 && ega_or_vga) {
      regs.SetBH(IsMonochrome(adapter_) ? 1 : 0);
      regs.SetBL(3);     // 256 KB
      regs.SetCH(0);     // feature bits
      regs.SetCL(0x09);  // switch settings
    } else if (regs.BL() == 0x32 && adapter_ == Adapter::kVga) {
      // Echoing the function number tells the caller it is supported; other adapters leave the
      // registers as they came.
      regs.SetAL(0x12);
    }
  } else if (adapter_ == Adapter::kVga) {
    regs.SetAL(0x1C);
    regs.BX = 0x0040;  // buffer size in 64-byte blocks
  }
}

void VideoAdapter::Bios(Registers& regs) {
  switch (regs.AH()) {
    case 0x00:
      // Bit 7 is not part of the mode number: 83h sets mode 3.
      SetMode(regs.AL() & 0x7F);
      return;
    case 0x01:
      cursor_start_ = regs.CH();
      cursor_end_ = regs.CL();
      return;
    case 0x02:
      // A position off the screen is ignored, because the character writers index the cells by the
      // cursor without a check.
      if (regs.DH() < kScreenRows && regs.DL() < kScreenColumns) {
        cursor_row_ = regs.DH();
        cursor_column_ = regs.DL();
      }
      return;
    case 0x03:
      regs.SetDH(cursor_row_);
      regs.SetDL(cursor_column_);
      regs.SetCH(cursor_start_);
      regs.SetCL(cursor_end_);
      return;
    case 0x06:
    case 0x07:
      ScrollWindow(regs, regs.AH() == 0x06);
      return;
    case 0x08:
      // Cell counts from 1 and the cursor from 0. The attribute lands in AH and the character in
      // AL.
      regs.AX =
          Cell(static_cast<uint8_t>(cursor_column_ + 1), static_cast<uint8_t>(cursor_row_ + 1));
      return;
    case 0x0E:
      Teletype(regs.AL());
      return;
    case 0x0F:
      regs.SetAL(video_mode_);
      regs.SetAH(kScreenColumns);
      regs.SetBH(0);
      return;
    case 0x10:
      if (regs.AL() == 0x03 && (adapter_ == Adapter::kEga || adapter_ == Adapter::kVga)) {
        blink_enabled_ = regs.BL() != 0;
      }
      return;
    case 0x12:
    case 0x1C:
      Information(regs);
      return;
    default:
      return;
  }
}

}  // namespace selfdoc

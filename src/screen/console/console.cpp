#include "screen/console/console.h"

namespace selfdoc {

namespace {

bool IsWordSeparator(uint8_t ch) {
  return ch <= ' ';
}

}  // namespace

Console::Console(Pc& pc) : pc_(pc) {
  FindScreen();
  Registers regs;
  regs.SetAH(0x08);  // character and attribute at the cursor
  pc_.CallInterrupt(kVideoInt, regs);
  start_attr_ = regs.AH();
  CurrentAttr = start_attr_;
}

void Console::FindScreen() {
  Registers regs;
  regs.SetAH(0x0F);
  pc_.CallInterrupt(kVideoInt, regs);
  screen_segment_ = regs.AL() == 7 ? 0xB000 : 0xB800;
}

// ---- Keyboard -----------------------------------------------------------------------

void Console::CheckBreak() {
  if (!break_pending_ || ending_) return;
  ending_ = true;
  ConsoleWrite("^C");
  ConsoleWriteChar(13);
  ConsoleWriteChar(10);
  if (break_restore_ != nullptr) break_restore_(break_context_);
  EndProcess(255);
}

uint8_t Console::ConsoleReadKey() {
  CheckBreak();
  if (has_pending_scan_) {
    has_pending_scan_ = false;
    return pending_scan_;
  }
  Registers regs;
  regs.SetAH(0x00);
  pc_.CallInterrupt(kKeyboardInt, regs);
  const uint8_t flag = pc_.ReadByte(kBiosDataSegment, kBreakFlagOffset);
  if ((flag & 0x80) != 0) {
    pc_.WriteByte(kBiosDataSegment, kBreakFlagOffset, static_cast<uint8_t>(flag & 0x7F));
    break_pending_ = true;
    return 3;
  }
  const uint8_t ch = regs.AL();
  if (ch == 0 || (ch == 0xE0 && regs.AH() != 0)) {
    pending_scan_ = regs.AH();
    has_pending_scan_ = true;
    return 0;
  }
  return ch;
}

bool Console::ConsoleKeyReady() {
  if (has_pending_scan_ || break_pending_) return true;
  Registers regs;
  regs.SetAH(0x01);
  pc_.CallInterrupt(kKeyboardInt, regs);
  return (regs.Flags & Registers::kZeroFlag) == 0;
}

// ---- Screen and window --------------------------------------------------------------

void Console::ConsoleColourMode() {
  Registers regs;
  regs.AX = 0x0003;  // 80x25 colour text; a monochrome card keeps its mode 7
  pc_.CallInterrupt(kVideoInt, regs);
  FindScreen();
  CurrentAttr = static_cast<uint8_t>(start_attr_ & 0x7F);
  win_left_ = 1;
  win_top_ = 1;
  win_right_ = kScreenColumns;
  win_bottom_ = kScreenRows;
  const uint16_t cell = static_cast<uint16_t>((CurrentAttr << 8) | ' ');
  for (uint16_t i = 0; i < kScreenColumns * kScreenRows; ++i) {
    pc_.WriteWord(screen_segment_, static_cast<uint16_t>(i * 2), cell);
  }
  SetBiosCursor(1, 1);
}

void Console::ConsoleWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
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
  regs.SetCH(static_cast<uint8_t>(top_row - 1));
  regs.SetCL(static_cast<uint8_t>(win_left_ - 1));
  regs.SetDH(static_cast<uint8_t>(win_bottom_ - 1));
  regs.SetDL(static_cast<uint8_t>(win_right_ - 1));
  pc_.CallInterrupt(kVideoInt, regs);
}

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
  const uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
  pc_.WriteWord(screen_segment_, offset, static_cast<uint16_t>((CurrentAttr << 8) | ch));
  if (column < win_right_) {
    SetBiosCursor(static_cast<uint8_t>(column + 1), row);
  } else {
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

// ---- Streams ------------------------------------------------------------------------

void Console::RecordError(uint16_t code) {
  if (stream_error_ == 0) stream_error_ = code;
}

uint16_t Console::StreamResult() {
  const uint16_t code = stream_error_;
  stream_error_ = 0;
  return code;
}

void Console::StreamBind(Stream& stream, const String& name) {
  stream.Name = name;
  stream.Name.CutTo(Stream::kNameLength);
}

// Opens a bound stream; an empty name stands for standard input or output.
void Console::OpenStream(Stream& stream, bool for_writing) {
  if (stream.IsOpen) StreamClose(stream);
  FileHandle handle = for_writing ? kStandardOutput : kStandardInput;
  if (!stream.Name.Empty()) {
    const uint16_t error =
        for_writing ? pc_.FileCreate(stream.Name, handle) : pc_.FileOpenRead(stream.Name, handle);
    if (error != 0) {
      RecordError(error);
      return;
    }
  }
  stream.Handle = handle;
  stream.IsOpen = true;
  stream.ForWriting = for_writing;
  stream.IsDevice = pc_.FileIsDevice(handle);
  stream.Buffered = 0;
}

void Console::StreamOpenRead(Stream& stream) {
  OpenStream(stream, false);
}

void Console::StreamCreate(Stream& stream) {
  OpenStream(stream, true);
}

void Console::FlushBuffer(Stream& stream, bool cancelled) {
  if (stream.Buffered == 0) return;
  uint16_t written = 0;
  // The user who cancelled does not wait for the last bytes.
  const uint16_t error =
      cancelled ? pc_.FileWriteAtOnce(stream.Handle, stream.Buffer, stream.Buffered, written)
                : pc_.FileWrite(stream.Handle, stream.Buffer, stream.Buffered, written);
  if (error != 0) {
    RecordError(error);
  } else if (written < stream.Buffered) {
    RecordError(kErrorDiskFull);
  }
  stream.Buffered = 0;
}

void Console::StreamClose(Stream& stream) {
  CloseStream(stream, false);
}

void Console::StreamCancel(Stream& stream) {
  CloseStream(stream, true);
}

void Console::CloseStream(Stream& stream, bool cancelled) {
  if (!stream.IsOpen) {
    RecordError(kErrorFileNotOpen);
    return;
  }
  if (stream.ForWriting) FlushBuffer(stream, cancelled);
  const uint16_t error = cancelled ? pc_.FileCancel(stream.Handle) : pc_.FileClose(stream.Handle);
  if (error != 0) RecordError(error);
  stream.IsOpen = false;
}

void Console::WriteBytes(Stream& stream, const uint8_t* bytes, uint16_t count) {
  if (!stream.IsOpen || !stream.ForWriting) {
    RecordError(kErrorFileNotOpen);
    return;
  }
  if (stream.IsDevice) {
    uint16_t written = 0;
    const uint16_t error = pc_.FileWrite(stream.Handle, bytes, count, written);
    if (error != 0) {
      RecordError(error);
    } else if (written < count) {
      RecordError(kErrorDeviceFault);
    }
    return;
  }
  for (uint16_t i = 0; i < count; ++i) {
    stream.Buffer[stream.Buffered++] = bytes[i];
    if (stream.Buffered == Stream::kBufferSize) FlushBuffer(stream, false);
  }
}

void Console::StreamWrite(Stream& stream, uint8_t byte) {
  WriteBytes(stream, &byte, 1);
}

void Console::StreamWrite(Stream& stream, const String& text) {
  WriteBytes(stream, text.Chars, text.Length);
}

void Console::StreamWriteNumber(Stream& stream, uint32_t value, uint8_t width) {
  StreamWrite(stream, NumberToText(value, width));
}

void Console::StreamWriteLine(Stream& stream) {
  const uint8_t line_end[2] = {13, 10};
  WriteBytes(stream, line_end, 2);
}

void Console::StreamWriteLine(Stream& stream, const String& text) {
  String line = text;
  line.CutTo(253);
  line.Append(13);
  line.Append(10);
  StreamWrite(stream, line);
}

// ---- Numbers --------------------------------------------------------------------------

namespace {

int DecimalValue(uint8_t ch) {
  return (ch >= '0' && ch <= '9') ? ch - '0' : -1;
}

int HexValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  const uint8_t upper = Console::UpperChar(ch);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

}  // namespace

uint16_t Console::TextToNumber(const String& text, int32_t& value) {
  value = 0;
  uint16_t i = 1;
  const uint16_t n = text.Length;
  while (i <= n && text.At(i) == ' ') ++i;
  bool negative = false;
  if (i <= n && (text.At(i) == '+' || text.At(i) == '-')) {
    negative = text.At(i) == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i <= n && text.At(i) == '$') {
    base = 16;
    ++i;
  }
  // The magnitude may reach 2^31 only for a negative number.
  const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint32_t magnitude = 0;
  const uint16_t first_digit = i;
  for (; i <= n; ++i) {
    const int digit = base == 16 ? HexValue(text.At(i)) : DecimalValue(text.At(i));
    if (digit < 0) return i;
    if (magnitude > (limit - static_cast<uint32_t>(digit)) / base) return i;
    magnitude = magnitude * base + static_cast<uint32_t>(digit);
  }
  if (i == first_digit) return i;  // no digit at all
  value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return 0;
}

String Console::NumberToText(uint32_t value, uint8_t width) {
  uint8_t digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  String text;
  for (uint8_t pad = count; pad < width; ++pad) text.Append(' ');
  while (count > 0) text.Append(digits[--count]);
  return text;
}

String Console::NumberToText(int32_t value) {
  if (value >= 0) return NumberToText(static_cast<uint32_t>(value), 0);
  String text("-");
  text.Append(NumberToText(0u - static_cast<uint32_t>(value), 0));
  return text;
}

// ---- Command line and process ----------------------------------------------------------

uint8_t Console::CommandWordCount() {
  const String tail = pc_.CommandTail();
  uint8_t count = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < tail.Length; ++i) {
    const bool separator = IsWordSeparator(tail.Chars[i]);
    if (!separator && !in_word) ++count;
    in_word = !separator;
  }
  return count;
}

String Console::CommandWord(uint8_t index) {
  const String tail = pc_.CommandTail();
  String word;
  uint8_t count = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < tail.Length; ++i) {
    const bool separator = IsWordSeparator(tail.Chars[i]);
    if (!separator && !in_word) ++count;
    in_word = !separator;
    if (in_word && count == index) word.Append(tail.Chars[i]);
  }
  return word;
}

void Console::EndProcess(uint8_t code) {
  pc_.Exit(code);
  for (;;) {
  }
}

}  // namespace selfdoc

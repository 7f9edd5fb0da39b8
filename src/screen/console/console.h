// Console and device services: the keyboard, the console window with its line insert
// and delete, writing at the cursor, the clock, text streams on files and devices,
// number conversion, the command line, the interrupt call and the exit. Written once
// on top of the PC interface; only the PC below differs between platforms.
#pragma once

#include <cstdint>

#include "common/screen_geometry.h"
#include "common/string.h"
#include "pc/pc.h"

namespace selfdoc {

// A text stream bound to a file or device name. Files are written through a 128-byte
// buffer; a device gets each write at once.
struct Stream {
  static constexpr uint8_t kNameLength = 79;
  static constexpr uint8_t kBufferSize = 128;

  String Name;
  bool IsOpen = false;
  bool IsDevice = false;
  bool ForWriting = false;
  FileHandle Handle = 0;
  uint8_t Buffered = 0;
  uint8_t Buffer[kBufferSize] = {};
};

inline constexpr uint16_t kErrorFileNotOpen = 103;

// Written on the console, rings the bell.
inline constexpr uint8_t kBell = 7;

class Console {
 public:
  // Starts the console: finds the screen memory of the current mode, the cursor, and the
  // attribute under the cursor, which becomes the start-up attribute.
  explicit Console(Pc& pc);

  Pc& Machine() { return pc_; }

  // The console's current text attribute, used by its own writes and line operations.
  uint8_t CurrentAttr = 0x07;

  // Keyboard. A key without a character gives 0, then its scan code; Ctrl-Break gives 3,
  // and the next read or write then ends the process with exit code 255.
  uint8_t ConsoleReadKey();
  bool ConsoleKeyReady();
  // Whether the last 3 that ConsoleReadKey gave was Ctrl-Break's, whose end is to come.
  bool BreakPending() const { return break_pending_; }
  // Called on the way out after Ctrl-Break, once ^C is echoed: gives back what the run
  // changed of the screen (the cursor, blinking), as its own exit does.
  void OnBreakExit(void (*restore)(void* context), void* context) {
    break_restore_ = restore;
    break_context_ = context;
  }

  // 80x25 colour text mode, cleared, window = screen, CurrentAttr := the start-up
  // attribute with bit 7 cleared.
  void ConsoleColourMode();
  void ConsoleWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void ConsoleInsertLine();
  void ConsoleDeleteLine();
  void ConsoleMoveCursor(uint8_t column, uint8_t row);
  uint8_t ConsoleCursorColumn();
  uint8_t ConsoleCursorRow();

  void ConsoleWrite(const String& text);
  void ConsoleWriteChar(uint8_t ch);
  // A number right-aligned in a field of `width` characters (0: no padding).
  void ConsoleWriteNumber(uint32_t value, uint8_t width);
  void ConsoleWriteLine(const String& text);

  void WaitMilliseconds(uint16_t ms) { pc_.WaitMilliseconds(ms); }

  // Streams. Every operation records an error code that StreamResult returns and clears.
  void StreamBind(Stream& stream, const String& name);
  void StreamOpenRead(Stream& stream);
  void StreamCreate(Stream& stream);
  void StreamClose(Stream& stream);
  // Closes a stream whose output the user cancelled (FileCancel).
  void StreamCancel(Stream& stream);
  void StreamWrite(Stream& stream, uint8_t byte);
  void StreamWrite(Stream& stream, const String& text);
  void StreamWriteNumber(Stream& stream, uint32_t value, uint8_t width);
  void StreamWriteLine(Stream& stream);
  void StreamWriteLine(Stream& stream, const String& text);
  uint16_t StreamResult();
  bool StreamFileExists(const String& name) { return pc_.FileExists(name); }
  bool PrinterPreviewsPages() { return pc_.PrinterPreviewsPages(); }

  // Text to 32-bit signed number; the result is the 1-based error position, 0 when the
  // whole text was a number.
  static uint16_t TextToNumber(const String& text, int32_t& value);
  static String NumberToText(int32_t value);
  static String NumberToText(uint32_t value, uint8_t width);
  static constexpr uint8_t UpperChar(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch;
  }

  uint8_t CommandWordCount();
  String CommandWord(uint8_t index);

  [[noreturn]] void EndProcess(uint8_t code);
  void CallInterrupt(uint8_t number, Registers& regs) { pc_.CallInterrupt(number, regs); }

 private:
  void CheckBreak();
  void FindScreen();
  void PutChar(uint8_t ch);
  void LineFeed();
  void ScrollWindow(uint8_t function, uint8_t top_row);
  void SetBiosCursor(uint8_t column, uint8_t row);  // absolute, 1-based
  void GetBiosCursor(uint8_t& column, uint8_t& row);
  void OpenStream(Stream& stream, bool for_writing);
  void FlushBuffer(Stream& stream, bool cancelled);
  void RecordError(uint16_t code);
  void CloseStream(Stream& stream, bool cancelled);
  void WriteBytes(Stream& stream, const uint8_t* bytes, uint16_t count);

  Pc& pc_;
  uint16_t screen_segment_ = 0xB800;
  uint8_t start_attr_ = 0x07;
  uint8_t win_left_ = 1, win_top_ = 1, win_right_ = kScreenColumns, win_bottom_ = kScreenRows;
  uint8_t pending_scan_ = 0;
  bool has_pending_scan_ = false;
  bool break_pending_ = false;
  bool ending_ = false;
  void (*break_restore_)(void* context) = nullptr;
  void* break_context_ = nullptr;
  uint16_t stream_error_ = 0;
};

}  // namespace selfdoc

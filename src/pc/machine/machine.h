// The emulated PC, written once for every platform that has no real one: one megabyte of
// memory with the vector table, the text screen of the chosen adapter with the video
// BIOS answering as that adapter does, the BIOS keyboard buffer, the printer's status,
// the console device and the DOS handles. Whatever differs between platforms (where keys
// come from, how time passes, what a file is, how the program ends) it asks of its host.
// Needs no C++ runtime and no heap: the host gives the memory, and the machine is
// compiled freestanding for the browser too.
#pragma once

#include <cstdint>

#include "pc/machine/handle_table.h"
#include "pc/machine/host.h"
#include "pc/machine/keyboard_buffer.h"
#include "pc/machine/printer_port.h"
#include "pc/machine/video_adapter.h"
#include "pc/pc.h"

namespace selfdoc {

class Machine : public Pc, private VideoAdapter::Events {
 public:
  static constexpr uint32_t kMemorySize = VideoAdapter::kMemorySize;
  static constexpr uint8_t kCommandTailLength = 127;

  // `memory` is the megabyte, all zero, and stays the host's. The vectors point at a
  // dummy handler, but the mouse's: no mouse driver is installed.
  Machine(Adapter adapter, uint8_t* memory, Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Pc.
  uint8_t ReadByte(uint16_t segment, uint16_t offset) override;
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override;
  // Screen writes come a row or a page at a time: one loop over the memory, not a call
  // a word.
  void FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) override;
  void WriteCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                  uint8_t attribute) override;
  uint8_t InPort(uint16_t port) override { return video_.InPort(port); }
  void OutPort(uint16_t port, uint8_t value) override { video_.OutPort(port, value); }
  void DisableInterrupts() override { interrupts_enabled_ = false; }
  void EnableInterrupts() override { interrupts_enabled_ = true; }
  void CallInterrupt(uint8_t number, Registers& regs) override;
  void WaitMilliseconds(uint16_t ms) override { host_.Sleep(ms); }
  String CommandTail() override { return command_tail_; }
  uint16_t FileOpenRead(const String& name, FileHandle& handle) override;
  uint16_t FileCreate(const String& name, FileHandle& handle) override;
  bool FileExists(const String& name) override;
  uint16_t FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                     uint16_t& written) override;
  uint16_t FileClose(FileHandle handle) override;
  uint16_t FileWriteAtOnce(FileHandle handle, const uint8_t* bytes, uint16_t count,
                           uint16_t& written) override;
  uint16_t FileCancel(FileHandle handle) override;
  bool FileIsDevice(FileHandle handle) override;
  bool PrinterPreviewsPages() override { return printer_ != nullptr && printer_->PreviewsPages(); }
  [[noreturn]] void Exit(uint8_t code) final {
    host_.EndProgram(code);
    __builtin_unreachable();  // the host's EndProgram never returns
  }

  // What the host sets up: the characters after the program name (cut to 127, as DOS
  // holds them) and the printer (none: LPT1 is never ready and cannot be opened).
  void SetCommandTail(const uint8_t* chars, uint16_t length);
  void SetPrinter(PrinterPort* printer) { printer_ = printer; }
  // Installs a mouse driver by setting vector 33h.
  void InstallMouseDriver();
  // Closes every file and the printer still open, as DOS does when a program ends.
  void CloseAllFiles();
  // A file or the printer is open.
  bool AnyFileOpen() const { return !files_.Empty(); }

  // The keyboard buffer: scan code in the high byte, character in the low. PushKey is
  // false when the buffer is full and the key is lost.
  bool PushKey(uint16_t key_word) { return keys_.Push(key_word); }
  // Ctrl-Break: the BIOS break flag and an empty key word.
  void PushBreak();
  bool HasKey() const { return !keys_.Empty(); }
  // Empties the keyboard buffer: the keys typed ahead of a cancel.
  void DropKeys() { keys_ = KeyboardBuffer{}; }
  bool KeyBufferFull() const { return keys_.Full(); }

  // One byte on the screen as the console device writes it.
  void ConsoleOutput(uint8_t ch) { video_.ConsoleOutput(ch); }

  // What a presenter, a page or a test reads.
  const VideoAdapter& Video() const { return video_; }
  Adapter adapter() const { return video_.adapter(); }
  uint8_t VideoMode() const { return video_.VideoMode(); }
  uint16_t ScreenSegment() const { return video_.ScreenSegment(); }
  // The 80 x 25 cells of the visible page: character in the low byte, attribute high.
  uint16_t Cell(uint8_t column, uint8_t row) const { return video_.Cell(column, row); }
  const uint8_t* ScreenBytes() const { return video_.ScreenBytes(); }
  uint8_t CursorColumn() const { return video_.CursorColumn(); }  // 1-based
  uint8_t CursorRow() const { return video_.CursorRow(); }
  uint8_t CursorStart() const { return video_.CursorStart(); }
  uint8_t CursorEnd() const { return video_.CursorEnd(); }
  // The cursor shape draws something in the character cell.
  bool CursorVisible() const { return video_.CursorVisible(); }
  // Attribute bit 7 means blink (true) or bright background (false).
  bool BlinkEnabled() const { return video_.BlinkEnabled(); }
  bool InterruptsEnabled() const { return interrupts_enabled_; }
  int MouseResets() const { return mouse_resets_; }

 protected:
  ~Machine() = default;

 private:
  uint8_t* WordRun(uint16_t segment, uint16_t offset, uint16_t count);
  void RingBell() final { host_.Bell(); }
  void Scrolled(const ScrollEvent& event) final { host_.ScreenScrolled(event); }
  void KeyboardBios(Registers& regs);
  void PrinterBios(Registers& regs);
  void MouseDriver(Registers& regs);
  // A new handle for a file of the host, opened for reading or created.
  uint16_t OpenHostFile(const String& name, bool create, FileHandle& handle);
  uint16_t OpenPrinter(FileHandle& handle);

  uint8_t* memory_;
  Host& host_;
  VideoAdapter video_;
  KeyboardBuffer keys_;
  HandleTable files_;
  String command_tail_;
  PrinterPort* printer_ = nullptr;
  bool interrupts_enabled_ = true;
  int mouse_resets_ = 0;
};

}  // namespace selfdoc

// An emulated PC: one megabyte of memory with the text screen of the chosen adapter, the
// video BIOS answering as that adapter does, the retrace bits of the colour status port,
// a BIOS keyboard buffer, the printer port, and DOS files on the host's file system.
// Where keys come from, how time passes and where the printer writes are left to the host
// (the terminal program or the test PC).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "pc/emulated/video_adapter.h"
#include "pc/pc.h"

namespace selfdoc {

// The adapter "mda", "hercules", "cga", "ega" or "vga" names, in any case; false for
// any other name.
bool AdapterNamed(const char* name, Adapter& adapter);

// Where LPT1 goes on the host.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The target can be written now.
  virtual bool Ready() = 0;
  // Opens the target for one print run; 0 or a DOS error code.
  virtual uint16_t Open() = 0;
  // Writes all bytes; 0 or a DOS error code. Never ends the reader.
  virtual uint16_t Write(const uint8_t* bytes, size_t count) = 0;
  virtual uint16_t Close() = 0;
  // Closes the target of a cancelled run, dropping what it has not delivered yet.
  virtual uint16_t Cancel() { return Close(); }
};

class EmulatedPc : public Pc, private VideoAdapter::Events {
 public:
  static constexpr uint32_t kMemorySize = VideoAdapter::kMemorySize;
  static constexpr uint16_t kBreakFlagOffset = 0x0471;  // absolute address of the break flag

  explicit EmulatedPc(Adapter adapter);
  virtual ~EmulatedPc();
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // Pc.
  uint8_t ReadByte(uint16_t segment, uint16_t offset) override;
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override;
  uint8_t InPort(uint16_t port) override;
  void OutPort(uint16_t port, uint8_t value) override;
  void DisableInterrupts() override { interrupts_enabled_ = false; }
  void EnableInterrupts() override { interrupts_enabled_ = true; }
  void CallInterrupt(uint8_t number, Registers& regs) override;
  void WaitMilliseconds(uint16_t ms) override { Sleep(ms); }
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

  // Waits until `fd` takes bytes again, or with -1 for a moment (kOutputWaitStepMs), while
  // a slow printer or reader holds the output up. Returns false when the user cancels
  // meanwhile (Esc or Ctrl-C, left in the keyboard buffer for the program to read); this
  // one never does, a host with a keyboard may.
  static constexpr int kOutputWaitStepMs = 50;
  virtual bool AwaitOutput(int fd);

  // The command tail from program arguments, joined by blanks as DOS would hold them.
  void SetArguments(const std::vector<std::string>& args);
  void SetPrinter(PrinterPort* printer) { printer_ = printer; }

  // What a presenter or a test reads.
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
  // How many bytes of the memory the host holds so far: the pages touched.
  size_t ResidentBytes() const;
  // Installs a mouse driver by setting vector 33h.
  void InstallMouseDriver();

  // The BIOS keyboard buffer: scan code in the high byte, character in the low.
  void PushKey(uint16_t key_word) { keys_.push_back(key_word); }
  void PushBreak();
  bool HasKey() const { return !keys_.empty(); }

 protected:
  // Host hooks. WaitForKey returns once the buffer holds a key; PollKeys adds what has
  // arrived without waiting.
  virtual void WaitForKey() = 0;
  virtual void PollKeys() = 0;
  virtual void Sleep(uint16_t ms) = 0;
  void RingBell() override = 0;
  void Scrolled(const ScrollEvent& event) override { (void)event; }
  // The program asks for a key (int 16h function 0 or 10h), before it gets one.
  virtual void KeyRequested() {}
  // Writes one byte on the screen as the console device does.
  void ConsoleOutput(uint8_t ch) { video_.ConsoleOutput(ch); }
  // Standard output of the program (handle 1).
  virtual uint16_t WriteStandardOutput(const uint8_t* bytes, size_t count);

 private:
  struct OpenFile {
    enum class Kind { kStandardInput, kStandardOutput, kFile, kPrinter } kind;
    int fd = -1;
  };

  void KeyboardBios(Registers& regs);
  void PrinterBios(Registers& regs);
  FileHandle NewHandle(OpenFile file);

  // Mapped on demand: the pages the program never touches cost the host nothing.
  uint8_t* memory_;
  VideoAdapter video_;
  bool interrupts_enabled_ = true;
  int mouse_resets_ = 0;
  std::deque<uint16_t> keys_;
  String command_tail_;
  PrinterPort* printer_ = nullptr;
  std::map<FileHandle, OpenFile> files_;
  FileHandle next_handle_ = 5;
};

}  // namespace selfdoc

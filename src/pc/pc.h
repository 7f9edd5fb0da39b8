// The PC as the reader's logic sees it: memory at segment:offset, I/O ports, interrupt
// calls with a register record, interrupts off and on, and the few services that DOS
// gives a program (clock, files and devices, command tail, exit). The logic reaches the
// machine only through this interface; an emulated PC, a test PC and a real one
// implement it.
#pragma once

#include <cstdint>

#include "common/string.h"

namespace selfdoc {

// The register record of an interrupt call: loaded before, stored after.
struct Registers {
  uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, DS = 0, ES = 0, Flags = 0;

  static constexpr uint16_t kZeroFlag = 0x0040;

  uint8_t AH() const { return static_cast<uint8_t>(AX >> 8); }
  uint8_t AL() const { return static_cast<uint8_t>(AX & 0xFF); }
  uint8_t BH() const { return static_cast<uint8_t>(BX >> 8); }
  uint8_t BL() const { return static_cast<uint8_t>(BX & 0xFF); }
  uint8_t CH() const { return static_cast<uint8_t>(CX >> 8); }
  uint8_t CL() const { return static_cast<uint8_t>(CX & 0xFF); }
  uint8_t DH() const { return static_cast<uint8_t>(DX >> 8); }
  uint8_t DL() const { return static_cast<uint8_t>(DX & 0xFF); }
  void SetAH(uint8_t v) { AX = static_cast<uint16_t>((AX & 0x00FF) | (v << 8)); }
  void SetAL(uint8_t v) { AX = static_cast<uint16_t>((AX & 0xFF00) | v); }
  void SetBH(uint8_t v) { BX = static_cast<uint16_t>((BX & 0x00FF) | (v << 8)); }
  void SetBL(uint8_t v) { BX = static_cast<uint16_t>((BX & 0xFF00) | v); }
  void SetCH(uint8_t v) { CX = static_cast<uint16_t>((CX & 0x00FF) | (v << 8)); }
  void SetCL(uint8_t v) { CX = static_cast<uint16_t>((CX & 0xFF00) | v); }
  void SetDH(uint8_t v) { DX = static_cast<uint16_t>((DX & 0x00FF) | (v << 8)); }
  void SetDL(uint8_t v) { DX = static_cast<uint16_t>((DX & 0xFF00) | v); }
};

// The interrupts the reader calls.
inline constexpr uint8_t kVideoInt = 0x10;
inline constexpr uint8_t kKeyboardInt = 0x16;
inline constexpr uint8_t kPrinterInt = 0x17;
inline constexpr uint8_t kMouseInt = 0x33;

// The BIOS data area, and its break flag: bit 7 is set when Ctrl-Break was pressed.
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kBreakFlagOffset = 0x0071;

// A DOS file handle; handles 0 and 1 are standard input and output.
using FileHandle = uint16_t;
inline constexpr FileHandle kStandardInput = 0;
inline constexpr FileHandle kStandardOutput = 1;

// DOS error codes the stream services report (0 is success).
inline constexpr uint16_t kErrorFileNotFound = 2;
inline constexpr uint16_t kErrorPathNotFound = 3;
inline constexpr uint16_t kErrorTooManyOpenFiles = 4;
inline constexpr uint16_t kErrorAccessDenied = 5;
inline constexpr uint16_t kErrorInvalidHandle = 6;
inline constexpr uint16_t kErrorDiskFull = 101;
inline constexpr uint16_t kErrorDeviceFault = 160;

// "LPT1", "LPT1:" and "PRN", in any case: the names of the first printer port.
constexpr bool IsPrinterName(const String& name) {
  constexpr const char* kNames[] = {"LPT1", "LPT1:", "PRN"};
  for (const char* candidate : kNames) {
    uint8_t i = 0;
    while (i < name.Length && candidate[i] != '\0') {
      const uint8_t ch = name.Chars[i];
      const uint8_t upper = (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 32) : ch;
      if (upper != static_cast<uint8_t>(candidate[i])) break;
      ++i;
    }
    if (i == name.Length && candidate[i] == '\0') return true;
  }
  return false;
}

class Pc {
 public:
  // Memory, one byte or one 16-bit little-endian word (a single store) at a time.
  virtual uint8_t ReadByte(uint16_t segment, uint16_t offset) = 0;
  virtual void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) = 0;
  virtual uint16_t ReadWord(uint16_t segment, uint16_t offset) = 0;
  virtual void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) = 0;
  // Runs of words from segment:offset on, each word one 16-bit store as WriteWord makes
  // it: `count` copies of `value`; or `count` cells of text, each a character of `chars`
  // in the low byte and `attribute` in the high byte. A PC may make them faster than one
  // call a word.
  virtual void FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
      WriteWord(segment, static_cast<uint16_t>(offset + 2 * i), value);
    }
  }
  virtual void WriteCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                          uint8_t attribute) {
    for (uint16_t i = 0; i < count; ++i) {
      WriteWord(segment, static_cast<uint16_t>(offset + 2 * i),
                static_cast<uint16_t>((attribute << 8) | chars[i]));
    }
  }

  virtual uint8_t InPort(uint16_t port) = 0;
  virtual void OutPort(uint16_t port, uint8_t value) = 0;

  virtual void DisableInterrupts() = 0;
  virtual void EnableInterrupts() = 0;

  // A software interrupt: 10h video, 16h keyboard, 17h printer, 33h mouse.
  virtual void CallInterrupt(uint8_t number, Registers& regs) = 0;

  // DOS services.
  virtual void WaitMilliseconds(uint16_t ms) = 0;
  // The command tail as DOS keeps it: at most 127 characters after the program name.
  virtual String CommandTail() = 0;
  // "LPT1" names the first printer port; every other name is a file.
  virtual uint16_t FileOpenRead(const String& name, FileHandle& handle) = 0;
  virtual uint16_t FileCreate(const String& name, FileHandle& handle) = 0;
  virtual bool FileExists(const String& name) = 0;
  // Writes `count` bytes; `written` tells how many went out.
  virtual uint16_t FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                             uint16_t& written) = 0;
  // Writes of `count` bytes what goes out without waiting, for a file whose output was
  // cancelled: a PC may leave the rest unwritten rather than wait for a reader that takes
  // nothing. FileWrite unless a PC knows better.
  virtual uint16_t FileWriteAtOnce(FileHandle handle, const uint8_t* bytes, uint16_t count,
                                   uint16_t& written) {
    return FileWrite(handle, bytes, count, written);
  }
  virtual uint16_t FileClose(FileHandle handle) = 0;
  // Closes a file whose output was cancelled: a device may drop what it has not delivered
  // yet instead of waiting for it. FileClose unless a PC knows better.
  virtual uint16_t FileCancel(FileHandle handle) { return FileClose(handle); }
  // True for a character device (printer, console), whose writes go out at once.
  virtual bool FileIsDevice(FileHandle handle) = 0;
  // True when LPT1 takes the whole print run and shows every page before any is
  // printed (the web page's printer, which prints through the browser's dialog): a pause
  // between pages would wait for nothing.
  virtual bool PrinterPreviewsPages() { return false; }
  [[noreturn]] virtual void Exit(uint8_t code) = 0;

 protected:
  ~Pc() = default;
};

}  // namespace selfdoc

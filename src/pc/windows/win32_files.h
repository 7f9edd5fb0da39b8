// The files of the Windows reader: Win32 files with UTF-16 names, and the DOS devices
// (CON, NUL, the ports) as DOS treats them, never as files of those names. A name's
// bytes are code page 437, as the reader's keyboard typed them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/string.h"
#include "pc/machine/printer_port.h"

namespace selfdoc::windows_console {

// The UTF-16 name of a DOS name of code page 437 bytes.
std::u16string WideName(const String& name);

// A DOS error code for a Win32 error; `not_found` for a file that is not there.
uint16_t DosErrorOf(uint32_t win32_error, uint16_t not_found);

class Win32Files {
 public:
  // Where the bytes written to CON go: the PC's console device, on its screen.
  using ConsoleWriter = std::function<void(uint8_t)>;
  // Called while a device holds the output up; false when the user cancels meanwhile.
  using Waiter = std::function<bool()>;

  Win32Files(ConsoleWriter console, Waiter waiter);
  ~Win32Files();
  Win32Files(const Win32Files&) = delete;
  Win32Files& operator=(const Win32Files&) = delete;

  // The reader's printer, where the printer's names spelt otherwise than the machine
  // knows them ("PRN.TXT", "C:\\LPT1") go: none, and they are not found.
  void SetPrinter(PrinterPort* printer) { printer_ = printer; }

  // Each returns 0 or a DOS error code; `file` is the number of the open file. The
  // printer's own names belong to the machine's printer port, not here.
  uint16_t Open(const String& name, int32_t& file);
  uint16_t Create(const String& name, int32_t& file);
  bool Exists(const String& name);
  uint16_t Write(int32_t file, const uint8_t* bytes, uint16_t count, uint16_t& written);
  uint16_t Close(int32_t file);
  // Closes a file whose output was cancelled: the printer drops what it holds.
  uint16_t Cancel(int32_t file);
  bool IsDevice(int32_t file) const;

 private:
  enum class Kind { kFree, kFile, kConsole, kNull, kPort, kPrinter };
  struct Entry {
    Kind kind = Kind::kFree;
    void* handle = nullptr;
  };
  int32_t Add(Kind kind, void* handle);
  Entry* Find(int32_t file);
  uint16_t OpenDevice(const String& name, bool for_writing, int32_t& file);
  uint16_t WritePort(void* handle, const uint8_t* bytes, uint16_t count, uint16_t& written);

  ConsoleWriter console_;
  Waiter waiter_;
  PrinterPort* printer_ = nullptr;
  std::vector<Entry> files_;
};

}  // namespace selfdoc::windows_console

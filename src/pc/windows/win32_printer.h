// The printer port LPT1 of the Windows reader: a device (LPT1 itself by default), a file
// that each print run appends to, a command that reads each print run on its standard
// input through a pipe, or the PDF printer writing a PDF file, as the printer setting
// names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "pc/machine/printer_port.h"
#include "pc/pdf/pdf_printout.h"
#include "pc/printout/print_interpreter.h"
#include "pc/windows/printer_target.h"

namespace selfdoc::windows_console {

class Win32Printer final : public PrinterPort {
 public:
  explicit Win32Printer(PrinterTarget target) : target_(std::move(target)) {}
  ~Win32Printer();
  Win32Printer(const Win32Printer&) = delete;
  Win32Printer& operator=(const Win32Printer&) = delete;

  // Called for a moment at a time while the printer holds the output up; false when the
  // user cancels the run meanwhile. Without one the printer just waits.
  using Waiter = std::function<bool()>;
  void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

  // The target can be written now: the device opens, the file can be opened or made,
  // the command has a command interpreter to run it.
  bool Ready() override;
  // 0 or a DOS error code.
  uint16_t Open() override;
  // Fails when the target takes no more: a device error, a command that has ended, or
  // the user's cancel while waiting. Never ends the reader.
  uint16_t Write(const uint8_t* bytes, size_t count) override;
  // Closes the target; for a command, waits for it to end, and fails unless it ended
  // with status 0 having read everything. Cancelled meanwhile, the command is ended.
  uint16_t Close() override;
  // Closes without waiting: a command is ended at once, with whatever it started.
  uint16_t Cancel() override;

 private:
  bool Wait();
  uint16_t StartCommand();
  uint16_t WriteToCommand(const uint8_t* bytes, size_t count);
  bool CommandEnded();
  uint16_t EndCommand();

  PrinterTarget target_;
  Waiter waiter_;
  void* file_ = nullptr;     // the device, the file, or the pipe's end of the reader
  void* unread_ = nullptr;   // the command's end of the pipe, to see what it left unread
  void* written_ = nullptr;  // the event of a write to the pipe
  void* process_ = nullptr;
  void* job_ = nullptr;  // the command and whatever it starts
  bool cancelled_ = false;

  // The PDF printer of the run being printed.
  std::unique_ptr<PdfPrintout> printout_;
  std::unique_ptr<PrintInterpreter> interpreter_;
};

// The paper of the user's locale: Letter or A4.
Paper PaperOfUserLocale();

// Writes `data` to `path` whole or not at all: into a new file beside it, moved over it
// once complete. 0 or a DOS error code.
uint16_t WriteFileWhole(const std::u16string& path, const std::string& data);

}  // namespace selfdoc::windows_console

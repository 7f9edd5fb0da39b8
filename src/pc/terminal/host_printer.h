// LPT1 on the host: a printer device or file path, or a command that receives the output.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "pc/machine/printer_port.h"

namespace selfdoc {

inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

class HostPrinter : public PrinterPort {
 public:
  // The value of the printer setting: a path (a device, or a file that each print run
  // appends to, created if missing), or "|" and a command line whose standard input
  // receives the print run. Null or empty means the default printer device, which is
  // never created: without it there is no printer.
  explicit HostPrinter(const char* setting);
  ~HostPrinter();
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  // Called while the printer waits: with a descriptor, until it takes bytes again; with
  // -1, for a moment, while a command has not ended. Returns false when the user cancels
  // the run meanwhile. Without one the printer just waits.
  using Waiter = std::function<bool(int fd)>;
  void SetWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

  // The target can be written now: the path can be opened for writing (or created), or
  // the shell that runs the command can be started.
  bool Ready() override;
  uint16_t Open() override;
  // Fails when the target takes no more: a device error, a command that has ended, or
  // the user's cancel while waiting. Never ends the reader, provided SIGPIPE is ignored
  // (the program does so at start).
  uint16_t Write(const uint8_t* bytes, size_t count) override;
  // Closes the target; for a command, waits for it to end, and fails unless it ended
  // with status 0 having read everything. A run cancelled, or cancelled while waiting
  // here, ends the command (its process group) at once and fails.
  uint16_t Close() override;
  // Closes without waiting for a command: it is ended at once.
  uint16_t Cancel() override;

  bool IsCommand() const { return is_command_; }
  const std::string& Target() const { return target_; }  // the path or the command line

 private:
  bool is_command_ = false;
  bool create_if_missing_ = true;
  std::string target_;
  bool Wait(int fd);
  // The command has ended (its status is kept); does not wait.
  bool CommandEnded();
  void StopCommand();
  void Reaped();
  uint16_t EndCommand();

  Waiter waiter_;
  int fd_ = -1;
  int unread_fd_ = -1;  // the command's end of the pipe, to see what it left unread
  pid_t child_ = -1;
  bool child_ended_ = false;
  int child_status_ = 0;
  bool cancelled_ = false;
};

}  // namespace selfdoc

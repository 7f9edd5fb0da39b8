// LPT1 on the host: a printer device or file path, or a command that receives the output.
#pragma once

#include <sys/types.h>

#include <string>

#include "pc/emulated/emulated_pc.h"

namespace selfdoc {

inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

class HostPrinter : public PrinterPort {
 public:
  // The value of the printer setting: a path (a device, or a file that each print run
  // appends to, created if missing), or "|" and a command line whose standard input
  // receives the print run. Null or empty means the default printer device, which is
  // never created: without it there is no printer.
  explicit HostPrinter(const char* setting);
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  // The target can be written now: the path can be opened for writing (or created), or
  // the shell that runs the command can be started.
  bool Ready() override;
  uint16_t Open() override;
  // A command that has gone away makes writes fail; it never ends the reader, provided
  // SIGPIPE is ignored (the program does so at start).
  uint16_t Write(const uint8_t* bytes, size_t count) override;
  // Closes the target; for a command, waits for it to end.
  uint16_t Close() override;

  bool IsCommand() const { return is_command_; }
  const std::string& Target() const { return target_; }  // the path or the command line

 private:
  bool is_command_ = false;
  bool create_if_missing_ = true;
  std::string target_;
  int fd_ = -1;
  pid_t child_ = -1;
};

}  // namespace selfdoc

// LPT1 on the host: a printer device or file path, or a command that receives the output
// as it is; or the PDF printer, whose pages go to a file or a print queue.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine/printer_port.h"
#include "pc/pdf/pdf_printout.h"
#include "pc/printout/print_interpreter.h"

namespace selfdoc {

inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

class HostPrinter : public PrinterPort {
 public:
  // The value of the printer setting: a path (a device, or a file that each print run
  // appends to, created if missing), or "|" and a command line whose standard input
  // receives the print run; "pdf:" and a path, a PDF file that each print run makes anew;
  // "lp:" and a print queue's name (none for the system's default queue), the PDF sent
  // to that queue through lp (or lpr). Null or empty means the default printer device,
  // which is never created, and without it the system's default print queue: without
  // either there is no printer.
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
  // The path, the command line, or the queue's name (empty: the default queue).
  const std::string& Target() const { return target_; }

  // Where the PDF printer's pages go, if it prints.
  enum class Pdf { kNone, kFile, kQueue };
  Pdf PdfTarget() const { return pdf_; }

 private:
  bool is_command_ = false;
  bool create_if_missing_ = true;
  bool queue_if_no_device_ = false;  // the setting is unset: the default queue next
  Pdf pdf_ = Pdf::kNone;
  std::string target_;
  bool Wait(int fd);
  // Starts `argv` (found on PATH unless it holds a slash) with its standard input the
  // pipe's end, standard output and error discarded; 0 or a DOS error code.
  uint16_t Spawn(const std::vector<std::string>& argv);
  uint16_t WriteAll(const uint8_t* bytes, size_t count);
  // The PDF of the run: written, or sent to the queue. 0 or a DOS error code.
  uint16_t DeliverPdf();
  uint16_t SendToQueue(const std::string& pdf);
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

  // The PDF printer of the run being printed.
  std::unique_ptr<PdfPrintout> printout_;
  std::unique_ptr<PrintInterpreter> interpreter_;
  bool printing_pdf_ = false;  // this run goes to the PDF printer
};

// The paper of the PDF printer, by the locale's LC_PAPER (LC_ALL, LC_PAPER, LANG).
Paper PaperOfEnvironment();

// The command that prints a PDF on `queue` (the default one when empty): lp, or lpr where
// only that is on PATH; empty when neither is.
std::vector<std::string> QueueCommand(const std::string& queue);

// Whether the system has a default print queue: LPDEST or PRINTER names one, or lpstat
// tells one (asked with a time limit, so that a print system that does not answer does
// not hold the reader up).
bool DefaultQueueExists();

// Writes `data` to `path` whole or not at all: into a new file beside it, renamed over
// it once complete. 0 or a DOS error code.
uint16_t WriteFileWhole(const std::string& path, const std::string& data);

}  // namespace selfdoc

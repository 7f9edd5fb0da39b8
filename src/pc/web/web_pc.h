// The PC in a web page: the machine with the page as its host. The page fills the
// keyboard buffer, keeps the clock and takes the files, which it offers as downloads;
// the printer prints through the browser's print dialog, and there is nothing to read.
// Compiled freestanding into the page's module: no C++ runtime, no heap.
#pragma once

#include <cstdint>

#include "pc/machine/host.h"
#include "pc/machine/machine.h"

namespace selfdoc {

// LPT1 of the page: always ready; a finished print run goes to the browser's print
// dialog, which shows every page before any is printed.
class PagePrinter final : public PrinterPort {
 public:
  bool Ready() override { return true; }
  uint16_t Open() override;
  uint16_t Write(const uint8_t* bytes, size_t count) override;
  uint16_t Close() override;
  uint16_t Cancel() override;
  bool PreviewsPages() override { return true; }
};

class WebPc final : private Host, public Machine {
 public:
  // One PC a module: it runs in the module's own megabyte.
  explicit WebPc(Adapter adapter);

 private:
  // Host: the calls the module imports from the page.
  void WaitForKey() override;
  void PollKeys() override;
  void Sleep(uint16_t ms) override;
  void Bell() override;
  uint16_t Open(const String& name, HostFile& file) override;
  uint16_t Create(const String& name, HostFile& file) override;
  bool Exists(const String& name) override;
  uint16_t Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) override;
  uint16_t Close(HostFile file) override;
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
  [[noreturn]] void EndProgram(uint8_t code) override;

  PagePrinter printer_;
};

}  // namespace selfdoc

// The emulated PC as the Windows console program runs it: the keyboard and the screen are
// the console's, through the shared presenter; files are Win32 files and the DOS devices;
// LPT1 is the printer setting's target; the exit gives the console back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/frontend/screen_loop_pc.h"
#include "pc/machine/host.h"
#include "pc/machine/machine.h"
#include "pc/machine/pc_memory.h"
#include "pc/windows/console_device.h"
#include "pc/windows/printer_target.h"
#include "pc/windows/win32_files.h"
#include "pc/windows/win32_printer.h"

namespace selfdoc {

// The machine over that memory, with the services of a Windows host.
class WindowsMachine : private PcMemory, protected Host, public Machine {
 protected:
  explicit WindowsMachine(Adapter adapter);
};

class WindowsPc final : public ScreenLoopPc<WindowsMachine> {
 public:
  struct Settings {
    Adapter adapter = Adapter::kVga;
    windows_console::PrinterTarget printer;
    bool cells = false;    // character cells even where the console takes sequences
    std::u16string title;  // for the console's title bar
  };
  explicit WindowsPc(const Settings& settings);
  ~WindowsPc();

  // The command tail from the program's arguments, in code page 437, joined by blanks.
  void SetArguments(const std::vector<std::u16string>& args);

  // How long one wait for output lasts.
  static constexpr int kOutputWaitStepMs = 50;

 protected:
  // Host.
  uint16_t Open(const String& name, HostFile& file) override;
  uint16_t Create(const String& name, HostFile& file) override;
  bool Exists(const String& name) override;
  uint16_t Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) override;
  uint16_t Close(HostFile file) override;
  uint16_t Cancel(HostFile file) override;
  bool IsDevice(HostFile file) override;
  // Standard output that is the console is the PC's console: the text appears on the
  // emulated screen, and no byte of it reaches the console raw.
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
  [[noreturn]] void EndProgram(uint8_t code) override;

 private:
  // The screen stays up to date and the keys are read while output waits, for a step;
  // false when Esc or Ctrl-C cancels meanwhile (the key stays in the keyboard buffer),
  // or when the user leaves.
  bool AwaitOutput();

  windows_console::ConsoleDevice console_;
  windows_console::Win32Files files_;
  windows_console::Win32Printer printer_;
};

}  // namespace selfdoc

// The terminal PC: the machine on the POSIX host as the hosted program runs it. The
// keyboard and the screen are the user's terminal, through the presenter; the exit gives
// the terminal back.
#pragma once

#include <string>
#include <utility>

#include "pc/frontend/screen_loop_pc.h"
#include "pc/posix/posix_pc.h"
#include "pc/terminal/terminal_device.h"

namespace selfdoc {

class TerminalPc : public ScreenLoopPc<PosixPc> {
 public:
  TerminalPc(Adapter adapter, TerminalDevice& terminal);
  ~TerminalPc() override;

  // The screen stays up to date and the keys are read while output waits; every key goes
  // to the keyboard buffer, and Esc or Ctrl-C ends the wait.
  bool AwaitOutput(int fd) override;

  // A line for standard error when the program ends before it took the terminal, which
  // only the refusal of a bad colour number does.
  void SetRefusalNote(std::string note) { refusal_note_ = std::move(note); }

 protected:
  // The terminal the reader shows its screen on is no file to write to: an export there
  // would write over the screen, raw bytes of the document among them. Refused.
  uint16_t Create(const String& name, HostFile& file) override;
  // Standard output that is a terminal is the PC's console: the text appears on the
  // emulated screen, and no byte of it reaches the terminal raw.
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
  [[noreturn]] void EndProgram(uint8_t code) override;

 private:
  std::string refusal_note_;
};

}  // namespace selfdoc

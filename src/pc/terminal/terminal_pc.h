// The terminal PC: the machine on the POSIX host as the hosted program runs it. The
// keyboard and the screen are the user's terminal, through the presenter; the exit gives
// the terminal back.
#pragma once

#include <string>
#include <utility>

#include "pc/frontend/screen_loop.h"
#include "pc/posix/posix_pc.h"
#include "pc/terminal/terminal_device.h"

namespace selfdoc {

class TerminalPc : public PosixPc {
 public:
  TerminalPc(Adapter adapter, TerminalDevice& terminal);
  ~TerminalPc() override;

  // The screen stays up to date and the keys are read while output waits; every key goes
  // to the keyboard buffer, and Esc or Ctrl-C ends the wait.
  bool AwaitOutput(int fd) override;

  // A line for standard error when the program ends before it took the terminal, which
  // only the refusal of a bad colour number does.
  void SetRefusalNote(std::string note) { refusal_note_ = std::move(note); }

  // While keys keep coming without a wait, the terminal is still brought up to date
  // this often.
  static constexpr int kBusyUpdateMs = ScreenLoop::kBusyUpdateMs;

 protected:
  // The terminal is brought up to date when the program really waits (the screen loop's
  // rule).
  void WaitForKey() override;
  void PollKeys() override;
  void Sleep(uint16_t ms) override;
  void Bell() override;
  void ScreenScrolled(const ScrollEvent& event) override;
  // Standard output that is a terminal is the PC's console: the text appears on the
  // emulated screen, and no byte of it reaches the terminal raw.
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
  [[noreturn]] void EndProgram(uint8_t code) override;

 private:
  // The terminal's input as the screen loop reads it.
  class Keys : public ScreenLoop::Device {
   public:
    explicit Keys(TerminalDevice& terminal) : terminal_(terminal) {}
    Input Read(int timeout_ms) override;
    int64_t Milliseconds() override { return terminal_.Milliseconds(); }
    void Pause(int ms) override { terminal_.Pause(ms); }

   private:
    TerminalDevice& terminal_;
  };

  // Takes over the terminal at the first wait; ends the program when there is none.
  void StartTerminal();
  // The text the program wrote before the terminal was taken over (the refusal of a bad
  // colour number), written on the user's screen.
  void EchoEarlyText();

  TerminalDevice& terminal_;
  Keys keys_;
  ScreenLoop loop_;
  std::string refusal_note_;
};

}  // namespace selfdoc

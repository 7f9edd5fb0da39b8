// The emulated PC as the hosted program runs it: the keyboard and the screen are the
// user's terminal, through the presenter; the exit gives the terminal back.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "pc/emulated/emulated_pc.h"
#include "pc/hosted/presenter.h"
#include "pc/hosted/terminal.h"

namespace selfdoc {

// The adapter that the SELFDOC_ADAPTER setting asks for: a VGA when it is unset or
// empty. A value that names no adapter is told on standard error (so before the
// terminal is taken over) and gives a VGA too.
Adapter AdapterFromSetting(const char* value);

class HostedPc : public EmulatedPc {
 public:
  explicit HostedPc(Adapter adapter);
  ~HostedPc() override;

  [[noreturn]] void Exit(uint8_t code) override;
  // The screen stays up to date and the keys are read while output waits; every key goes
  // to the keyboard buffer, and Esc or Ctrl-C ends the wait.
  bool AwaitOutput(int fd) override;

  // A line for standard error when the program ends before it took the terminal, which
  // only the refusal of a bad colour number does.
  void SetRefusalNote(std::string note) { refusal_note_ = std::move(note); }

 protected:
  // The terminal is brought up to date whenever the program waits: for a key, a key
  // poll, or a timed wait.
  void WaitForKey() override;
  void PollKeys() override;
  void Sleep(uint16_t ms) override;
  void RingBell() override;
  void Scrolled(const ScrollEvent& event) override;
  // Standard output that is a terminal is the PC's console: the text appears on the
  // emulated screen, and no byte of it reaches the terminal raw.
  uint16_t WriteStandardOutput(const uint8_t* bytes, size_t count) override;

 private:
  // Takes over the terminal at the first wait; ends the program when there is none.
  void StartTerminal();
  void Present();
  // Handles one input; returns true when a key reached the keyboard buffer.
  bool Take(const Terminal::Input& input);
  void ReleaseHeldKeys();
  // Esc and Q, the keys that leave while the terminal is too small to show the screen.
  static bool LeavesAtOnce(uint16_t key_word);
  void ConsoleOutput(uint8_t ch);
  // The text the program wrote before the terminal was taken over (the refusal of a bad
  // colour number), written on the user's screen.
  void EchoEarlyText();

  Terminal terminal_;
  Presenter presenter_;
  // Keys typed while the terminal is too small to show the screen.
  std::deque<uint16_t> held_keys_;
  bool started_ = false;
  std::string refusal_note_;
};

}  // namespace selfdoc

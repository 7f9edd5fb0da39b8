// The terminal PC: the machine on the POSIX host as the hosted program runs it. The
// keyboard and the screen are the user's terminal, through the presenter; the exit gives
// the terminal back.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "frontend/presenter.h"
#include "pc/hosted/terminal_device.h"
#include "pc/posix/posix_pc.h"

namespace selfdoc {

// The adapter that the SELFDOC_ADAPTER setting asks for: a VGA when it is unset or
// empty. A value that names no adapter is told on standard error (so before the
// terminal is taken over) and gives a VGA too.
Adapter AdapterFromSetting(const char* value);

class HostedPc : public PosixPc {
 public:
  HostedPc(Adapter adapter, TerminalDevice& terminal);
  ~HostedPc() override;

  // The screen stays up to date and the keys are read while output waits; every key goes
  // to the keyboard buffer, and Esc or Ctrl-C ends the wait.
  bool AwaitOutput(int fd) override;

  // A line for standard error when the program ends before it took the terminal, which
  // only the refusal of a bad colour number does.
  void SetRefusalNote(std::string note) { refusal_note_ = std::move(note); }

  // While keys keep coming without a wait, the terminal is still brought up to date
  // this often.
  static constexpr int kBusyUpdateMs = 50;

 protected:
  // The terminal is brought up to date when the program really waits: for a key that
  // has not come, at a key poll that finds none, and at every timed wait. A screen drawn
  // while the next key waits already is one the user would not see.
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
  // Takes over the terminal at the first wait; ends the program when there is none.
  void StartTerminal();
  void Present();
  // Whether a key waits: in the keyboard buffer, or unread from the terminal (then it is
  // taken into the buffer; one key, so that a Ctrl-C typed later stays in its place).
  bool KeyWaiting();
  // Presents unless a key waits and the terminal was brought up to date only a moment
  // ago.
  void PresentUnlessKeyWaiting();
  // Handles one input; returns true when a key reached the keyboard buffer, or waits
  // behind the keys there while the buffer is full.
  bool Take(const TerminalDevice::Input& input);
  // Moves held keys into the keyboard buffer while the screen can be shown and the
  // buffer has room.
  void ReleaseHeldKeys();
  // Esc and Q, the keys that leave while the terminal is too small to show the screen.
  static bool LeavesAtOnce(uint16_t key_word);
  // Leaves on one of those keys: at once, or once a print run or export still open has
  // ended as Esc ends it, so that nothing it wrote is lost. The Esc goes to the program,
  // which cancels a run that sends; a program that then waits for a key with a run
  // open asks whether to go on after a page, and the run is closed there.
  void Leave();
  // Ends the program when it is leaving and no run is open any more; `close_run` closes
  // a run still open first.
  void EndWhenLeft(bool close_run);
  // The text the program wrote before the terminal was taken over (the refusal of a bad
  // colour number), written on the user's screen.
  void EchoEarlyText();

  TerminalDevice& terminal_;
  Presenter presenter_;
  int64_t last_present_ms_ = 0;
  // Keys typed while the terminal is too small to show the screen, or while the
  // keyboard buffer is full: none is lost, and they reach the buffer in order.
  std::deque<uint16_t> held_keys_;
  bool started_ = false;
  bool leaving_ = false;
  std::string refusal_note_;
};

}  // namespace selfdoc

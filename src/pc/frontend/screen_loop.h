// The loop that a platform drawing the PC's screen itself runs while the program waits:
// it takes the device over at the first wait, shows the screen through the presenter
// when the program really waits, takes the device's keys into the machine's keyboard
// buffer, holds them while the screen cannot be shown or the buffer is full, leaves on
// Esc or Q while the device is too small, and gives the device back at the end. The
// platform gives the device (its screen, keyboard and clock); the rest is the same
// everywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "pc/frontend/presenter.h"
#include "pc/frontend/surface.h"
#include "pc/machine/machine.h"

namespace selfdoc {

class ScreenLoop {
 public:
  // What the loop needs of a platform's screen, keyboard and clock: the user's terminal,
  // the Windows console.
  class Device {
   public:
    struct Input {
      // kRedraw: the surface changed size, or the program continued after a stop.
      enum class Kind { kNone, kKey, kBreak, kRedraw };
      Kind kind = Kind::kNone;
      uint16_t key_word = 0;  // for kKey: scan code in the high byte, character in the low
    };
    // Takes the device over. On failure returns false and tells why.
    virtual bool Open(std::string& error) = 0;
    // Gives the device back as it was found. Does nothing when not open.
    virtual void Close() = 0;
    // What the presenter draws on, once open.
    virtual Surface& Screen() = 0;
    // The device shows the program on a screen of its own and the user's screen again at
    // Close.
    virtual bool HasAlternateScreen() const = 0;
    // Waits up to timeout_ms (-1: as long as it takes; 0: not at all). Every read, the
    // one that does not wait too, sees the input that waits.
    virtual Input Read(int timeout_ms) = 0;
    virtual void Bell() = 0;
    // Milliseconds on a clock that only goes forward.
    virtual int64_t Milliseconds() = 0;
    // Waits; keys typed meanwhile stay queued, in order, for the next Read.
    virtual void Pause(int ms) = 0;
    // Writes lines of text (UTF-8, each ending in a line feed) where the user sees them,
    // without taking the device over.
    virtual void Echo(const std::string& lines) = 0;

   protected:
    ~Device() = default;
  };

  // The keys go to `machine`, and it ends the program (Exit) when the user leaves.
  ScreenLoop(Device& device, Machine& machine);

  // While keys keep coming without a wait, the surface is still brought up to date this
  // often.
  static constexpr int kBusyUpdateMs = 50;

  // Takes the device over, once: the presenter draws on its screen from now on. Where the
  // device cannot be opened the program ends with status 1 and the reason on standard
  // error. Every wait below starts the loop itself.
  void Start();
  bool Started() const { return presenter_.has_value(); }
  // Gives the device back at the program's end: without a screen of its own it keeps
  // the program's last screen (not a stale one, nor the request to enlarge it). Before
  // the start, the text the program wrote (rows above the cursor, and the cursor's row up
  // to it) is echoed to the user instead.
  void End();

  // The machine's ways of waiting. The surface is brought up to date when
  // the program really waits: for a key that has not come, at a key poll that finds
  // none, and at every timed wait. A screen drawn while the next key waits already is
  // one the user would not see.
  void WaitForKey();
  void PollKeys();
  void Sleep(int ms);
  // Waits for output that takes no bytes yet, a step of step_ms at a time until
  // `writable` says it does: the screen stays up to date and the keys are read. False
  // when Esc or Ctrl-C cancels meanwhile (the key stays in the keyboard buffer, the
  // keys typed before it are dropped), or when the user leaves.
  bool AwaitOutput(int step_ms, const std::function<bool()>& writable);
  void Bell();

  // The BIOS moved lines; ignored before the start.
  void Scrolled(const ScrollEvent& event);

 private:
  void Present();
  // The text the program wrote before the start, as lines.
  std::string EarlyText() const;
  // Whether a key waits: in the keyboard buffer, or unread from the device (then it is
  // taken into the buffer; one key, so that a Ctrl-C typed later stays in its place).
  bool KeyWaiting();
  // Presents unless a key waits and the surface was brought up to date only a moment
  // ago.
  void PresentUnlessKeyWaiting();
  // Handles one input; returns true when a key reached the keyboard buffer, or waits
  // behind the keys there while the buffer is full.
  bool HandleInput(const Device::Input& input);
  // Moves held keys into the keyboard buffer while the screen can be shown and the
  // buffer has room.
  void ReleaseHeldKeys();
  // Esc and Q, the keys that leave while the surface is too small to show the screen.
  static bool LeavesAtOnce(uint16_t key_word);
  // Leaves on one of those keys: at once, or once a print run or export still open has
  // ended as Esc ends it, so that nothing it wrote is lost. The Esc goes to the program,
  // which cancels a run that sends; a program that then waits for a key with a run
  // open asks whether to go on after a page, and the run is closed there.
  void Leave();
  // Ends the program when it is leaving and no run is open any more; `close_run` closes
  // a run still open first.
  void EndWhenLeft(bool close_run);

  Device& device_;
  Machine& machine_;
  std::optional<Presenter> presenter_;  // from the start
  int64_t last_present_ms_ = 0;
  // Keys typed while the surface is too small to show the screen, or while the keyboard
  // buffer is full: none is lost, and they reach the buffer in order.
  std::deque<uint16_t> held_keys_;
  bool leaving_ = false;
};

}  // namespace selfdoc

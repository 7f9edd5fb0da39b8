// The machine's ways of waiting, its bell and its scrolls, as every platform that draws
// the PC's screen itself answers them: through the screen loop over the platform's
// device. `Base` is the platform's machine (a Machine that is also its Host); what is
// left to the platform is its files, its standard output and its end, where it calls
// End().
#pragma once

#include <cstdint>
#include <utility>

#include "pc/frontend/screen_loop.h"

namespace selfdoc {

template <class Base>
class ScreenLoopPc : public Base {
 public:
  // While keys keep coming without a wait, the screen is still brought up to date this
  // often.
  static constexpr int kBusyUpdateMs = ScreenLoop::kBusyUpdateMs;

 protected:
  template <class... BaseArgs>
  explicit ScreenLoopPc(ScreenLoop::Device& device, BaseArgs&&... base_args)
      : Base(std::forward<BaseArgs>(base_args)...), loop_(device, *this) {}

  // The screen is brought up to date when the program really waits (the loop's rule).
  void WaitForKey() override { loop_.WaitForKey(); }
  void PollKeys() override { loop_.PollKeys(); }
  void Sleep(uint16_t ms) override { loop_.Sleep(ms); }
  void Bell() override { loop_.Bell(); }
  void ScreenScrolled(const ScrollEvent& event) override { loop_.Scrolled(event); }

  // Gives the device back, or echoes what the program wrote before it took it.
  void End() { loop_.End(); }
  // False before the device was taken over.
  bool Started() const { return loop_.Started(); }

  ScreenLoop loop_;
};

}  // namespace selfdoc

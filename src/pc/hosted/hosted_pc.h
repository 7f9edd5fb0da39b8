// The emulated PC as the hosted program runs it.
#pragma once

#include "pc/emulated/emulated_pc.h"

namespace selfdoc {

class HostedPc : public EmulatedPc {
 public:
  explicit HostedPc(Adapter adapter) : EmulatedPc(adapter) {}
  [[noreturn]] void Exit(uint8_t code) override;

 protected:
  void WaitForKey() override;
  void PollKeys() override {}
  void Sleep(uint16_t ms) override;
  void RingBell() override {}
};

}  // namespace selfdoc

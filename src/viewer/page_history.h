// The pages Backspace goes back to: the page shown before each menu jump, Find, Repeat,
// Home or End that moved the page, the latest on top. Full, it forgets the oldest.
#pragma once

#include <cstdint>

namespace selfdoc {

struct PageHistory {
  static constexpr uint8_t kCapacity = 32;

  // Each page as its LastShownLine, in a ring: Top is the slot after the latest one.
  uint16_t Pages[kCapacity] = {};
  uint8_t Top = 0;
  uint8_t Count = 0;

  void Push(uint16_t last_shown_line) {
    Pages[Top] = last_shown_line;
    Top = static_cast<uint8_t>((Top + 1) % kCapacity);
    if (Count < kCapacity) ++Count;
  }

  // The latest page, taken out; false when there is none.
  bool Pop(uint16_t& last_shown_line) {
    if (Count == 0) return false;
    Top = static_cast<uint8_t>((Top + kCapacity - 1) % kCapacity);
    --Count;
    last_shown_line = Pages[Top];
    return true;
  }
};

}  // namespace selfdoc

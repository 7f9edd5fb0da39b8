// The BIOS keyboard buffer: a fixed ring of key words (scan code in the high byte,
// character in the low), first in, first out. A key that finds it full is lost, as on a
// PC.
#pragma once

#include <cstdint>

namespace selfdoc {

class KeyboardBuffer {
 public:
  static constexpr uint16_t kCapacity = 64;

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  // False when the buffer is full and the key is lost.
  bool Push(uint16_t key_word) {
    if (Full()) return false;
    keys_[(head_ + count_) % kCapacity] = key_word;
    ++count_;
    return true;
  }
  // The oldest key; only when not empty.
  uint16_t Peek() const { return keys_[head_]; }
  uint16_t Take() {
    const uint16_t key = keys_[head_];
    head_ = static_cast<uint16_t>((head_ + 1) % kCapacity);
    --count_;
    return key;
  }

 private:
  uint16_t keys_[kCapacity] = {};
  uint16_t head_ = 0, count_ = 0;
};

}  // namespace selfdoc

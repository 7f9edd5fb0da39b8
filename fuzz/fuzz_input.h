// Reading a fuzzer's input a piece at a time; past its end every piece is zero or empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace selfdoc::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  // Up to `count` bytes, fewer when the input ends first.
  std::string Bytes(size_t count) {
    const size_t left = size_ - pos_;
    const size_t n = count < left ? count : left;
    std::string s(reinterpret_cast<const char*>(data_) + pos_, n);
    pos_ += n;
    return s;
  }
  std::string Rest() { return Bytes(size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace selfdoc::fuzz

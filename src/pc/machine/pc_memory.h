// The emulated PC's megabyte: the host memory that holds it, and its bytes at
// segment:offset. Addresses wrap at 1 MB as on the 8086; a word is its low byte first,
// and the high byte wraps too.
#pragma once

#include <cstdint>

#include "pc/machine/video_adapter.h"

namespace selfdoc {

// The megabyte in host memory, as zero pages of the host, each made real when first
// touched: the pages the program never touches cost the host nothing. Each host that
// keeps the PC's memory itself defines it (pc/posix, pc/windows); it ends the program
// with a message when the host has no memory for it.
class PcMemory {
 public:
  PcMemory();
  ~PcMemory();
  PcMemory(const PcMemory&) = delete;
  PcMemory& operator=(const PcMemory&) = delete;

  uint8_t* Bytes() const { return bytes_; }

 private:
  uint8_t* bytes_;
};

namespace pc_memory {

inline uint32_t Address(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (VideoAdapter::kMemorySize - 1);
}

inline uint32_t NextAddress(uint32_t address) {
  return (address + 1) & (VideoAdapter::kMemorySize - 1);
}

inline uint8_t ReadByte(const uint8_t* memory, uint16_t segment, uint16_t offset) {
  return memory[Address(segment, offset)];
}

inline void WriteByte(uint8_t* memory, uint16_t segment, uint16_t offset, uint8_t value) {
  memory[Address(segment, offset)] = value;
}

inline uint16_t ReadWord(const uint8_t* memory, uint16_t segment, uint16_t offset) {
  const uint32_t a = Address(segment, offset);
  return static_cast<uint16_t>(memory[a] | (memory[NextAddress(a)] << 8));
}

inline void WriteWord(uint8_t* memory, uint16_t segment, uint16_t offset, uint16_t value) {
  const uint32_t a = Address(segment, offset);
  memory[a] = static_cast<uint8_t>(value & 0xFF);
  memory[NextAddress(a)] = static_cast<uint8_t>(value >> 8);
}

}  // namespace pc_memory
}  // namespace selfdoc

// The emulated PC's megabyte at segment:offset, for every PC that keeps it in host
// memory. Addresses wrap at 1 MB as on the 8086; a word is its low byte first, and the
// high byte wraps too.
#pragma once

#include <cstdint>

#include "pc/machine/video_adapter.h"

namespace selfdoc::pc_memory {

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

}  // namespace selfdoc::pc_memory

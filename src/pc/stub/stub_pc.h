// A stub PC for the freestanding build: just enough of a machine for the reader to start,
// draw its first page, take Esc and end.
#pragma once

#include <cstdint>

#include "common/pc_keys.h"
#include "pc/pc.h"

namespace selfdoc {

// Ends the process with a bare system call: there is no C library to call exit().
[[noreturn]] inline void ExitProcess(int code) {
#if defined(__x86_64__) && defined(__linux__)
  asm volatile("syscall" : : "a"(60), "D"(code) : "rcx", "r11", "memory");
#elif defined(__wasm__)
  (void)code;
  __builtin_trap();  // the page sees the module stop
#endif
  for (;;) {
  }
}

class StubPc final : public Pc {
 public:
  uint8_t ReadByte(uint16_t segment, uint16_t offset) override {
    return memory_[At(segment, offset)];
  }
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override {
    memory_[At(segment, offset)] = value;
  }
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override {
    return static_cast<uint16_t>(ReadByte(segment, offset) |
                                 (ReadByte(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override {
    WriteByte(segment, offset, static_cast<uint8_t>(value & 0xFF));
    WriteByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  uint8_t InPort(uint16_t) override { return 0x09; }
  void OutPort(uint16_t, uint8_t) override {}
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}
  void CallInterrupt(uint8_t number, Registers& regs) override {
    if (number == 0x10 && regs.AH() == 0x0F) regs.SetAL(3);
    if (number == 0x16 && regs.AH() == 0x00) regs.AX = KeyWord(scan::kEsc, 27);
  }
  void WaitMilliseconds(uint16_t) override {}
  String CommandTail() override { return String(); }
  uint16_t FileOpenRead(const String&, FileHandle&) override { return kErrorFileNotFound; }
  uint16_t FileCreate(const String&, FileHandle&) override { return kErrorAccessDenied; }
  bool FileExists(const String&) override { return false; }
  uint16_t FileWrite(FileHandle, const uint8_t*, uint16_t, uint16_t& written) override {
    written = 0;
    return kErrorInvalidHandle;
  }
  uint16_t FileClose(FileHandle) override { return 0; }
  bool FileIsDevice(FileHandle) override { return false; }
  [[noreturn]] void Exit(uint8_t code) override { ExitProcess(code); }

 private:
  // 64 KB is enough for the vector table and the colour screen (segment 0xB800).
  static uint16_t At(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>((static_cast<uint32_t>(segment) << 4) + offset);
  }
  uint8_t memory_[65536] = {};
};

}  // namespace selfdoc

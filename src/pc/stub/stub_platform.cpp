// A stub platform for the freestanding build: just enough of a PC for the reader to start,
// draw its first page, take Esc and end. It provides the few symbols a freestanding C++
// program needs and nothing else.
#include <cstddef>
#include <cstdint>

#include "app/run_viewer.h"
#include "document/block_builder.h"

namespace {

using selfdoc::FileHandle;
using selfdoc::Registers;
using selfdoc::String;

// On x86-64 Linux, system call 60 ends the process with `code` as its exit status. On other
// targets the endless loop is the whole body, which keeps the promise not to return.
[[noreturn]] void ExitProcess(int code) {
#if defined(__x86_64__) && defined(__linux__)
  // The kernel overwrites rcx and r11 during a system call, so both are listed as clobbered.
  asm volatile("syscall" : : "a"(60), "D"(code) : "rcx", "r11", "memory");
#endif
  for (;;) {
  }
}

class StubPc final : public selfdoc::Pc {
 public:
  uint8_t ReadByte(uint16_t segment, uint16_t offset) override {
    return memory_[At(segment, offset)];
  }
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override {
    memory_[At(segment, offset)] = value;
  }
  // Low byte first. The second offset is cut to 16 bits before the lookup, so a word at offset
  // 0xFFFF takes its high byte from offset 0 of the same segment.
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
  // Answers two calls and leaves the registers alone for the rest. The key read returns at once
  // with the same key each time, 0x01 in AH and 0x1B in AL, so waiting for a key never blocks.
  void CallInterrupt(uint8_t number, Registers& regs) override {
    if (number == 0x10 && regs.AH() == 0x0F) regs.SetAL(3);
    if (number == 0x16 && regs.AH() == 0x00) regs.AX = 0x011B;  // Esc
  }
  void WaitMilliseconds(uint16_t) override {}
  String CommandTail() override { return String(); }
  uint16_t FileOpenRead(const String&, FileHandle&) override { return selfdoc::kErrorFileNotFound; }
  uint16_t FileCreate(const String&, FileHandle&) override { return selfdoc::kErrorAccessDenied; }
  bool FileExists(const String&) override { return false; }
  uint16_t FileWrite(FileHandle, const uint8_t*, uint16_t, uint16_t& written) override {
    written = 0;
    return selfdoc::kErrorInvalidHandle;
  }
  uint16_t FileClose(FileHandle) override { return 0; }
  bool FileIsDevice(FileHandle) override { return false; }
  [[noreturn]] void Exit(uint8_t code) override { ExitProcess(code); }

 private:
  // 64 KB is enough for the vector table and the colour screen (segment 0xB800).
  static uint16_t At(uint16_t segment, uint16_t offset) {
    // The linear address is cut to its low 16 bits, so no index can leave the array. B800:0000
    // gives 0xB8000 and lands at 0x8000, well clear of the vector table at 0.
    return static_cast<uint16_t>((static_cast<uint32_t>(segment) << 4) + offset);
  }
  uint8_t memory_[65536] = {};
};

constexpr uint8_t kText[] = "#Stub\rLine 1\rLine 2\r";
// The length leaves out the terminating zero of the literal.
constexpr selfdoc::DocumentBlock kStubBlock = selfdoc::MakeDocumentBlock(kText, sizeof(kText) - 1);

}  // namespace

// What the compiler may call even in freestanding code.
extern "C" {
void* memcpy(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  while (n-- > 0) *d++ = *s++;
  return dest;
}
void* memmove(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  const auto* s = static_cast<const unsigned char*>(src);
  // When the areas overlap, the copy must start at the end where source bytes would be overwritten
  // first: forwards for a lower destination, backwards otherwise.
  if (d < s) {
    while (n-- > 0) *d++ = *s++;
  } else {
    while (n-- > 0) d[n] = s[n];
  }
  return dest;
}
void* memset(void* dest, int value, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  while (n-- > 0) *d++ = static_cast<unsigned char>(value);
  return dest;
}
// Compares as unsigned bytes, so 0x80 ranks above 0x7F.
int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; n > 0; --n, ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
  }
  return 0;
}
void __cxa_pure_virtual() {
  ExitProcess(70);
}

// Nothing calls the entry point, so the stack lacks the return address a compiled function
// expects; the attribute realigns it. For the same reason the run has to end through Exit.
[[noreturn]] __attribute__((force_align_arg_pointer)) void _start() {
  // Static, because the object holds 64 KB of memory that would otherwise lie on the stack.
  static StubPc pc;
  selfdoc::StartProgram(pc, kStubBlock);
}
}

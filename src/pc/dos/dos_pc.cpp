#include "pc/dos/dos_pc.h"

#include "pc/dos/interrupt.h"

namespace selfdoc {

namespace {

constexpr uint16_t kTickCountOffset = 0x006C;
constexpr uint16_t kCommandTailOffset = 0x0080;
constexpr uint8_t kMaxTail = 127;
constexpr uint16_t kDeviceBit = 0x0080;  // IOCTL device information: a character device
// A DOS name: at most 79 characters (the stream keeps no more) and the closing zero.
constexpr uint8_t kNameBuffer = 80;

// The BIOS timer runs at 1193182 / 65536 ticks a second: 10000 ms are 182 ticks.
constexpr uint32_t kTicksPer10s = 182;

}  // namespace

}  // namespace selfdoc

// Int 23h: returning with IRET tells DOS to carry on as if no Ctrl-C had come. Int 24h:
// AL = 3 makes the failing DOS call return its error code.
asm(R"(
  .section .text.dos_handlers,"ax",@progbits
  .globl selfdoc_dos_break_handler, selfdoc_dos_critical_handler
selfdoc_dos_break_handler:
  iretw
selfdoc_dos_critical_handler:
  movb $3, %al
  iretw
  .text
)");

extern "C" {
extern const char selfdoc_dos_break_handler[], selfdoc_dos_critical_handler[];
}

namespace selfdoc {

namespace {

void SetVector(uint8_t number, const char* handler) {
  SetInterruptVector(number, CodeSegment(),
                     static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)));
}

}  // namespace

DosPc::DosPc(uint16_t psp) : psp_(psp) {
  SetVector(kDosBreakInt, selfdoc_dos_break_handler);
  SetVector(kDosCriticalErrorInt, selfdoc_dos_critical_handler);
}

uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t DataSegment() {
  uint16_t segment;
  asm volatile("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// ---- Memory and ports: FS reaches any segment; DS, ES and SS stay the program's -------

uint8_t DosPc::ReadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

void DosPc::WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%2)"
               :
               : "r"(segment), "q"(value), "r"(static_cast<uint32_t>(offset))
               : "memory");
}

uint16_t DosPc::ReadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

void DosPc::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %1, %%fs:(%2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
               : "memory");
}

// The runs go out through ES, given back afterwards: the compiler's own string
// instructions take ES to be the data segment.
void DosPc::FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) {
  uint32_t di = offset, cx = count;
  asm volatile("pushw %%es\n\tmovw %w2, %%es\n\trep stosw\n\tpopw %%es"
               : "+D"(di), "+c"(cx)
               : "r"(segment), "a"(value)
               : "memory");
}

void DosPc::WriteCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                       uint8_t attribute) {
  if (count == 0) return;
  uint32_t di = offset, cx = count;
  const uint8_t* si = chars;
  uint16_t ax = static_cast<uint16_t>(attribute << 8);  // lodsb fills in the character
  asm volatile(
      "pushw %%es\n\tmovw %w4, %%es\n"
      "1:\tlodsb\n\tstosw\n\tloop 1b\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx), "+S"(si), "+a"(ax)
      : "r"(segment)
      : "memory");
}

uint8_t DosPc::InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void DosPc::OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void DosPc::DisableInterrupts() {
  asm volatile("cli" : : : "memory");
}

void DosPc::EnableInterrupts() {
  asm volatile("sti" : : : "memory");
}

void DosPc::CallInterrupt(uint8_t number, Registers& regs) {
  DosInterrupt(number, regs);
}

// ---- The clock ------------------------------------------------------------------------

// The AT wait service counts microseconds on the real-time clock; where it is missing or
// busy, the BIOS tick count serves, so a wait lasts as long on every machine.
void DosPc::WaitMilliseconds(uint16_t ms) {
  const uint32_t us = static_cast<uint32_t>(ms) * 1000u;
  Registers regs;
  regs.SetAH(0x86);
  regs.CX = static_cast<uint16_t>(us >> 16);
  regs.DX = static_cast<uint16_t>(us & 0xFFFF);
  DosInterrupt(kSystemInt, regs);
  if ((regs.Flags & kCarryFlag) != 0) WaitTicks(ms);
}

// Counts changes of the tick count rather than comparing values, so midnight's reset
// of the count does not end or stretch the wait.
void DosPc::WaitTicks(uint16_t ms) {
  uint32_t ticks = (static_cast<uint32_t>(ms) * kTicksPer10s + 9999u) / 10000u;
  uint16_t last = ReadWord(kBiosDataSegment, kTickCountOffset);
  while (ticks > 0) {
    const uint16_t now = ReadWord(kBiosDataSegment, kTickCountOffset);
    if (now != last) {
      last = now;
      --ticks;
    }
  }
}

// ---- The program's prefix and the exit ------------------------------------------------

String DosPc::CommandTail() {
  String tail;
  uint8_t length = ReadByte(psp_, kCommandTailOffset);
  if (length > kMaxTail) length = kMaxTail;
  for (uint8_t i = 0; i < length; ++i) {
    const uint8_t ch = ReadByte(psp_, static_cast<uint16_t>(kCommandTailOffset + 1 + i));
    if (ch == 13) break;
    tail.Append(ch);
  }
  return tail;
}

void DosPc::Exit(uint8_t code) {
  Registers regs;
  regs.AX = static_cast<uint16_t>(0x4C00 | code);
  DosInterrupt(kDosInt, regs);
  for (;;) {
  }
}

// ---- Files and devices ----------------------------------------------------------------

uint16_t DosPc::Result(const Registers& regs) {
  return (regs.Flags & kCarryFlag) != 0 ? regs.AX : 0;
}

uint16_t DosPc::CallWithName(uint16_t ax, uint16_t cx, const String& name, Registers& regs) {
  char path[kNameBuffer];
  uint8_t length = name.Length < kNameBuffer - 1 ? name.Length : kNameBuffer - 1;
  for (uint8_t i = 0; i < length; ++i) {
    // A zero inside the name would cut it short at another file's name.
    if (name.Chars[i] == 0) return kErrorFileNotFound;
    path[i] = static_cast<char>(name.Chars[i]);
  }
  // A device may be named with its colon (LPT1:), which not every DOS takes in a path; a
  // lone drive (A:) keeps its colon.
  if (length > 2 && path[length - 1] == ':') --length;
  path[length] = '\0';
  regs.AX = ax;
  regs.CX = cx;
  regs.DS = DataSegment();
  regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(path));
  DosInterrupt(kDosInt, regs);
  return Result(regs);
}

// "LPT1" needs no special case: DOS knows the name as its first printer device.
uint16_t DosPc::FileOpenRead(const String& name, FileHandle& handle) {
  if (name.Empty()) return kErrorFileNotFound;
  Registers regs;
  const uint16_t error = CallWithName(0x3D00, 0, name, regs);
  if (error == 0) handle = regs.AX;
  return error;
}

uint16_t DosPc::FileCreate(const String& name, FileHandle& handle) {
  if (name.Empty()) return kErrorFileNotFound;
  Registers regs;
  const uint16_t error = CallWithName(0x3C00, 0, name, regs);
  if (error == 0) handle = regs.AX;
  return error;
}

// A name exists when it opens for reading, as a device such as PRN or LPT1 does, though
// DOS's attribute query knows no device; the attribute query answers for a file that
// cannot be opened.
bool DosPc::FileExists(const String& name) {
  if (name.Empty()) return true;  // standard output
  Registers regs;
  if (CallWithName(0x4300, 0, name, regs) == 0) return true;
  FileHandle handle;
  if (FileOpenRead(name, handle) != 0) return false;
  FileClose(handle);
  return true;
}

uint16_t DosPc::FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                          uint16_t& written) {
  written = 0;
  Registers regs;
  regs.AX = 0x4000;
  regs.BX = handle;
  regs.CX = count;
  regs.DS = DataSegment();
  regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes));
  DosInterrupt(kDosInt, regs);
  const uint16_t error = Result(regs);
  if (error == 0) written = regs.AX;
  return error;
}

uint16_t DosPc::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  Registers regs;
  regs.AX = 0x3E00;
  regs.BX = handle;
  DosInterrupt(kDosInt, regs);
  return Result(regs);
}

bool DosPc::FileIsDevice(FileHandle handle) {
  Registers regs;
  regs.AX = 0x4400;
  regs.BX = handle;
  DosInterrupt(kDosInt, regs);
  return Result(regs) == 0 && (regs.DX & kDeviceBit) != 0;
}

}  // namespace selfdoc

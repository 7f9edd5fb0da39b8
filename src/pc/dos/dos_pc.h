// The PC as a real-mode DOS program sees it: far memory through a segment register, the
// ports, the BIOS and DOS interrupts, and the DOS services for files, devices, the
// clock, the command tail and the exit.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace selfdoc {

class DosPc final : public Pc {
 public:
  // `psp` is the segment of the program's own prefix, where the command tail lies. Takes
  // DOS's Ctrl-C and critical-error vectors for the run (DOS gives them back at the exit
  // from the prefix): the program reads Ctrl-Break itself, and a failing disk or printer
  // must come back as an error code, never as DOS's "Abort, Retry, Fail?" on the screen.
  explicit DosPc(uint16_t psp);

  uint8_t ReadByte(uint16_t segment, uint16_t offset) override;
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override;
  void FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) override;
  void WriteCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                  uint8_t attribute) override;
  uint8_t InPort(uint16_t port) override;
  void OutPort(uint16_t port, uint8_t value) override;
  void DisableInterrupts() override;
  void EnableInterrupts() override;
  void CallInterrupt(uint8_t number, Registers& regs) override;
  void WaitMilliseconds(uint16_t ms) override;
  String CommandTail() override;
  uint16_t FileOpenRead(const String& name, FileHandle& handle) override;
  uint16_t FileCreate(const String& name, FileHandle& handle) override;
  bool FileExists(const String& name) override;
  uint16_t FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                     uint16_t& written) override;
  uint16_t FileClose(FileHandle handle) override;
  bool FileIsDevice(FileHandle handle) override;
  [[noreturn]] void Exit(uint8_t code) override;

 private:
  // A DOS call with a name in DS:DX; the result is 0 or the DOS error code.
  uint16_t CallWithName(uint16_t ax, uint16_t cx, const String& name, Registers& regs);
  static uint16_t Result(const Registers& regs);
  void WaitTicks(uint16_t ms);

  uint16_t psp_;
};

// The interrupts of DOS itself and of the AT wait service, beside those in pc.h.
inline constexpr uint8_t kSystemInt = 0x15;
inline constexpr uint8_t kDosInt = 0x21;
inline constexpr uint8_t kDosBreakInt = 0x23;
inline constexpr uint8_t kDosCriticalErrorInt = 0x24;

// The code segment, and the data segment (DS = SS = ES in the small model), of the
// running program.
uint16_t CodeSegment();
uint16_t DataSegment();

}  // namespace selfdoc

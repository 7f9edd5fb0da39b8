/*
 * Reads keys through the BIOS and turns Ctrl-Break into a delayed exit. ConsoleReadKey reports the
 * break as 3, and CheckBreak ends the process at the next read or write.
 */
#include "screen/console/console.h"

namespace selfdoc {

void Console::CheckBreak() {
  if (!break_pending_ || ending_) return;
  // Set before the echo, because ConsoleWrite calls CheckBreak again and would otherwise recurse
  // without end.
  ending_ = true;
  ConsoleWrite("^C");
  ConsoleWriteChar(13);
  ConsoleWriteChar(10);
  if (break_restore_ != nullptr) break_restore_(break_context_);
  EndProcess(255);
}

uint8_t Console::ConsoleReadKey() {
  CheckBreak();
  if (has_pending_scan_) {
    has_pending_scan_ = false;
    return pending_scan_;
  }
  Registers regs;
  regs.SetAH(0x00);
  pc_.CallInterrupt(kKeyboardInt, regs);
  const uint8_t flag = pc_.ReadByte(kBiosDataSegment, kBreakFlagOffset);
  if ((flag & 0x80) != 0) {
    // Clears only the break bit, so that one Ctrl-Break is reported once.
    pc_.WriteByte(kBiosDataSegment, kBreakFlagOffset, static_cast<uint8_t>(flag & 0x7F));
    break_pending_ = true;
    return 3;
  }
  const uint8_t ch = regs.AL();
  if (ch == 0 || (ch == 0xE0 && regs.AH() != 0)) {
    // The scan code waits here for the next call, which returns it without asking the BIOS.
    pending_scan_ = regs.AH();
    has_pending_scan_ = true;
    return 0;
  }
  return ch;
}

bool Console::ConsoleKeyReady() {
  if (has_pending_scan_ || break_pending_) return true;
  Registers regs;
  regs.SetAH(0x01);
  pc_.CallInterrupt(kKeyboardInt, regs);
  return (regs.Flags & Registers::kZeroFlag) == 0;
}

}  // namespace selfdoc

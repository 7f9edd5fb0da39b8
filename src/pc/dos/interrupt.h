// A software interrupt from real-mode C++: the register record loaded before the `int`
// instruction and stored after it.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace selfdoc {

// The status flags of `regs.Flags` (carry, parity, auxiliary, zero, sign, overflow) are
// loaded too; the control flags (interrupt, direction, trap) stay the program's own, so
// a record left at zero cannot switch interrupts off. Numbers other than 10h, 15h, 16h,
// 17h, 21h and 33h do nothing.
void DosInterrupt(uint8_t number, Registers& regs);

// Calls the real-mode handler at `handler` (segment high, offset low) as an interrupt
// would: the flags pushed, interrupts off, the record loaded and stored as above. Not
// reentrant: for a hook that hands a call on to the handler it replaced.
void DosFarCall(uint32_t handler, Registers& regs);

// The vector of an interrupt (segment high, offset low), and setting it, through DOS.
uint32_t InterruptVector(uint8_t number);
void SetInterruptVector(uint8_t number, uint16_t segment, uint16_t offset);

inline constexpr uint16_t kCarryFlag = 0x0001;

}  // namespace selfdoc

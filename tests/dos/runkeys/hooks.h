// The interrupt hooks of the key runner: entry stubs in the code segment that switch to
// the runner's own data segment and stack and call OnHook with the hook's slot and the
// caller's registers. OnHook returns true when it handled the call (the record goes back
// to the caller, flags included) and false to pass the call on, untouched, to the
// previous handler; to watch a call, it can also hand it on itself with DosFarCall.
#pragma once

#include <cstdint>

#include "pc/pc.h"

// Called from the stubs alone, so kept when the link optimises the program as a whole.
extern "C" __attribute__((used)) bool OnHook(uint16_t slot, selfdoc::Registers* regs);

namespace selfdoc::runkeys {

// The hooked numbers by slot, and the code offset of the stub of each slot.
inline constexpr uint8_t kHookedInts[] = {0x10, 0x15, 0x16, 0x17, 0x21, 0x33};
inline constexpr uint8_t kHookCount = sizeof(kHookedInts);
uint16_t HookEntry(uint8_t slot);

// Where the previous handler of the slot's interrupt lies (segment:offset, 32 bits).
void SetPreviousHandler(uint8_t slot, uint32_t vector);
// Where the caller's stack stood in the running hook: its segment, and the offset of the
// interrupt's frame, the lowest the caller's stack has reached.
uint16_t CallerStack(uint16_t& segment);

// The data segment and the top of the stack the stubs switch to.
void SetHookContext(uint16_t data_segment, uint16_t stack_top);

// Runs a program with DOS's EXEC service: 0 or the DOS error code.
struct ExecBlock {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tail_offset, tail_segment;
  uint16_t fcb1_offset, fcb1_segment;
  uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));
uint16_t Exec(const char* program, ExecBlock* block);

}  // namespace selfdoc::runkeys

/*
 * Routes six hooked interrupts into C++ and starts a child program through DOS. An entry stub
 * moves to the runner's stack, builds a register record there with the caller's flags copied in,
 * and calls OnHook. On true, the record's flags go back into the caller's interrupt frame before
 * the return; on false, the stub jumps to the previous handler, which returns to the caller
 * itself. SetHookContext and SetPreviousHandler must therefore have run before a vector points at
 * a stub.
 */
#include "hooks.h"

// Each stub pushes its number and enters hook_common, unless a hook is already running:
// then the call (made by DOS or the BIOS from inside the hook) goes straight on to the
// previous handler. The variables live in the code segment, the one segment the stubs
// can find before they switch.
asm(R"(
  .section .text.runkeys_hooks,"ax",@progbits
  .globl hook_old, hook_ds, hook_stack_top, hook_entries, hook_caller_ss, hook_caller_sp
  .globl runkeys_exec
hook_old: .long 0, 0, 0, 0, 0, 0
hook_chain: .long 0
hook_ds: .word 0
hook_stack_top: .word 0
hook_caller_ss: .word 0
hook_caller_sp: .word 0
hook_busy: .byte 0
hook_chaining: .byte 0
exec_ss: .word 0
exec_sp: .word 0

.macro RUNKEYS_HOOK slot
hook_\slot:
  cmpb $0, %cs:hook_busy
  jne 1f
  pushw $\slot
  jmp hook_common
1:ljmpw *%cs:hook_old+4*\slot
.endm
RUNKEYS_HOOK 0
RUNKEYS_HOOK 1
RUNKEYS_HOOK 2
RUNKEYS_HOOK 3
RUNKEYS_HOOK 4
RUNKEYS_HOOK 5
hook_entries: .word hook_0, hook_1, hook_2, hook_3, hook_4, hook_5

hook_common:
  movb $1, %cs:hook_busy
  movw %ss, %cs:hook_caller_ss
  movw %sp, %cs:hook_caller_sp
  movw %cs:hook_ds, %ss
  movzwl %cs:hook_stack_top, %esp
  pushw %fs
  pushw $0
  pushw %es
  pushw %ds
  pushw %di
  pushw %si
  pushw %bp
  pushw %dx
  pushw %cx
  pushw %bx
  pushw %ax
  movw %sp, %bp
  movw %cs:hook_caller_ss, %ds
  movw %cs:hook_caller_sp, %bx
  movw 0(%bx), %cx
  movw 6(%bx), %ax
  movw %ax, 18(%bp)
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  cld
  sti
  movzwl %bp, %eax
  pushl %eax
  movzwl %cx, %ecx
  pushl %ecx
  calll OnHook
  addl $8, %esp
  cli
  movw %sp, %bp
  testb %al, %al
  jz 2f
  movw 18(%bp), %ax
  movw %cs:hook_caller_ss, %ds
  movw %cs:hook_caller_sp, %bx
  movw %ax, 6(%bx)
  jmp 4f
2:movw %cs:hook_caller_ss, %ds
  movw %cs:hook_caller_sp, %bx
  movw 0(%bx), %bx
  shlw $2, %bx
  movl %cs:hook_old(%bx), %eax
3:movl %eax, %cs:hook_chain
  movb $1, %cs:hook_chaining
4:popw %ax
  popw %bx
  popw %cx
  popw %dx
  popw %bp
  popw %si
  popw %di
  popw %ds
  popw %es
  addw $2, %sp
  popw %fs
  movw %cs:hook_caller_ss, %ss
  movw %cs:hook_caller_sp, %sp
  addw $2, %sp
  movb $0, %cs:hook_busy
  cmpb $0, %cs:hook_chaining
  je 5f
  movb $0, %cs:hook_chaining
  ljmpw *%cs:hook_chain
5:iretw

runkeys_exec:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushw %ds
  pushw %es
  movl 24(%esp), %edx
  movl 28(%esp), %ebx
  movw %ss, %cs:exec_ss
  movw %sp, %cs:exec_sp
  pushw %ds
  popw %es
  movw $0x4B00, %ax
  int $0x21
  cli
  movw %cs:exec_ss, %ss
  movw %cs:exec_sp, %sp
  sti
  jc 6f
  xorw %ax, %ax
6:movzwl %ax, %eax
  popw %es
  popw %ds
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl
  .text
)");

extern "C" {
// Declared as arrays so that a name gives the symbol's address, which CodeOffset needs, and not
// its contents.
extern const char hook_old[], hook_ds[], hook_stack_top[], hook_caller_ss[], hook_caller_sp[];
extern const uint16_t hook_entries[];
// Keeps SS:SP in the code segment across EXEC, which may return with other registers changed. The
// moves that restore them leave the carry flag alone, so it still tells failure from success.
uint16_t runkeys_exec(const char* program, selfdoc::runkeys::ExecBlock* block);
}

namespace selfdoc::runkeys {

namespace {

uint16_t CodeOffset(const void* symbol) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}

// The offset is widened to 32 bits because it serves as a 32-bit address register, whose upper
// half must be zero.
void WriteCodeWord(uint16_t offset, uint16_t value) {
  asm volatile("movw %0, %%cs:(%1)" : : "r"(value), "r"(static_cast<uint32_t>(offset)) : "memory");
}

uint16_t ReadCodeWord(uint16_t offset) {
  uint16_t value;
  asm volatile("movw %%cs:(%1), %0" : "=r"(value) : "r"(static_cast<uint32_t>(offset)) : "memory");
  return value;
}

}  // namespace

uint16_t HookEntry(uint8_t slot) {
  return ReadCodeWord(static_cast<uint16_t>(CodeOffset(hook_entries) + 2 * slot));
}

// Low word first, the offset:segment order a far jump reads: for slot 2, F000:1234 puts 1234h at
// hook_old+8 and F000h at hook_old+10.
void SetPreviousHandler(uint8_t slot, uint32_t vector) {
  const uint16_t at = static_cast<uint16_t>(CodeOffset(hook_old) + 4 * slot);
  WriteCodeWord(at, static_cast<uint16_t>(vector & 0xFFFF));
  WriteCodeWord(static_cast<uint16_t>(at + 2), static_cast<uint16_t>(vector >> 16));
}

// Meaningful only while a hook runs. With SP at 1000h before the interrupt, the frame takes it to
// 0FFAh and the slot to 0FF8h; the result is 0FFAh.
uint16_t CallerStack(uint16_t& segment) {
  segment = ReadCodeWord(CodeOffset(hook_caller_ss));
  // The stub's own push of the slot lies below the caller's interrupt frame.
  return static_cast<uint16_t>(ReadCodeWord(CodeOffset(hook_caller_sp)) + 2);
}

// The stack must lie in the data segment, since the stubs load SS, DS and ES with this one value.
void SetHookContext(uint16_t data_segment, uint16_t stack_top) {
  WriteCodeWord(CodeOffset(hook_ds), data_segment);
  WriteCodeWord(CodeOffset(hook_stack_top), stack_top);
}

uint16_t Exec(const char* program, ExecBlock* block) {
  return runkeys_exec(program, block);
}

}  // namespace selfdoc::runkeys

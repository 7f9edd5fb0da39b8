#include "hooks.h"

// Each stub pushes its number and enters hook_common, unless a hook is already running:
// then the call (made by DOS or the BIOS from inside the hook) goes straight on to the
// previous handler. The variables live in the code segment, the one segment the stubs
// can find before they switch.
asm(R"(
  .section .text.runkeys_hooks,"ax",@progbits
  .globl hook_old_15, hook_old_16, hook_old_17, hook_old_21, hook_ds, hook_stack_top
  .globl hook_15, hook_16, hook_17, hook_21, runkeys_exec
hook_old_15: .long 0
hook_old_16: .long 0
hook_old_17: .long 0
hook_old_21: .long 0
hook_chain: .long 0
hook_ds: .word 0
hook_stack_top: .word 0
hook_caller_ss: .word 0
hook_caller_sp: .word 0
hook_busy: .byte 0
hook_chaining: .byte 0
exec_ss: .word 0
exec_sp: .word 0

.macro RUNKEYS_HOOK num
hook_\num:
  cmpb $0, %cs:hook_busy
  jne 1f
  pushw $0x\num
  jmp hook_common
1:ljmpw *%cs:hook_old_\num
.endm
RUNKEYS_HOOK 15
RUNKEYS_HOOK 16
RUNKEYS_HOOK 17
RUNKEYS_HOOK 21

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
  movl %cs:hook_old_15, %eax
  cmpw $0x15, %bx
  je 3f
  movl %cs:hook_old_16, %eax
  cmpw $0x16, %bx
  je 3f
  movl %cs:hook_old_17, %eax
  cmpw $0x17, %bx
  je 3f
  movl %cs:hook_old_21, %eax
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
extern const char hook_old_15[], hook_old_16[], hook_old_17[], hook_old_21[], hook_ds[],
    hook_stack_top[];
extern const char hook_15[], hook_16[], hook_17[], hook_21[];
uint16_t runkeys_exec(const char* program, selfdoc::runkeys::ExecBlock* block);
}

namespace selfdoc::runkeys {

namespace {

uint16_t CodeOffset(const char* symbol) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol));
}

void WriteCodeWord(uint16_t offset, uint16_t value) {
  asm volatile("movw %0, %%cs:(%1)" : : "r"(value), "r"(static_cast<uint32_t>(offset)) : "memory");
}

}  // namespace

uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t HookEntry(uint8_t number) {
  switch (number) {
    case 0x15:
      return CodeOffset(hook_15);
    case 0x16:
      return CodeOffset(hook_16);
    case 0x17:
      return CodeOffset(hook_17);
    default:
      return CodeOffset(hook_21);
  }
}

void SetPreviousHandler(uint8_t number, uint32_t vector) {
  const char* slot = number == 0x15   ? hook_old_15
                     : number == 0x16 ? hook_old_16
                     : number == 0x17 ? hook_old_17
                                      : hook_old_21;
  WriteCodeWord(CodeOffset(slot), static_cast<uint16_t>(vector & 0xFFFF));
  WriteCodeWord(static_cast<uint16_t>(CodeOffset(slot) + 2), static_cast<uint16_t>(vector >> 16));
}

void SetHookContext(uint16_t data_segment, uint16_t stack_top) {
  WriteCodeWord(CodeOffset(hook_ds), data_segment);
  WriteCodeWord(CodeOffset(hook_stack_top), stack_top);
}

uint16_t Exec(const char* program, ExecBlock* block) {
  return runkeys_exec(program, block);
}

}  // namespace selfdoc::runkeys

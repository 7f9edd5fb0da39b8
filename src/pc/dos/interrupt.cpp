/*
 * Runs real-mode interrupts from C++ by loading a register record into the CPU, making the call
 * and storing the result back. DosInterrupt picks the stub for its number, the two vector
 * functions go through it to int 21h, and DosFarCall enters the same stub body with a far call in
 * place of `int`. After the call a stub finds the record through the stack, since the handler may
 * have changed DS, and it restores the program's DS and ES before it returns.
 */
#include "pc/dos/interrupt.h"

#include <cstddef>

namespace selfdoc {

// The assembler text cannot see the C++ type, so a reordered field has to stop the build here
// rather than load a wrong register.
static_assert(offsetof(Registers, AX) == 0 && offsetof(Registers, BX) == 2 &&
                  offsetof(Registers, CX) == 4 && offsetof(Registers, DX) == 6 &&
                  offsetof(Registers, BP) == 8 && offsetof(Registers, SI) == 10 &&
                  offsetof(Registers, DI) == 12 && offsetof(Registers, DS) == 14 &&
                  offsetof(Registers, ES) == 16 && offsetof(Registers, Flags) == 18,
              "the interrupt stubs below address the record by these offsets");

}  // namespace selfdoc

// One stub per interrupt number, since `int` takes its number as an immediate, and one
// for a far call to a handler. Each is called with the 32-bit return address and argument
// of the compiler's real-mode code; the record lies in the data segment, which is also
// the stack segment.
asm(R"(
.macro SELFDOC_REGISTER_STUB name, call
  .section .text.\name,"ax",@progbits
  .globl \name
\name:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  pushw %ds
  pushw %es
  movl 24(%esp), %ebx
  pushw %bx
  pushfw
  popw %ax
  andw $0xF72A, %ax
  movw 18(%bx), %cx
  andw $0x08D5, %cx
  orw %cx, %ax
  pushw %ax
  pushw 14(%bx)
  pushw 2(%bx)
  movw 0(%bx), %ax
  movw 4(%bx), %cx
  movw 6(%bx), %dx
  movw 8(%bx), %bp
  movw 10(%bx), %si
  movw 12(%bx), %di
  movw 16(%bx), %es
  popw %bx
  popw %ds
  popfw
  \call
  pushfw
  pushw %ds
  pushw %bx
  pushw %bp
  movw %sp, %bp
  movw 8(%bp), %bp
  movw %ax, 0(%bp)
  movw %cx, 4(%bp)
  movw %dx, 6(%bp)
  movw %si, 10(%bp)
  movw %di, 12(%bp)
  movw %es, 16(%bp)
  popw %ax
  movw %ax, 8(%bp)
  popw %ax
  movw %ax, 2(%bp)
  popw %ax
  movw %ax, 14(%bp)
  popw %ax
  movw %ax, 18(%bp)
  popw %ax
  popw %es
  popw %ds
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl
.endm
SELFDOC_REGISTER_STUB selfdoc_int_0x10, "int $0x10"
SELFDOC_REGISTER_STUB selfdoc_int_0x15, "int $0x15"
SELFDOC_REGISTER_STUB selfdoc_int_0x16, "int $0x16"
SELFDOC_REGISTER_STUB selfdoc_int_0x17, "int $0x17"
SELFDOC_REGISTER_STUB selfdoc_int_0x21, "int $0x21"
SELFDOC_REGISTER_STUB selfdoc_int_0x33, "int $0x33"
SELFDOC_REGISTER_STUB selfdoc_far_call_body, "pushfw; cli; lcallw *%cs:selfdoc_far_target"
  .section .text.selfdoc_far_call,"ax",@progbits
  .globl selfdoc_far_call
selfdoc_far_target: .long 0
selfdoc_far_call:
  movl 8(%esp), %eax
  movl %eax, %cs:selfdoc_far_target
  jmp selfdoc_far_call_body
  .text
)");

extern "C" {
// C linkage keeps these names equal to the assembler labels. A stub pushes 20 bytes (four 32-bit
// and two 16-bit registers) below the 4-byte return address, hence its pointer at 24(%esp).
void selfdoc_int_0x10(selfdoc::Registers* regs);
void selfdoc_int_0x15(selfdoc::Registers* regs);
void selfdoc_int_0x16(selfdoc::Registers* regs);
void selfdoc_int_0x17(selfdoc::Registers* regs);
void selfdoc_int_0x21(selfdoc::Registers* regs);
void selfdoc_int_0x33(selfdoc::Registers* regs);
void selfdoc_far_call(selfdoc::Registers* regs, uint32_t target);
}

namespace selfdoc {

// A new number needs a stub, a declaration and a case.
void DosInterrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case 0x10:
      selfdoc_int_0x10(&regs);
      return;
    case 0x15:
      selfdoc_int_0x15(&regs);
      return;
    case 0x16:
      selfdoc_int_0x16(&regs);
      return;
    case 0x17:
      selfdoc_int_0x17(&regs);
      return;
      return;
    case 0x21:
      selfdoc_int_0x21(&regs);
      return;
    case 0x33:
      selfdoc_int_0x33(&regs);
      return;
    default:
      // The record stays as it was, Flags included, so a carry test afterwards sees the caller's
      // own value.
      return;
  }
}

uint32_t InterruptVector(uint8_t number) {
  Registers regs;
  // Function 35h takes the number in AL and answers in ES:BX.
  regs.AX = static_cast<uint16_t>(0x3500 | number);
  DosInterrupt(0x21, regs);
  return (static_cast<uint32_t>(regs.ES) << 16) | regs.BX;
}

void SetInterruptVector(uint8_t number, uint16_t segment, uint16_t offset) {
  Registers regs;
  regs.AX = static_cast<uint16_t>(0x2500 | number);
  // Function 25h takes the handler in DS:DX; the stub puts the program's own DS back.
  regs.DS = segment;
  regs.DX = offset;
  DosInterrupt(0x21, regs);
}

// The target goes into a variable in the code segment, because every general register is already
// loaded from the record when the call is made.
void DosFarCall(uint32_t handler, Registers& regs) {
  selfdoc_far_call(&regs, handler);
}

}  // namespace selfdoc

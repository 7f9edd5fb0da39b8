// The entry code, and __cxa_pure_virtual for code without a C++ runtime; the memory
// functions the compiler may call are in pc/memory_functions.cpp. Nothing else of a
// runtime.
#include "pc/dos/startup.h"

#include <cstddef>

// DOS enters at CS:IP with DS = ES = the program's prefix and SS:SP from the header.
// The linker script places this section first in the code segment, at offset 0. The
// program's code needs a 386: the entry first tells an 8086 (flag bits 12 to 15 always
// set) and a 286 in real mode (always clear) by 16-bit code alone, and ends there with a
// message and exit code 1.
asm(R"(
  .section .text.dos_entry,"ax",@progbits
  .globl _start
_start:
  pushfw
  popw %bx
  movw %bx, %ax
  andw $0x0FFF, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je 1f
  movw %bx, %ax
  orw $0xF000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %bx
  popfw
  testw $0xF000, %ax
  jz 1f
  cli
  movw %ds, %si
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  movzwl %sp, %esp
  sti
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movzwl %si, %eax
  pushl %eax
  calll DosMain
0:
  hlt
  jmp 0b
1:
  pushw %cs
  popw %ds
  movw $2f, %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4C01, %ax
  int $0x21
2:
  .ascii "This program needs a 386 or later.\r\n$"
  .text
)");

extern "C" {

// A pure virtual function called through a half-built object: end with a code that
// tells it apart from every exit the reader makes.
void __cxa_pure_virtual() {
  asm volatile("movw $0x4C46, %%ax\n\tint $0x21" : : : "ax");
  for (;;) {
  }
}

}  // extern "C"

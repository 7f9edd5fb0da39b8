// The entry code and the few functions the compiler may call in code without a C
// library: memcpy, memmove, memset and __cxa_pure_virtual. Nothing else of a runtime.
#include "pc/dos/startup.h"

#include <cstddef>

// DOS enters at CS:IP with DS = ES = the program's prefix and SS:SP from the header.
// The linker script places this section first in the code segment, at offset 0.
asm(R"(
  .section .text.dos_entry,"ax",@progbits
  .globl _start
_start:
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
  .text
)");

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

// A pure virtual function called through a half-built object: end with a code that
// tells it apart from every exit the reader makes.
void __cxa_pure_virtual() {
  asm volatile("movw $0x4C46, %%ax\n\tint $0x21" : : : "ax");
  for (;;) {
  }
}

}  // extern "C"

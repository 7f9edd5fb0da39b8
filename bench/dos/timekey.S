# TIMEKEY.COM: runs PROG.EXE (with this program's own command tail) and counts the
# emulated cycles from the moment before DOS loads it to its first key read (int 16h
# function 00h or 10h), read from the time-stamp counter. The count goes on a line of its
# own at the end of CYCLES.TXT, and the screen as it stood at that key read (4000 bytes)
# into SCREEN.BIN. Every key read is answered with Esc.
  .code16
  .text
  .globl _start
_start:
  # A .COM owns all memory: keep 64 KB, so that DOS has room to load the program.
  movw $0x4A00, %ax
  movw $0x1000, %bx
  int $0x21
  movw $0x3516, %ax
  int $0x21
  movw %bx, old16
  movw %es, old16 + 2
  movw $0x2516, %ax
  movw $handler, %dx
  int $0x21
  movw %cs, tail_segment
  movw %cs, fcb1_segment
  movw %cs, fcb2_segment
  movw %sp, saved_sp
  pushw %cs
  popw %es
  movw $exec_block, %bx
  rdtsc
  movl %eax, start
  movl %edx, start + 4
  movw $program, %dx
  movw $0x4B00, %ax
  int $0x21
  cli
  movw %cs, %ax
  movw %ax, %ss
  movw %cs:saved_sp, %sp
  movw %ax, %ds
  movw %ax, %es
  sti
  pushw %ds
  ldsw old16, %dx
  movw $0x2516, %ax
  int $0x21
  popw %ds
  cmpb $0, done
  je 9f
  # The count, in decimal.
  movl stop, %eax
  movl stop + 4, %edx
  subl start, %eax
  sbbl start + 4, %edx
  movw $number_end, %di
  movl $10, %ecx
1:xorl %edx, %edx
  divl %ecx
  addb $'0', %dl
  decw %di
  movb %dl, (%di)
  testl %eax, %eax
  jnz 1b
  # Appended to CYCLES.TXT, made when missing.
  movw $0x3D01, %ax
  movw $cycles_name, %dx
  int $0x21
  jnc 2f
  movw $0x3C00, %ax
  xorw %cx, %cx
  int $0x21
  jc 9f
2:movw %ax, %bx
  movw $0x4202, %ax
  xorw %cx, %cx
  xorw %dx, %dx
  int $0x21
  movw $0x4000, %ax
  movw $line_end + 2, %cx
  subw %di, %cx
  movw %di, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
  movw $0x3C00, %ax
  xorw %cx, %cx
  movw $screen_name, %dx
  int $0x21
  jc 9f
  movw %ax, %bx
  movw $0x4000, %ax
  movw $4000, %cx
  movw $screen, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
9:movw $0x4C00, %ax
  int $0x21

handler:
  cmpb $0x00, %ah
  je 1f
  cmpb $0x10, %ah
  je 1f
  ljmpw *%cs:old16
1:cmpb $0, %cs:done
  jne 2f
  pushl %edx
  rdtsc
  movl %eax, %cs:stop
  movl %edx, %cs:stop + 4
  movb $1, %cs:done
  pushw %ds
  pushw %es
  pushw %si
  pushw %di
  pushw %cx
  pushw %cs
  popw %es
  movw $screen, %di
  movw $0x40, %ax
  movw %ax, %ds
  movw $0xB800, %ax
  cmpb $7, 0x49
  jne 3f
  movw $0xB000, %ax
3:movw %ax, %ds
  xorw %si, %si
  movw $2000, %cx
  cld
  rep movsw
  popw %cx
  popw %di
  popw %si
  popw %es
  popw %ds
  popl %edx
2:movw $0x011B, %ax
  iretw

  .data
program: .asciz "PROG.EXE"
cycles_name: .asciz "CYCLES.TXT"
screen_name: .asciz "SCREEN.BIN"
exec_block:
  .word 0
  .word 0x80
tail_segment: .word 0
  .word 0x5C
fcb1_segment: .word 0
  .word 0x6C
fcb2_segment: .word 0
old16: .long 0
start: .long 0, 0
stop: .long 0, 0
saved_sp: .word 0
done: .byte 0
number: .space 20
number_end:
line_end: .ascii "\r\n"
  .bss
screen: .space 4000

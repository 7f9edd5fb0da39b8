# FLOOR.COM: the least a reader's start can do. It finds the line ends of its document
# with repne scasb, noting where each line starts, moves the 2000 cells of a recorded
# first screen into screen memory with rep movsw (on a CGA one guarded store a cell, each
# waiting for a retrace as the reader's do), and waits for a key. The program file is
# this code followed by its data at fixed places, which the benchmark fills in:
#   0x2FC: 1 to wait for retraces    0x2FE: the document's length
#   0x300: the screen, 4000 bytes    0x1300: the document
  .code16
  .text
  .globl _start
  .set retrace_flag, 0x3FC
  .set document_length, 0x3FE
  .set screen, 0x400
  .set document, 0x1400
  .set line_starts, 0x9000
_start:
  cld
  pushw %ds
  popw %es
  movw $document, %di
  movw document_length, %cx
  movw $line_starts, %bx
  movb $13, %al
1:jcxz 2f
  repne scasb
  jne 2f
  movw %di, (%bx)
  addw $2, %bx
  jmp 1b
2:movw $0xB800, %ax
  movw %ax, %es
  xorw %di, %di
  movw $screen, %si
  movw $2000, %cx
  cmpb $0, retrace_flag
  jne 3f
  rep movsw
  jmp 8f
3:movw $0x3DA, %dx
4:lodsw
  movw %ax, %bx
  cli
  inb %dx, %al
  testb $8, %al
  jnz 7f
5:testb $1, %al
  jz 6f
  inb %dx, %al
  testb $8, %al
  jnz 7f
  jmp 5b
6:inb %dx, %al
  testb $1, %al
  jz 6b
7:movw %bx, %ax
  stosw
  sti
  loop 4b
8:xorb %ah, %ah
  int $0x16
  movw $0x4C00, %ax
  int $0x21

/* The small model of a DOS EXE: code in one segment from offset 0, and all data (read-only,
   initialised, zeroed) in another, also from offset 0, with the stack above it. The data's
   load address follows the code, rounded to a paragraph, so one file holds both images. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

PHDRS {
  code PT_LOAD;
  data PT_LOAD;
}

SECTIONS {
  .text 0 : AT(0) {
    KEEP(*(.text.dos_entry))
    *(.text .text.*)
  } :code
  __code_size = SIZEOF(.text);

  .data 0 : AT(ALIGN(__code_size, 16)) {
    /* No object at offset 0, where it would compare equal to a null pointer. */
    LONG(0)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(2);
  } :data

  .bss : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  } :data

  /* Constructors of static objects would need a runtime to call them. */
  .init_array : { *(.init_array .init_array.* .ctors .ctors.*) } :data
  ASSERT(SIZEOF(.init_array) == 0, "static objects with constructors are not supported in the DOS build")

  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .note .note.* .comment .got .got.plt .dtors .fini_array) }
}

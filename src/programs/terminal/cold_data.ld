/* The printer's fonts in a mapping of their own, after the exception tables: the start
   never reads them, and apart from the rest of the read-only data no page of them is
   mapped along with a page that the start reads. */
SECTIONS
{
  . = ALIGN(0x10000) + 0x10000;
  selfdoc_printer_fonts : { KEEP(*(selfdoc_printer_fonts)) }
  . = ALIGN(0x10000) + 0x10000;
}
INSERT AFTER .gcc_except_table;

/* The printer's fonts go last among the read-only data, after the exception tables,
   which the start reads only at their beginning: so the pages mapped around what the
   start reads hold as little of them as can be. */
SECTIONS
{
  selfdoc_printer_fonts : { KEEP(*(selfdoc_printer_fonts)) }
}
INSERT AFTER .gcc_except_table;

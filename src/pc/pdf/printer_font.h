// A font of the PDF printer: a TrueType font cut at build time to the glyphs of code
// page 437 (tools/font), with what a PDF needs to know of it. Units are the font's own.
#pragma once

#include <cstdint>

namespace selfdoc {

struct PrinterFont {
  const char* PostScriptName;
  const uint8_t* Data;  // the TrueType font file
  uint32_t Size;
  uint16_t Glyphs[256];  // the glyph of each code page 437 code
  uint16_t UnitsPerEm;
  uint16_t Advance;  // of every glyph: the font is monospaced
  int16_t Ascent;
  int16_t Descent;  // below the baseline: negative
  int16_t CapHeight;
  int16_t BoundingBox[4];     // x min, y min, x max, y max
  int16_t UnderlinePosition;  // of the underline's middle, below the baseline: negative
  int16_t UnderlineThickness;
  uint16_t Weight;  // 400 regular, 700 bold
};

// Where a font's bytes go: in a section of their own, which the link puts after the
// read-only data the start reads, so that the pages mapped around that data hold none of
// the fonts that only a printout reads.
#if defined(__ELF__)
#define SELFDOC_PRINTER_FONT_BYTES __attribute__((section("selfdoc_printer_fonts")))
#else
#define SELFDOC_PRINTER_FONT_BYTES
#endif

// DejaVu Sans Mono and its bold face, from the build machine's fonts.
extern const PrinterFont kPrinterRegularFont;
extern const PrinterFont kPrinterBoldFont;

}  // namespace selfdoc

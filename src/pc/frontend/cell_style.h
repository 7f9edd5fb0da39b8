// How one attribute byte looks: on a colour adapter 16 foreground colours on 8 or 16
// backgrounds, with blink while bit 7 means blink; on a monochrome adapter the few looks
// such a screen has.
#pragma once

#include <cstdint>

namespace selfdoc {

// PC colour numbers: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, and 8..15 their bright versions.
struct CellStyle {
  uint8_t Foreground = 7;
  uint8_t Background = 0;
  bool Bright = false;  // monochrome: the bright (high intensity) look
  bool Underline = false;
  bool Reverse = false;  // monochrome: dark characters on a lit cell
  bool Blink = false;
  bool Invisible = false;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// The look of `attribute` on a colour (monochrome false) or monochrome adapter, with
// bit 7 meaning blink (blink_enabled) or the high bit of the background colour.
CellStyle StyleOf(uint8_t attribute, bool monochrome, bool blink_enabled);

// The look of a colour cell on a terminal without colours, as a monochrome screen shows
// it, by brightness and background: only the looks (Bright, Underline, Reverse, Blink)
// of the result count. A monochrome adapter's style comes back as it is.
CellStyle WithoutColours(const CellStyle& style);

// The terminal's colour number (the common order: 0 black, 1 red, 2 green, 3 yellow,
// 4 blue, 5 magenta, 6 cyan, 7 white, 8..15 bright) for a PC colour number 0..15.
uint8_t TerminalColour(uint8_t pc_colour);

}  // namespace selfdoc

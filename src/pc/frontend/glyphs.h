// The glyphs of code page 437, the PC's character set, as Unicode: the control codes
// as the PC shows them (smileys, card suits, arrows), the letters, the lines and blocks.
// The terminal only ever receives these glyphs, never a screen byte itself.
#pragma once

#include <cstdint>
#include <string>

namespace selfdoc {

// The glyph a PC shows for a character code on its screen. Code 0 shows blank, like the
// blank.
char32_t ScreenGlyph(uint8_t code);

// The code whose glyph a typed character is, for the letters and signs of the upper half
// and printable ASCII; -1 for anything else (the control pictures included: typing one
// of them is not typing a control code).
int Cp437FromUnicode(char32_t ch);

// A plain ASCII stand-in for a glyph, for a terminal that cannot show Unicode: printable
// ASCII as itself, line drawing as - = | +, shades and blocks as #, the rest as ?.
char Cp437AsciiStandIn(uint8_t code);

// The UTF-8 bytes of a glyph.
std::string Utf8(char32_t ch);

}  // namespace selfdoc

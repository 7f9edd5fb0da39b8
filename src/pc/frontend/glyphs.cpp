/*
 * Translates PC character codes to Unicode or ASCII for output, and typed Unicode back to codes
 * for the key decoder.
 */
#include "pc/frontend/glyphs.h"

#include "common/cp437.h"

namespace selfdoc {

char32_t ScreenGlyph(uint8_t code) {
  return code == 0 ? U' ' : Cp437Glyph(code);
}

int Cp437FromUnicode(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  if (ch < 0x80) return -1;
  for (int i = 0; i < 128; ++i) {
    // The table starts at code 0x80: a match at index 5 returns 0x85.
    if (kCp437HighGlyphs[i] == ch) return 0x80 + i;
  }
  return -1;
}

char Cp437AsciiStandIn(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code == 0x00 || code == 0xFF) return ' ';
  if (code >= 0xB0 && code <= 0xB2) return '#';
  if (code >= 0xDB && code <= 0xDF) return '#';
  if (code == 0xB3 || code == 0xBA) return '|';
  if (code == 0xC4) return '-';
  if (code == 0xCD) return '=';
  // 0xBA, 0xC4 and 0xCD lie in this range too, so their tests must come first.
  if (code >= 0xB4 && code <= 0xDA) return '+';
  return '?';
}

std::string Utf8(char32_t ch) {
  uint8_t bytes[4];
  // The returned length bounds the copy, so the buffer needs no terminator.
  return std::string(reinterpret_cast<const char*>(bytes), EncodeUtf8(ch, bytes));
}

}  // namespace selfdoc

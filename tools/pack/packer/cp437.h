// Code page 437, the character set of the PC text screen, and the UTF-8 that authors
// write their source texts in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::pack {

// The character a PC shows for `byte`: the glyphs of the control codes (smileys, card
// suits, arrows) for 1..31 and 127, the blank for 0 and the accented letters, box
// drawing and symbols for 128..255.
char32_t GlyphOfByte(uint8_t byte);

// The byte whose glyph is `ch`, also for a few look-alike characters (Greek beta for the
// sharp s, micro sign and Greek mu). ASCII and the control characters 0..31 map to
// themselves. Nothing for a character the PC cannot show.
std::optional<uint8_t> ByteOfChar(char32_t ch);

// A plain replacement an author could write instead of a character the PC lacks
// (typographic quotes and dashes, the ellipsis), or nothing.
std::optional<std::string_view> SuggestedReplacement(char32_t ch);

// "U+2014 '—'": how messages name a character.
std::string DescribeChar(char32_t ch);

void AppendUtf8(std::string& out, char32_t ch);

// One decoded character of a UTF-8 text; `bad_byte` is set where the input is not valid
// UTF-8 (the character is then U+FFFD and stands for that one byte).
struct DecodedChar {
  char32_t ch;
  bool bad;
  uint8_t bad_byte;
};
std::vector<DecodedChar> DecodeUtf8(std::string_view text);
// The character that starts at text[i], `i` moved past it: one at a time, for a text too
// long to hold as characters.
DecodedChar DecodeUtf8At(std::string_view text, size_t& i);

}  // namespace selfdoc::pack

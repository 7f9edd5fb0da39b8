/*
 * Translates between Unicode and code page 437 in both directions, and between UTF-8 bytes and
 * characters. Bytes become glyphs by the shared table; the way back uses a hash map built from
 * that same table on first use. The UTF-8 decoder does not stop at bad input but marks the byte
 * and goes on, leaving it to the caller to complain.
 */
#include "packer/cp437.h"

#include "common/cp437.h"

#include <cstdio>
#include <unordered_map>

namespace selfdoc::pack {
namespace {

// Characters that look the same as a glyph of the table and are often typed for it.
constexpr std::pair<char32_t, uint8_t> kLookAlikes[] = {
    {U'\u03B2', 0xE1},  // Greek beta: the sharp s doubles as beta
    {U'\u03BC', 0xE6},  // Greek mu: the micro sign
    {U'\u2126', 0xEA},  // ohm sign
    {U'\u2211', 0xE4},  // n-ary summation
    {U'\u2208', 0xEE},  // element of
    {U'\u2205', 0xED},  // empty set
};

const std::unordered_map<char32_t, uint8_t>& ReverseTable() {
  static const std::unordered_map<char32_t, uint8_t> table = [] {
    std::unordered_map<char32_t, uint8_t> t;
    // Byte 0 is left out because its glyph is a blank, which must not lead back to 0. The
    // printable ASCII bytes are missing too, as ByteOfChar answers for them before it looks here.
    for (int b = 1; b < 32; ++b) t.emplace(kCp437LowGlyphs[b], static_cast<uint8_t>(b));
    t.emplace(kCp437HouseGlyph, 127);
    for (int b = 128; b < 256; ++b) t.emplace(kCp437HighGlyphs[b - 128], static_cast<uint8_t>(b));
    // emplace keeps an entry that is already there, so a look-alike added last cannot displace a
    // true glyph.
    for (const auto& [ch, b] : kLookAlikes) t.emplace(ch, b);
    return t;
  }();
  return table;
}

}  // namespace

char32_t GlyphOfByte(uint8_t byte) {
  return Cp437Glyph(byte);
}

std::optional<uint8_t> ByteOfChar(char32_t ch) {
  // Control codes pass through here as themselves; a caller that must not write them has to refuse
  // them first, as CharConverter::Byte does.
  if (ch < 128) return static_cast<uint8_t>(ch);
  const auto& table = ReverseTable();
  auto it = table.find(ch);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> SuggestedReplacement(char32_t ch) {
  switch (ch) {
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
    case U'\u2032':
      return "'";
    case U'\u201C':
    case U'\u201D':
    case U'\u201E':
    case U'\u2033':
      return "\"";
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2015':
    case U'\u2212':
      return "-";
    case U'\u2026':
      return "...";
    case U'\u2122':
      return "(TM)";
    case U'\u00A9':
      return "(C)";
    case U'\u20AC':
      return "EUR";
    case U'\u00D7':
      return "x";
    default:
      return std::nullopt;
  }
}

void AppendUtf8(std::string& out, char32_t ch) {
  uint8_t bytes[4];
  out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(ch, bytes));
}

std::string DescribeChar(char32_t ch) {
  char code[16];
  // Four digits are the least, not the most: U+0041, but U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
  std::string text = code;
  // Control characters and the like are named by their code alone.
  if (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0) && ch != 0xFFFD) {
    text += " '";
    AppendUtf8(text, ch);
    text += "'";
  }
  return text;
}

// `i` must lie inside the text, for the lead byte is read unchecked. Every path moves `i` on by at
// least one, so a loop over a text ends.
DecodedChar DecodeUtf8At(std::string_view text, size_t& i) {
  const uint8_t lead = static_cast<uint8_t>(text[i]);
  int extra = 0;
  char32_t ch = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    ++i;
    return {lead, false, 0};
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, ch = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, ch = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, ch = lead & 0x07, min = 0x10000;
  } else {
    ++i;
    return {U'\uFFFD', true, lead};
  }
  // The last byte of the sequence is at i + extra and must exist before the loop reads up to it.
  bool ok = i + static_cast<size_t>(extra) < text.size();
  for (int k = 1; ok && k <= extra; ++k) {
    const uint8_t cont = static_cast<uint8_t>(text[i + k]);
    if ((cont & 0xC0) != 0x80) {
      ok = false;
    } else {
      // Each further byte adds six bits: E2 80 94 starts as 0x2, becomes 0x80 and ends as 0x2014,
      // the em dash.
      ch = (ch << 6) | (cont & 0x3F);
    }
  }
  // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates (ED A0 80 gives 0xD800).
  // Just the lead is skipped, so in E2 41 the E2 is bad and the letter A still comes through.
  if (!ok || ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++i;
    return {U'\uFFFD', true, lead};
  }
  i += extra + 1;
  return {ch, false, 0};
}

std::vector<DecodedChar> DecodeUtf8(std::string_view text) {
  std::vector<DecodedChar> out;
  // A character takes at least one byte, so the byte count is enough room for all of them.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(DecodeUtf8At(text, i));
  return out;
}

}  // namespace selfdoc::pack

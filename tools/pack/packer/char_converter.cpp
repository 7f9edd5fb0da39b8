/*
 * Decides which code page 437 byte stands for a character, or words the reason why none may.
 * Expand comes first and yields the characters to write, each with the index of its origin; Byte
 * then takes them one at a time. The body and the title follow different rules, so both methods
 * are told which one they serve. The replacement counts gather in the converter over its lifetime.
 */
#include "packer/char_converter.h"

#include "packer/cp437.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

std::string ControlCharMessage(char32_t ch) {
  std::string why = DescribeChar(ch) + " is a control character, which a source text cannot hold";
  // The range test must come before the casts, which would cut a larger character down to an
  // unrelated byte. C1 characters get no hint about a symbol.
  if ((ch < 0x20 || ch == 0x7F) && NameOfFormatCode(static_cast<uint8_t>(ch)).empty()) {
    // The symbol of a byte the format keeps for itself is refused as well.
    const char32_t glyph = GlyphOfByte(static_cast<uint8_t>(ch));
    if (glyph != ch && glyph != U' ' && glyph != 0) {
      why += " (for the PC's symbol of byte " + std::to_string(ch) + ", write " +
             DescribeChar(glyph) + ")";
    }
  }
  return why;
}

std::string ReplacementText(const std::u32string& chars) {
  std::string text;
  for (char32_t c : chars) AppendUtf8(text, c);
  return text;
}

// What the author can do about a character without a glyph, when it is refused;
// `replacement` is what the packing writes for it without --strict.
std::string NoGlyphMessage(char32_t ch, const std::u32string& replacement) {
  // The advice to the author and the automatic replacement come from different tables. With advice
  // the sentence reads "; write - instead, or leave out --strict ...", without it "; leave out
  // --strict ...".
  std::string why = DescribeChar(ch) + " has no glyph in code page 437, the PC's character set";
  const std::optional<std::string_view> plain = SuggestedReplacement(ch);
  if (plain) why += "; write " + std::string(*plain) + " instead";
  return why + std::string(plain ? ", or" : ";") + " leave out --strict to have it written as '" +
         ReplacementText(replacement) + "'";
}

}  // namespace

bool IsControlChar(char32_t ch) {
  return (ch < 0x20 && ch != U'\t') || (ch >= 0x7F && ch < 0xA0);
}

std::vector<ReplacedChar> CharConverter::Expand(const std::u32string& chars, bool in_title,
                                                uint32_t line) {
  // Only this branch is given the tally; the plain copy below maps each character to its own index
  // and counts nothing.
  if (translit_) return transliterator_.Replace(chars, in_title, line, replaced_);
  std::vector<ReplacedChar> out;
  for (size_t i = 0; i < chars.size(); ++i) out.push_back({chars[i], i});
  return out;
}

std::optional<uint8_t> CharConverter::Byte(char32_t ch, bool in_title, std::string& why) {
  // This has to precede the lookup, since ByteOfChar gives every character below 128 back as
  // itself, control codes included.
  if (IsControlChar(ch)) {
    why = ControlCharMessage(ch);
    return std::nullopt;
  }
  const std::optional<uint8_t> byte = ByteOfChar(ch);
  if (!byte) {
    why = NoGlyphMessage(ch, transliterator_.ReplacementOf(ch, in_title));
    return std::nullopt;
  }
  // A printable symbol can still land on a byte the format uses: U+25CB is byte 9 in code page
  // 437, and would be read back as a tab. In the title just the carriage return and the tab are
  // looked up, in the body every byte.
  const bool kept = !in_title || *byte == kCarriageReturn || *byte == kTab;
  const std::string code = kept ? NameOfFormatCode(*byte) : "";
  if (!code.empty()) {
    why = DescribeChar(ch) + " is byte " + std::to_string(*byte) +
          " in code page 437, which the document format keeps for " + code +
          "; it cannot stand as a character";
    if (!translit_) {
      why += " (without --strict it is written as '" +
             ReplacementText(transliterator_.ReplacementOf(ch, in_title)) + "')";
    }
    return std::nullopt;
  }
  return byte;
}

}  // namespace selfdoc::pack

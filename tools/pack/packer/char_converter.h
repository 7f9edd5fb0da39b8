// The characters of a source text as code page 437 bytes: the byte of each, or the
// message that says why a character has none, and the replacements of --translit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "packer/transliteration.h"

namespace selfdoc::pack {

// Control characters: C0 but the tab, DEL and C1.
bool IsControlChar(char32_t ch);

// Turns the characters of a source text into bytes, replacing those without a glyph by
// their nearest form where asked to.
class CharConverter {
 public:
  explicit CharConverter(bool translit) : translit_(translit) {}

  // The characters to write for `ch`: `ch` itself, or, with --translit, the replacement
  // of a character without a glyph.
  std::u32string Expand(char32_t ch);

  // The byte of a character of the body or the title, or a message saying why there is
  // none. The title keeps only the line end and the tab from being characters; the body
  // keeps every code of the format.
  std::optional<uint8_t> Byte(char32_t ch, bool in_title, std::string& why);

  size_t replaced() const { return replaced_; }

 private:
  bool translit_;
  Transliterator transliterator_;
  size_t replaced_ = 0;
};

}  // namespace selfdoc::pack

// The characters of a source text as code page 437 bytes: the byte of each, or the
// message that says why a character has none, and the replacements of --translit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packer/transliteration.h"

namespace selfdoc::pack {

// Control characters: C0 but the tab, DEL and C1.
bool IsControlChar(char32_t ch);

// Turns the characters of a source text into bytes, replacing those without a glyph by
// their nearest form unless told to refuse them.
class CharConverter {
 public:
  explicit CharConverter(bool translit) : translit_(translit) {}

  // `chars` as they are to be written: with replacements where a character has no glyph
  // (or, outside the title, the glyph of one of the format's codes) unless they are
  // refused. Each character of the result says which of `chars` it stands for. The
  // replacements are counted at `line` (0: the title).
  std::vector<ReplacedChar> Expand(const std::u32string& chars, bool in_title, uint32_t line);

  // Whether Expand would write `ch` as something else.
  bool Replaces(char32_t ch, bool in_title) const {
    return translit_ && Transliterator::NeedsReplacement(ch, in_title);
  }

  // The byte of a character of the body or the title, or a message saying why there is
  // none. The title keeps only the line end and the tab from being characters; the body
  // keeps every code of the format.
  std::optional<uint8_t> Byte(char32_t ch, bool in_title, std::string& why);

  const Replacements& replaced() const { return replaced_; }

 private:
  bool translit_;
  Transliterator transliterator_;
  Replacements replaced_;
};

}  // namespace selfdoc::pack

// The single-line input field on the screen: insert and overwrite typing, cursor keys,
// deletion, and the first-key rule.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// The characters a field takes: codes 32..125 in every field; a text field (Find's) also
// the tilde and code page 437's letters and signs 128..254, so that accented words can
// be searched.
enum class FieldChars : uint8_t { kPlain, kText };

constexpr bool IsFieldChar(uint8_t ch, FieldChars chars = FieldChars::kPlain) {
  if (ch >= 32 && ch <= 125) return true;
  return chars == FieldChars::kText && (ch == 126 || (ch >= 128 && ch <= 254));
}

// Edits `initial` in a field of `max_length` cells from (column, row). Returns the text,
// or `initial` after Esc; `accepted` is 1 after Enter and 0 after Esc.
String EditField(Viewer& v, uint8_t column, uint8_t row, const String& initial, uint8_t max_length,
                 int16_t& accepted, FieldChars chars = FieldChars::kPlain);

}  // namespace selfdoc

// The single-line input field on the screen: insert and overwrite typing, cursor keys,
// deletion, and the first-key rule.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// Codes 32..125 can be typed into a field.
constexpr bool IsFieldChar(uint8_t ch) {
  return ch >= 32 && ch <= 125;
}

// Edits `initial` in a field of `max_length` cells from (column, row). Returns the text,
// or `initial` after Esc; `accepted` is 1 after Enter and 0 after Esc.
String EditField(Viewer& v, uint8_t column, uint8_t row, const String& initial, uint8_t max_length,
                 int16_t& accepted);

}  // namespace selfdoc

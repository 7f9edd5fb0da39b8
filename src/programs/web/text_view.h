// The document as a web page's text: every body line in order, the way the reader reads
// them, written as HTML for the page's text view. The title becomes the heading, the
// attribute codes strong, em and u, a menu entry a link to the line its hidden number
// names, and the latest Find match a mark. Written into a caller's buffer: no heap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// Positions of the first and last byte of the match to mark; none when First is 0.
struct TextViewMatch {
  uint16_t First = 0;
  uint16_t Last = 0;
};

// The match that ends at `match_end` and shows `length` characters: as the screen
// highlights it, attribute codes inside take no character.
TextViewMatch MatchAt(const Viewer& v, uint16_t match_end, uint8_t length);

// Room that any document's text view fits in: every byte a tag change and a glyph, and
// every line its element.
inline constexpr size_t kTextViewRoom = static_cast<size_t>(kDocCapacity) * 96 + 64 * kMaxLines;

// Writes the text view of the run's document, whose line index `v` holds, into `out`
// as UTF-8; returns the bytes written, 0 when `room` is too small.
size_t WriteTextView(const Viewer& v, TextViewMatch match, uint8_t* out, size_t room);

// The id of body line n's element in the view ("line-" and the number): what a link to
// the line names.
inline constexpr const char* kLineIdPrefix = "line-";

}  // namespace selfdoc

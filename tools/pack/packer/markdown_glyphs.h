// The characters of laid-out Markdown before they land on a line: each with its
// attributes and the place it came from; how a row of them is cut into lines, and how a
// line of them becomes a laid-out line with the format's attribute codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "packer/markdown_layout.h"

namespace selfdoc::pack {

// Attributes of laid-out text, as bits: each stands for one pair of the format's codes.
inline constexpr uint8_t kStrong = 1;    // strong emphasis: the emphasis codes (bold on paper)
inline constexpr uint8_t kEmphasis = 2;  // emphasis: the italic codes
inline constexpr uint8_t kCodeSpan = 4;  // code in a line of text: the underline codes

// The mark in front of the rest of a line that was too wide for the screen.
inline constexpr char32_t kContinuationMark = U'\u00BB';  // »

struct Glyph {
  char32_t ch = U' ';
  MarkdownPos pos;
  uint8_t style = 0;
  bool breakable = false;  // a blank between words: a line may end here
  bool verbatim = false;   // code: cut only when asked to
  bool hard_break = false;
  // A menu entry to the line labelled `target`: this glyph stands for its key and the
  // next one (`entry_end`) for the full stop after it, as LinePiece::Target shows them.
  uint32_t target = 0;
  uint8_t key = 0;
  bool entry_end = false;
};
using Glyphs = std::vector<Glyph>;

// `count` blanks from `pos`.
Glyphs Blanks(size_t count, MarkdownPos pos);

// The columns left on a line behind `prefix`; at least one.
size_t Room(const Glyphs& prefix);

// Cuts `glyphs` into lines of at most `width` columns at blanks; a hard break ends a line.
// A word longer than a line (a long address, a long code span) is cut, its rest on the
// next lines behind kContinuationMark.
std::vector<Glyphs> WrapGlyphs(const Glyphs& glyphs, size_t width);
// The same, each line given to `line` as soon as it is cut: a long paragraph is not held
// twice.
void WrapGlyphs(const Glyphs& glyphs, size_t width, const std::function<void(Glyphs&&)>& line);

// The glyphs [first, last) cut into pieces of at most `width` columns, each after the
// first behind kContinuationMark, given in turn to `piece` with whether it is the last;
// the glyphs themselves when they fit. Returns the number of pieces.
size_t ContinuedLines(Glyphs::const_iterator first, Glyphs::const_iterator last, size_t width,
                      const std::function<void(Glyphs&&, bool last)>& piece);

// Appends one glyph to `line`: one more of the last piece where that is the same glyph
// from the same place (a rule, a row of blanks).
void AppendGlyph(char32_t ch, MarkdownPos pos, LaidOutLine& line);

// Appends `glyphs` to `line` with the codes that turn their attributes on and off, all
// of them off at the end.
void AppendStyled(const Glyphs& glyphs, LaidOutLine& line);

}  // namespace selfdoc::pack

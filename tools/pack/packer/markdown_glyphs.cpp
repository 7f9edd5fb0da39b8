/*
 * Cuts rows of glyphs into lines that fit a width and turns each line into pieces with attribute
 * codes. WrapGlyphs fills lines word by word and hands a word that is too long to ContinuedLines,
 * which cuts it behind continuation marks. AppendStyled then writes a finished line, calling
 * Transition where the style changes and AppendGlyph for each plain glyph. Widths count glyphs,
 * one column each.
 */
#include "packer/markdown_glyphs.h"

#include <algorithm>
#include <utility>

#include "document/document_block.h"
#include "document/text_format.h"

namespace selfdoc::pack {
namespace {

void Transition(uint8_t from, uint8_t to, MarkdownPos pos, LaidOutLine& line) {
  auto code = [&](uint8_t c) { line.push_back(LinePiece::Code(c, pos)); };
  // On screen any off code ends every highlight, so one that ends turns all off and
  // the rest on again.
  if ((from & ~to) != 0) {
    // From strong and emphasis to emphasis alone, this writes both off codes; with `from` then 0,
    // the italic code is turned on again below.
    if ((from & kStrong) != 0) code(kEmphasisOff);
    if ((from & kEmphasis) != 0) code(kItalicOff);
    if ((from & kCodeSpan) != 0) code(kUnderlineOff);
    from = 0;
  }
  if ((to & ~from & kStrong) != 0) code(kEmphasisOn);
  if ((to & ~from & kEmphasis) != 0) code(kItalicOn);
  if ((to & ~from & kCodeSpan) != 0) code(kUnderlineOn);
}

}  // namespace

void AppendGlyph(char32_t ch, MarkdownPos pos, LaidOutLine& line) {
  if (!line.empty()) {
    LinePiece& last = line.back();
    // The place must match too, so equal letters side by side in the source stay separate pieces
    // with their own columns. A full repeat counter starts a new piece.
    if (last.kind == LinePiece::Kind::kGlyph && last.ch == ch && last.pos.line == pos.line &&
        last.pos.column == pos.column && last.repeat < UINT16_MAX) {
      ++last.repeat;
      return;
    }
  }
  line.push_back(LinePiece::Glyph(ch, pos));
}

Glyphs Blanks(size_t count, MarkdownPos pos) {
  Glyph g;
  g.pos = pos;
  return Glyphs(count, g);
}

size_t Room(const Glyphs& prefix) {
  // Sizes are unsigned, so a prefix as wide as the line must not reach the subtraction.
  return prefix.size() >= kLineColumns ? 1 : kLineColumns - prefix.size();
}

size_t ContinuedLines(Glyphs::const_iterator first, Glyphs::const_iterator last, size_t width,
                      const std::function<void(Glyphs&&, bool last)>& piece) {
  // The mark takes one column of each further piece; with a width of 1 the loop step below would
  // be 0 and never end.
  width = std::max<size_t>(width, 2);
  const size_t size = static_cast<size_t>(last - first);
  const auto at = [&](size_t k) { return first + static_cast<std::ptrdiff_t>(k); };
  if (size <= width) {
    piece(Glyphs(first, last), true);
    return 1;
  }
  piece(Glyphs(first, at(width)), false);
  size_t pieces = 1;
  // Ten glyphs at width 4 give 4, then the mark and 3, then the mark and 3: three pieces.
  for (size_t k = width; k < size; k += width - 1) {
    // Copied from the glyph it stands before, so the mark has a source place; style and menu entry
    // are cleared so that neither is carried over to it.
    Glyph mark = *at(k);
    mark.ch = kContinuationMark;
    mark.style = 0;
    mark.target = 0;
    mark.entry_end = false;
    Glyphs next{mark};
    const size_t end = std::min(size, k + width - 1);
    next.insert(next.end(), at(k), at(end));
    piece(std::move(next), end == size);
    ++pieces;
  }
  return pieces;
}

void WrapGlyphs(const Glyphs& glyphs, size_t width, const std::function<void(Glyphs&&)>& line) {
  width = std::max<size_t>(width, 1);
  bool any = false;
  auto give = [&](Glyphs&& l) {
    any = true;
    line(std::move(l));
  };
  Glyphs current;
  Glyphs blanks;  // between the last word and the next
  size_t i = 0;
  while (i < glyphs.size()) {
    const Glyph& g = glyphs[i];
    if (g.hard_break) {
      give(std::move(current));
      current.clear();
      blanks.clear();
      ++i;
      continue;
    }
    if (g.breakable) {
      // Blanks are held back until a word follows on the same line, so lines neither start nor end
      // with them.
      if (!current.empty()) blanks.push_back(g);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < glyphs.size() && !glyphs[end].breakable && !glyphs[end].hard_break) ++end;
    const auto word = glyphs.begin() + static_cast<std::ptrdiff_t>(i);
    const auto word_end = glyphs.begin() + static_cast<std::ptrdiff_t>(end);
    const size_t length = end - i;
    i = end;
    // At width 10, "hello" and "big" share a line (5 + 1 + 3 = 9); "world" would make 15 and
    // starts the next.
    if (!current.empty() && current.size() + blanks.size() + length <= width) {
      current.insert(current.end(), blanks.begin(), blanks.end());
      current.insert(current.end(), word, word_end);
      blanks.clear();
      continue;
    }
    if (!current.empty()) give(std::move(current));
    // The callback may or may not have moved the glyphs out, so the line is emptied in either
    // case.
    current.clear();
    blanks.clear();
    if (length > width) {
      // A word longer than a line, cut as it goes: the last piece goes on as the line.
      ContinuedLines(word, word_end, width, [&](Glyphs&& piece, bool last) {
        if (last) {
          current = std::move(piece);
        } else {
          give(std::move(piece));
        }
      });
    } else {
      current.assign(word, word_end);
    }
  }
  // An empty input still gives one empty line, while a hard break at the very end adds none.
  if (!current.empty() || !any) give(std::move(current));
}

std::vector<Glyphs> WrapGlyphs(const Glyphs& glyphs, size_t width) {
  std::vector<Glyphs> lines;
  WrapGlyphs(glyphs, width, [&](Glyphs&& l) { lines.push_back(std::move(l)); });
  return lines;
}

void AppendStyled(const Glyphs& glyphs, LaidOutLine& line) {
  uint8_t style = 0;
  for (const Glyph& g : glyphs) {
    if (g.style != style) Transition(style, g.style, g.pos, line);
    style = g.style;
    // Skipped only after the style change above, so the codes stay in step with the glyphs.
    if (g.entry_end) continue;  // shown by the entry's target
    if (g.target != 0) {
      line.push_back(LinePiece::Entry(g.key, g.target, g.pos));
      continue;
    }
    AppendGlyph(g.ch, g.pos, line);
  }
  // A style other than 0 means there was at least one glyph, so back() is valid here.
  if (style != 0) Transition(style, 0, glyphs.back().pos, line);
}

}  // namespace selfdoc::pack

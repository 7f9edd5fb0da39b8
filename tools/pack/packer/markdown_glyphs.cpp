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
  return prefix.size() >= kLineColumns ? 1 : kLineColumns - prefix.size();
}

std::vector<Glyphs> ContinuedLines(const Glyphs& line, size_t width) {
  width = std::max<size_t>(width, 2);
  if (line.size() <= width) return {line};
  std::vector<Glyphs> lines;
  lines.emplace_back(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(width));
  for (size_t k = width; k < line.size(); k += width - 1) {
    Glyph mark = line[k];
    mark.ch = kContinuationMark;
    mark.style = 0;
    mark.target = 0;
    mark.entry_end = false;
    Glyphs next{mark};
    next.insert(next.end(), line.begin() + static_cast<std::ptrdiff_t>(k),
                line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), k + width - 1)));
    lines.push_back(std::move(next));
  }
  return lines;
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
      if (!current.empty()) blanks.push_back(g);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < glyphs.size() && !glyphs[end].breakable && !glyphs[end].hard_break) ++end;
    Glyphs word(glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                glyphs.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
    if (!current.empty() && current.size() + blanks.size() + word.size() <= width) {
      current.insert(current.end(), blanks.begin(), blanks.end());
      current.insert(current.end(), word.begin(), word.end());
      blanks.clear();
      continue;
    }
    if (!current.empty()) give(std::move(current));
    current.clear();
    blanks.clear();
    if (word.size() > width) {
      std::vector<Glyphs> pieces = ContinuedLines(word, width);
      word = std::move(pieces.back());
      pieces.pop_back();
      for (Glyphs& piece : pieces) give(std::move(piece));
    }
    current = std::move(word);
  }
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
    if (g.entry_end) continue;  // shown by the entry's target
    if (g.target != 0) {
      line.push_back(LinePiece::Entry(g.key, g.target, g.pos));
      continue;
    }
    AppendGlyph(g.ch, g.pos, line);
  }
  if (style != 0) Transition(style, 0, glyphs.back().pos, line);
}

}  // namespace selfdoc::pack

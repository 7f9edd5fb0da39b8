// Code blocks: their lines verbatim, tabs expanded, indented.

#include "document/text_format.h"
#include "packer/markdown_layout_walk.h"

namespace selfdoc::pack::markdown_walk {

void Layout::CodeBlock(cmark_node* node, const Glyphs& prefix) {
  const char* literal = cmark_node_get_literal(node);
  int fence_length = 0, fence_offset = 0;
  char fence_char = 0;
  const bool fenced = cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char) != 0;
  const MarkdownPos start = PosOf(node);
  CodeLines(literal == nullptr ? "" : literal, {start.line + (fenced ? 1 : 0), start.column},
            prefix);
}

void Layout::CodeLines(std::string_view code, MarkdownPos pos, const Glyphs& prefix) {
  const MarkdownPos start = pos;
  std::vector<Glyphs> lines;
  Glyphs line;
  for (char32_t ch : CharsOf(code, pos.line)) {
    if (ch == U'\n') {
      lines.push_back(std::move(line));
      line.clear();
      ++pos.line;
      pos.column = start.column;
      continue;
    }
    Glyph g;
    g.pos = pos;
    g.verbatim = true;
    if (ch == U'\t') {
      do line.push_back(g);
      while (line.size() % kTabColumns != 0);
    } else {
      g.ch = ch;
      line.push_back(g);
    }
    ++pos.column;
  }
  if (!line.empty()) lines.push_back(std::move(line));

  // Indented by the usual 4 where the screen has room for any code at all; a line too
  // wide goes on in the next ones behind the continuation mark, as indented.
  const size_t indent = Room(prefix) > 2 * kCodeIndent ? kCodeIndent : 0;
  Glyphs front = prefix;
  const Glyphs blanks = Blanks(indent, start);
  front.insert(front.end(), blanks.begin(), blanks.end());
  for (const Glyphs& l : lines) {
    const size_t pieces = ContinuedLines(l.begin(), l.end(), Room(front),
                                         [&](Glyphs&& piece, bool) { Emit(front, piece); });
    if (pieces > 1) continued_.push_back(l.front().pos.line);
  }
}

}  // namespace selfdoc::pack::markdown_walk

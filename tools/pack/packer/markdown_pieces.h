// Where a Markdown text can be parsed in pieces without changing what it says: the parser
// keeps the tree of all it is given, which takes many times the memory of the text, so a
// long text is parsed, laid out and freed a piece at a time.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace selfdoc::pack {

// The offsets at which the pieces of `text` start (the first is 0), each piece at least
// `least` bytes long but the last. A piece starts only where every block before it has
// ended for sure: after an empty line outside fenced code, at a line that starts in the
// first column with a character that cannot go on a list or a quote; at any line after a
// thematic break or a # heading in the first column. A text with link reference or
// footnote definitions, which hold for the whole text, with a table or with raw HTML is
// one piece.
std::vector<size_t> MarkdownPieceStarts(std::string_view text, size_t least);

// About how many elements the parser's tree of a line holds, whatever the blocks around
// it: its text and line end, each quote and list marker that opens it, each table cell,
// each run of emphasis or code marks, each bracket, entity, escape, image or tag mark.
// Counted high rather than low: each element takes about kMarkdownElementBytes of memory.
size_t MarkdownLineElements(std::string_view line);
inline constexpr size_t kMarkdownElementBytes = 225;

// A piece of a text: where it starts, and the elements of its lines.
struct MarkdownPiece {
  size_t start;
  size_t elements;
};

// The pieces of MarkdownPieceStarts, each at least `least` bytes long or of at least
// `least_elements` elements, but the last.
std::vector<MarkdownPiece> MarkdownPieces(std::string_view text, size_t least,
                                          size_t least_elements);

// Whether `text` is one piece whatever its lines: it has link reference or footnote
// definitions, a table or raw HTML.
bool MarkdownWhole(std::string_view text);

}  // namespace selfdoc::pack

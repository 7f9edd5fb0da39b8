// A Markdown text laid out as the lines of a document for the 80-column screen: the
// CommonMark blocks and inlines (with tables) turned into lines of glyphs, attribute codes
// and labels, each glyph remembering where in the Markdown it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/diagnostics.h"
#include "packer/markdown_pieces.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {

// A place in the Markdown text: line, and column in characters, both from 1.
struct MarkdownPos {
  uint32_t line = 1;
  uint32_t column = 1;
};

// The keys of menu entries: the digits 1 to 9.
inline constexpr size_t kContentsKeys = 9;

// How deep block quotes and lists, and emphasis and links, may nest: deeper than any
// real text goes, and than a screen line has room for. A deeper text is refused, which
// also keeps the work and the memory of its layout in proportion to its size.
inline constexpr size_t kMaxNesting = 32;

// One piece of a laid-out line: a glyph (`repeat` columns of it), an attribute code
// (none), a menu target or a label (none). Small, as a long text has millions of them.
// A target with a `code` is a whole menu entry of a link inside the document: the key
// `code`, the target and a full stop (two columns), left out where its line is not in
// the same reader.
struct LinePiece {
  enum class Kind : uint8_t { kGlyph, kCode, kTarget, kLabel } kind = Kind::kGlyph;
  uint8_t code = 0;     // kCode
  uint16_t repeat = 1;  // kGlyph
  union {
    char32_t ch = 0;  // kGlyph
    uint32_t label;   // kTarget, kLabel: the label's number, from 1
  };
  MarkdownPos pos;

  static LinePiece Glyph(char32_t ch, MarkdownPos pos) { return Make(Kind::kGlyph, 0, ch, pos); }
  static LinePiece Code(uint8_t code, MarkdownPos pos) { return Make(Kind::kCode, code, 0, pos); }
  static LinePiece Target(uint32_t label, MarkdownPos pos) {
    return Make(Kind::kTarget, 0, label, pos);
  }
  static LinePiece Entry(uint8_t key, uint32_t label, MarkdownPos pos) {
    return Make(Kind::kTarget, key, label, pos);
  }
  static LinePiece Label(uint32_t label, MarkdownPos pos) {
    return Make(Kind::kLabel, 0, label, pos);
  }

 private:
  static LinePiece Make(Kind kind, uint8_t code, uint32_t value, MarkdownPos pos) {
    LinePiece p;
    p.kind = kind;
    p.code = code;
    if (kind == Kind::kGlyph) {
      p.ch = value;
    } else {
      p.label = value;
    }
    p.pos = pos;
    return p;
  }
};
using LaidOutLine = std::vector<LinePiece>;

// The bytes a line gives in a document at least, its line end included, when all its
// characters have a glyph: a column a byte, a byte a code or target.
size_t LeastBytes(const LaidOutLine& line);

// The name of label number `label`, as the source text writes it.
std::string LabelName(uint32_t label);

struct MarkdownHeading {
  int level;
  std::vector<LinePiece> text;  // its glyphs, without codes
  uint32_t label;               // given to its line
  size_t line;                  // index of its line in `lines`
};

struct MarkdownLayout {
  std::vector<LaidOutLine> lines;
  std::vector<MarkdownHeading> headings;  // in order; the one taken for the title left out
  std::vector<size_t> label_lines;        // label k's line: index k - 1
  // The title line's text, and where each of its characters came from: the front
  // matter's title, else the first level-1 heading, else the first heading.
  std::optional<std::string> title;
  std::vector<MarkdownPos> title_pos;
  int title_heading_level = 1;      // of the heading taken for the title, when one was
  bool title_in_body = false;       // the title is a heading's, which the lines show too
  std::optional<std::string> lang;  // the front matter's language, on line `lang_line`
  uint32_t lang_line = 1;
  Diagnostics diagnostics;  // what the layout itself found
  size_t form_feeds = 0;
  Replacements transliterated;
};

// Lays out `source` (UTF-8; LF, CR LF or CR line ends; an optional byte order mark).
// A line too wide for the screen (code, or a word longer than a line) goes on in the next
// lines behind a continuation mark. With `translit`, characters without a glyph become
// their nearest form. Messages carry `file_name`.
// A long text is parsed in pieces of at least `least_piece` bytes where the pieces
// cannot change what it says (see markdown_pieces.h): the parser's tree of the whole text
// would take many times its size.
// Big enough that a parser's start costs nothing, small enough that the tree of one piece
// is little next to the text.
inline constexpr size_t kLeastMarkdownPiece = 64 * 1024;
// A piece also ends where it can once it holds this many elements (markdown_pieces.h):
// a few megabytes of the parser's tree.
inline constexpr size_t kMarkdownPieceElements = 16 * 1024;
// The most elements that one piece of a text of `bytes` bytes may hold. The parser's
// tree of a piece takes about kMarkdownElementBytes an element: at most about 19 bytes a
// byte of the text and 15 MB, which with the glyphs and lines of the layout (freed from
// the tree as they are made) stays under 64 bytes a byte and a few megabytes. A text
// with a larger piece (a block that cannot be parsed in parts: one list, table, quote or
// paragraph of that many) is refused.
inline constexpr size_t kMarkdownBlockElements = 64 * 1024;
inline constexpr size_t kMarkdownBytesPerElement = 12;
constexpr size_t MostMarkdownPieceElements(size_t bytes) {
  return kMarkdownBlockElements + bytes / kMarkdownBytesPerElement;
}
MarkdownLayout LayOutMarkdown(std::string_view source, const std::string& file_name, bool translit,
                              size_t least_piece = kLeastMarkdownPiece);

}  // namespace selfdoc::pack

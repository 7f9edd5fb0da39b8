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
#include "packer/transliteration.h"

namespace selfdoc::pack {

// A place in the Markdown text: line, and column in characters, both from 1.
struct MarkdownPos {
  uint32_t line = 1;
  uint32_t column = 1;
};

// One piece of a laid-out line: a glyph (one column), an attribute code (none), a menu
// target or a label (none).
struct LinePiece {
  enum class Kind { kGlyph, kCode, kTarget, kLabel } kind = Kind::kGlyph;
  char32_t ch = 0;   // kGlyph
  uint8_t code = 0;  // kCode
  std::string name;  // kTarget, kLabel
  MarkdownPos pos;
};
using LaidOutLine = std::vector<LinePiece>;

struct MarkdownHeading {
  int level;
  std::vector<LinePiece> text;  // its glyphs, without codes
  std::string label;            // given to its line
  size_t line;                  // index of its line in `lines`
};

struct MarkdownLayout {
  std::vector<LaidOutLine> lines;
  std::vector<MarkdownHeading> headings;  // in order; the one taken for the title left out
  // The first level-1 heading, as the title line's text, and where each of its
  // characters came from.
  std::optional<std::string> title;
  std::vector<MarkdownPos> title_pos;
  std::vector<Diagnostic> diagnostics;  // what the layout itself found
  size_t form_feeds = 0;
  Replacements transliterated;
};

// Lays out `source` (UTF-8; LF, CR LF or CR line ends; an optional byte order mark).
// With `wrap`, a code line too wide for the screen is cut; without, it stays whole and
// the format's check refuses it. With `translit`, characters without a glyph become
// their nearest form. Messages carry `file_name`.
MarkdownLayout LayOutMarkdown(std::string_view source, const std::string& file_name, bool wrap,
                              bool translit);

}  // namespace selfdoc::pack

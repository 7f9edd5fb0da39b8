#include "packer/markdown.h"

#include <algorithm>
#include <functional>

#include "document/document_block.h"
#include "packer/cp437.h"
#include "packer/page_text.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// Every contents page but the last fills this many lines: paging down shows the next
// one from its first line (a page down keeps the bottom line on screen as the new top).
constexpr size_t kContentsPageLines = 22;
constexpr size_t kContentsIndent = 3;  // a level deeper
constexpr size_t kContentsIndentMost = 24;

LinePiece GlyphAt(char32_t ch, MarkdownPos pos) {
  return LinePiece::Glyph(ch, pos);
}

LinePiece CodeAt(uint8_t code, MarkdownPos pos) {
  return LinePiece::Code(code, pos);
}

// Each character gets the same position, since the text was generated and has no place of its own
// in the Markdown.
void AddText(LaidOutLine& line, std::string_view utf8, MarkdownPos pos) {
  for (const DecodedChar& d : DecodeUtf8(utf8)) line.push_back(GlyphAt(d.bad ? U'?' : d.ch, pos));
}

LaidOutLine Emphasised(std::string_view utf8, MarkdownPos pos) {
  LaidOutLine line{CodeAt(kEmphasisOn, pos)};
  AddText(line, utf8, pos);
  line.push_back(CodeAt(kEmphasisOff, pos));
  return line;
}

// "  3. Heading text": the entry with key `key` that leads to the heading's line.
LaidOutLine ContentsEntry(const MarkdownHeading& h, int top_level, int key) {
  const MarkdownPos pos = h.text.empty() ? MarkdownPos{} : h.text[0].pos;
  const size_t indent =
      std::min(kContentsIndentMost, kContentsIndent * static_cast<size_t>(h.level - top_level));
  LaidOutLine line(indent, GlyphAt(U' ', pos));
  line.push_back(CodeAt(kEmphasisOn, pos));
  line.push_back(GlyphAt(static_cast<char32_t>(U'0' + key), pos));
  line.push_back(LinePiece::Target(h.label, pos));
  line.push_back(GlyphAt(U'.', pos));
  line.push_back(CodeAt(kEmphasisOff, pos));
  line.push_back(GlyphAt(U' ', pos));
  const size_t room = kLineColumns - indent - 3;
  if (h.text.size() <= room) {
    line.insert(line.end(), h.text.begin(), h.text.end());
  } else {
    line.insert(line.end(), h.text.begin(), h.text.begin() + static_cast<std::ptrdiff_t>(room - 3));
    AddText(line, "...", h.text[room - 3].pos);
  }
  return line;
}

// The contents menu: pages of at most 9 entries, so that the keys 1 to 9 of the page
// on screen lead to its headings; every page but the last one fills a screen page.
std::vector<LaidOutLine> Contents(const std::vector<const MarkdownHeading*>& headings) {
  std::vector<LaidOutLine> lines;
  if (headings.empty()) return lines;
  int top = headings[0]->level;
  for (const MarkdownHeading* h : headings) top = std::min(top, h->level);
  // Rounds up: 10 headings give (10 + 8) / 9 = 2 pages.
  const size_t pages = (headings.size() + kContentsPerPage - 1) / kContentsPerPage;
  for (size_t page = 0; page < pages; ++page) {
    const size_t page_start = lines.size();
    const size_t from = page * kContentsPerPage;
    const size_t to = std::min(headings.size(), from + kContentsPerPage);
    const MarkdownPos pos =
        headings[from]->text.empty() ? MarkdownPos{} : headings[from]->text[0].pos;
    lines.push_back(Emphasised(
        pages == 1 ? "Contents"
                   : "Contents (" + std::to_string(page + 1) + " of " + std::to_string(pages) + ")",
        pos));
    lines.emplace_back();
    for (size_t k = from; k < to; ++k) {
      lines.push_back(ContentsEntry(*headings[k], top, static_cast<int>(k - from + 1)));
    }
    lines.emplace_back();
    // A full page has a title, a blank line, 9 entries and another blank line, 12 lines in all, so
    // 10 empty ones are added to reach 22. The last page is not padded, and the text follows right
    // after it.
    if (page + 1 < pages) {
      while (lines.size() - page_start < kContentsPageLines) lines.emplace_back();
    }
  }
  return lines;
}

// A laid-out line as a line of source text with markup, and where each of its
// characters came from.
struct SourceLineOut {
  std::string text;
  std::vector<MarkdownPos> origins;  // one a character of `text`
};

// A code without a case of its own comes out as "{/ul}", so a new code needs a case here.
const char* CodeMarkup(uint8_t code) {
  switch (code) {
    case kEmphasisOn:
      return "{em}";
    case kEmphasisOff:
      return "{/em}";
    case kItalicOn:
      return "{it}";
    case kItalicOff:
      return "{/it}";
    case kUnderlineOn:
      return "{ul}";
    default:
      return "{/ul}";
  }
}

// `line` as source text; a link's menu entry only where the line it leads to is among
// the lines converted with it (`reaches`).
SourceLineOut Serialize(const LaidOutLine& line, const std::function<bool(uint32_t)>& reaches) {
  SourceLineOut out;
  auto add = [&](std::string_view ascii, MarkdownPos pos) {
    out.text += ascii;
    out.origins.insert(out.origins.end(), ascii.size(), pos);
  };
  for (const LinePiece& p : line) {
    switch (p.kind) {
      case LinePiece::Kind::kGlyph:
        for (uint16_t k = 0; k < p.repeat; ++k) {
          if (p.ch == U'\\' || p.ch == U'{' || p.ch == U'}' || p.ch == U'*' || p.ch == U'_' ||
              p.ch == U'~') {
            add("\\", p.pos);
          }
          AppendUtf8(out.text, p.ch);
          out.origins.push_back(p.pos);
        }
        break;
      case LinePiece::Kind::kCode:
        add(CodeMarkup(p.code), p.pos);
        break;
      case LinePiece::Kind::kTarget:
        if (p.code == 0) {
          add("{>" + LabelName(p.label) + "}", p.pos);
        } else if (reaches(p.label)) {
          add(std::string(1, static_cast<char>(p.code)) + "{>" + LabelName(p.label) + "}.", p.pos);
        }
        break;
      case LinePiece::Kind::kLabel:
        add("{#" + LabelName(p.label) + "}", p.pos);
        break;
    }
  }
  return out;
}

// Testing for emptiness is enough, because the layout already clears a line that holds nothing but
// blanks.
bool IsBlankLine(const LaidOutLine& line) {
  return line.empty();
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::optional<std::string> MarkdownTitle(const MarkdownLayout& layout,
                                         const MarkdownOptions& options,
                                         const std::string& file_name) {
  if (options.title) return options.title;
  if (layout.title) return layout.title;
  if (file_name == "-") return std::nullopt;
  const size_t slash = file_name.rfind('/');
  return slash == std::string::npos ? file_name : file_name.substr(slash + 1);
}

Diagnostics MarkdownTitleWarnings(const MarkdownLayout& layout, const MarkdownOptions& options,
                                  const std::string& file_name) {
  if (options.title) return {};
  if (layout.title && layout.title_heading_level > 1 && !layout.title_pos.empty()) {
    return {{file_name, layout.title_pos[0].line, layout.title_pos[0].column, Severity::kWarning,
             "the text has no level-1 heading: its first heading is taken for the title; "
             "give --title to choose one"}};
  }
  if (layout.title || file_name == "-") return {};
  return {{file_name, 1, 1, Severity::kWarning,
           "the text has no heading to take its title from: the title is its file name, " +
               *MarkdownTitle(layout, options, file_name) + "; give --title to choose one"}};
}

bool ByMarkdownPlace(const Diagnostic& a, const Diagnostic& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

namespace {

// The laid-out lines `before` (a contents menu of headings among the others), the
// layout's lines [first, end) and `after`, converted as a source text; the messages moved
// to the places in the Markdown text they are about. `order` is how they will be shown;
// a piece of a larger text (`piece`) leaves the rules of the size to the whole.
ConvertedText ConvertLines(const std::vector<LaidOutLine>& before, const MarkdownLayout& layout,
                           size_t first, size_t end, const std::vector<LaidOutLine>& after,
                           const std::optional<std::string>& title, const std::string& file_name,
                           const MarkdownOptions& options, MessageOrder order, bool piece) {
  const auto reaches = [&](uint32_t label) {
    const size_t line = layout.label_lines[label - 1];
    return line >= first && line < end;
  };
  std::string source;
  std::vector<std::vector<MarkdownPos>> origins;
  MarkdownPos last{};
  std::vector<MarkdownPos> fallback;  // for a message at an empty line: the last place before
  auto add = [&](const LaidOutLine& line) {
    SourceLineOut out = Serialize(line, reaches);
    source += out.text;
    source += '\n';
    if (!out.origins.empty()) last = out.origins.back();
    fallback.push_back(out.origins.empty() ? last : out.origins.back());
    origins.push_back(std::move(out.origins));
  };
  for (const LaidOutLine& line : before) add(line);
  for (size_t k = first; k < end; ++k) add(layout.lines[k]);
  for (const LaidOutLine& line : after) add(line);

  const bool title_from_heading = !options.title && layout.title && !layout.title_pos.empty();
  // The place in the Markdown text of a message about the source text; none where it
  // stays at its own.
  const auto moved = [&](const Diagnostic& d) -> std::optional<MarkdownPos> {
    if (d.file == kTitleFileName) {
      if (!title_from_heading) return std::nullopt;
      return layout.title_pos[std::min<size_t>(d.column - 1, layout.title_pos.size() - 1)];
    }
    if (d.line == 0 || d.line > origins.size()) return std::nullopt;
    const std::vector<MarkdownPos>& line = origins[d.line - 1];
    return line.empty() ? fallback[d.line - 1]
                        : line[std::min<size_t>(d.column - 1, line.size() - 1)];
  };

  SourceOptions source_options;
  source_options.title = title;
  source_options.output = options.output;
  source_options.translit = options.translit;
  source_options.size_rules = !piece;
  if (order == MessageOrder::kByPlace) {
    // Sorted by place, a contents entry's message stands beside the same one of its
    // heading, which is the one kept of the two.
    source_options.echo_lines = before.size();
    source_options.title_echoes = title_from_heading && layout.title_in_body;
    source_options.shown_at = [&](const Diagnostic& d) {
      const std::optional<MarkdownPos> pos = moved(d);
      return static_cast<uint64_t>(pos ? pos->line : d.line) << 32 | (pos ? pos->column : d.column);
    };
  }
  ConvertedText converted = ConvertSource(source, file_name, source_options);
  converted.diagnostics.ShownAt({});  // the places are the Markdown text's from here on
  for (Diagnostic& d : converted.diagnostics) {
    const std::optional<MarkdownPos> pos = moved(d);
    if (!pos) continue;
    if (d.file == kTitleFileName) d.file = file_name;
    d.line = pos->line;
    d.column = pos->column;
  }
  return converted;
}

// Lines a chunk of a document too large for a reader holds, converted at a time: what is
// held at once stays in proportion to a reader's size, not the text's.
constexpr size_t kChunkBytes = kDocCapacity;
constexpr size_t kChunkLines = 2048;

// A layout far larger than a reader: converted a chunk at a time for its messages, the
// size messages given once for the whole. Only the size of the text is kept, which could
// be many times the Markdown's. The contents menu is left out (it would not fit either),
// but its lines are counted.
ConvertedText ConvertOversize(const MarkdownLayout& layout, const std::optional<std::string>& title,
                              const std::string& file_name, const MarkdownOptions& options) {
  ConvertedText whole;
  size_t contents_lines = 0;
  if (!layout.headings.empty()) {
    const size_t pages = (layout.headings.size() + kContentsPerPage - 1) / kContentsPerPage;
    contents_lines = (pages - 1) * kContentsPageLines + 3 +
                     (layout.headings.size() - (pages - 1) * kContentsPerPage);
  }
  // The shape of the whole text, as the format's rules would find it in one piece: the
  // starts of its body lines up to the byte past a reader's capacity, and the start of
  // the line past the most it holds.
  size_t size = 0;
  bool in_title = false;
  size_t starts = 0;              // body lines started so far
  size_t starts_to_capacity = 0;  // of them, those starting at or before kDocCapacity
  size_t extra_line_start = 0;
  uint8_t last = 0;
  const auto line_starts_at = [&](size_t offset) {
    if (starts == kMaxBodyLines) extra_line_start = offset;
    if (offset <= kDocCapacity) ++starts_to_capacity;
    ++starts;
  };
  for (size_t first = 0; first < layout.lines.size();) {
    size_t end = first, bytes = 0;
    while (end < layout.lines.size() && end - first < kChunkLines &&
           (end == first || bytes + LeastBytes(layout.lines[end]) <= kChunkBytes)) {
      bytes += LeastBytes(layout.lines[end]);
      ++end;
    }
    ConvertedText chunk =
        ConvertLines({}, layout, first, end, {}, first == 0 ? title : std::nullopt, file_name,
                     options, MessageOrder::kByPlace, true);
    whole.diagnostics.Append(chunk.diagnostics);
    for (uint8_t b : chunk.text) {
      if (size == 0) {
        in_title = IsTitleFlag(b);
        if (!in_title) line_starts_at(0);
      }
      ++size;
      if (b == kCarriageReturn) {
        in_title = false;
        line_starts_at(size);
      }
      last = b;
    }
    whole.body_lines += chunk.body_lines;
    whole.transliterated += chunk.transliterated;
    first = end;
  }
  // A title without its CR leaves the body empty; a last line without one still counts.
  if (size > 0 && (in_title || last != kCarriageReturn)) line_starts_at(size);
  const size_t lines = starts == 0 ? 0 : starts - 1;
  whole.unkept_size = size;
  // The size messages, at the Markdown line of the body line they name.
  std::vector<std::pair<size_t, std::string>> size_messages;  // body line, message
  if (std::optional<Finding> f = CapacityFinding(size)) {
    size_messages.emplace_back(std::max<size_t>(starts_to_capacity, 1) - 1, f->message);
  }
  if (std::optional<Finding> f = LineCountFinding(lines, extra_line_start)) {
    size_messages.emplace_back(kMaxBodyLines, f->message);
  }
  for (const auto& [body_line, message] : size_messages) {
    MarkdownPos pos{};
    for (size_t k = std::min(body_line, layout.lines.size()); k-- > 0;) {
      if (!layout.lines[k].empty()) {
        pos = layout.lines[k].front().pos;
        break;
      }
    }
    whole.diagnostics.push_back({file_name, pos.line, pos.column, Severity::kError, message});
  }
  whole.body_lines += contents_lines;
  return whole;
}

}  // namespace

ConvertedText ConvertMarkdownPart(const MarkdownLayout& layout, size_t first, size_t end,
                                  const std::optional<std::string>& title,
                                  const std::vector<std::string>& closing,
                                  const std::string& file_name, const MarkdownOptions& options,
                                  MessageOrder order) {
  while (first < end && IsBlankLine(layout.lines[first])) ++first;
  while (end > first && IsBlankLine(layout.lines[end - 1])) --end;
  std::vector<const MarkdownHeading*> headings;
  auto h = std::lower_bound(layout.headings.begin(), layout.headings.end(), first,
                            [](const MarkdownHeading& a, size_t line) { return a.line < line; });
  for (; h != layout.headings.end() && h->line < end; ++h) headings.push_back(&*h);
  std::vector<LaidOutLine> closing_lines;
  if (!closing.empty()) {
    const MarkdownPos pos = end > first && !layout.lines[end - 1].empty()
                                ? layout.lines[end - 1].back().pos
                                : MarkdownPos{};
    closing_lines.emplace_back();
    for (const std::string& text : closing) {
      LaidOutLine line;
      AddText(line, text, pos);
      closing_lines.push_back(std::move(line));
    }
  }
  ConvertedText converted = ConvertLines(Contents(headings), layout, first, end, closing_lines,
                                         title, file_name, options, order, false);
  if (options.output != TitleOutput::kNone && !title) {
    Diagnostics first;
    first.push_back({file_name, 1, 1, Severity::kError,
                     "--output needs a title line, which holds the flag, and the text has no "
                     "heading to take it from: give --title"});
    converted.diagnostics.Prepend(first);
  }
  return converted;
}

ConvertedText ConvertMarkdown(std::string_view source, const std::string& file_name,
                              const MarkdownOptions& options) {
  const MarkdownLayout layout = LayOutMarkdown(source, file_name, options.translit);
  if (layout.lines.empty() && HasErrors(layout.diagnostics)) {
    ConvertedText refused;  // nothing laid out to convert: the layout's messages say why
    refused.diagnostics = layout.diagnostics;
    return refused;
  }
  size_t least = 0;
  for (const LaidOutLine& line : layout.lines) least += LeastBytes(line);
  ConvertedText converted =
      least > 2 * kDocCapacity || layout.lines.size() > 2 * kMaxBodyLines
          ? ConvertOversize(layout, MarkdownTitle(layout, options, file_name), file_name, options)
          : ConvertMarkdownPart(layout, 0, layout.lines.size(),
                                MarkdownTitle(layout, options, file_name), {}, file_name, options,
                                MessageOrder::kByPlace);
  converted.form_feeds = layout.form_feeds;
  if (layout.lang && IsLanguageTag(*layout.lang)) {
    converted.lang = layout.lang;
  } else if (layout.lang) {
    converted.diagnostics.push_back({file_name, layout.lang_line, 1, Severity::kWarning,
                                     "the front matter's lang, '" + *layout.lang +
                                         "', is no language tag (such as en, de or pt-BR): "
                                         "left out"});
  }
  converted.diagnostics.Append(MarkdownTitleWarnings(layout, options, file_name));
  converted.transliterated += layout.transliterated;
  converted.diagnostics.Prepend(layout.diagnostics);
  converted.diagnostics.StableSort(ByMarkdownPlace);
  return converted;
}

bool HasMarkdownName(const std::string& file_name) {
  std::string lower = file_name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return EndsWith(lower, ".md") || EndsWith(lower, ".markdown");
}

// The name decides first; the text is searched only when the name says nothing, and the search
// stops at the first line that matches.
std::optional<std::string> MarkdownNote(std::string_view source, const std::string& file_name) {
  std::string why;
  if (HasMarkdownName(file_name)) {
    why = "its name ends in " + file_name.substr(file_name.rfind('.'));
  } else {
    size_t number = 0;
    size_t start = 0;
    while (start < source.size() && why.empty()) {
      size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      std::string_view line = source.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number;
      start = end + 1;
      // A line made of hashes alone, or an empty one, gives npos here and fails the limit of 6.
      // Otherwise the index equals the number of hashes, and a blank with some text behind it is
      // required: "## Use" counts, "#define" does not.
      const size_t hashes = line.find_first_not_of('#');
      const bool heading = hashes >= 1 && hashes <= 6 && hashes < line.size() &&
                           line[hashes] == ' ' && line.find_first_not_of(' ', hashes) != line.npos;
      const size_t strong = line.find("**");
      // Searching for the closing pair from strong + 3 requires at least one character between the
      // pairs, so "****" is not taken for bold text.
      const bool bold = strong != line.npos && strong + 2 < line.size() &&
                        line[strong + 2] != ' ' && line.find("**", strong + 3) != line.npos;
      const bool fence = line.rfind("```", 0) == 0;
      if (heading || bold || fence) {
        std::string shown(line.substr(0, 40));
        if (line.size() > 40) shown += "...";
        why = "line " + std::to_string(number) + " reads \"" + shown + "\"";
      }
    }
  }
  if (why.empty()) return std::nullopt;
  return file_name + " looks like Markdown (" + why +
         "), which this packing does not read as such; give --markdown to pack it as "
         "Markdown (with a contents menu), or --plain for text without markup";
}

}  // namespace selfdoc::pack

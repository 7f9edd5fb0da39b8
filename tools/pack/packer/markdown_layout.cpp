#include "packer/markdown_layout.h"

// The CommonMark parser of GitHub's flavour: it keeps the source position of every
// block and inline, which the messages need (an error names its line, raw HTML the lines
// it was left out of), and its table extension reads the pipe tables that READMEs use.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "document/document_block.h"
#include "packer/cp437.h"
#include "packer/text_rules.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {
namespace {

// Attributes of laid-out text, as bits: each stands for one pair of the format's codes.
constexpr uint8_t kStrong = 1;    // strong emphasis: the emphasis codes (bold on paper)
constexpr uint8_t kEmphasis = 2;  // emphasis: the italic codes

// Indents and marks of the blocks.
constexpr size_t kCodeIndent = 4;
constexpr char32_t kQuoteBar = U'\u2502';    // │
constexpr char32_t kColumnBar = U'\u2502';   // │ between table columns
constexpr char32_t kRule = U'\u2500';        // ─
constexpr char32_t kRuleCross = U'\u253C';   // ┼
constexpr char32_t kDoubleRule = U'\u2550';  // ═ under a level-1 heading
constexpr size_t kHtmlLinesNamed = 10;       // line ranges a warning names at most

// One character of laid-out text, before the line it lands on is known.
struct Glyph {
  char32_t ch = U' ';
  MarkdownPos pos;
  uint8_t style = 0;
  bool breakable = false;  // a blank between words: a line may end here
  bool verbatim = false;   // code: cut only when asked to
  bool hard_break = false;
};
using Glyphs = std::vector<Glyph>;

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

std::string TypeOf(cmark_node* node) {
  const char* name = cmark_node_get_type_string(node);
  return name == nullptr ? "" : name;
}

// The text as the parser gets it: no byte order mark, LF line ends, no form feeds,
// every byte that is not UTF-8 reported and replaced; and where each line starts in it.
class PreparedText {
 public:
  PreparedText(std::string_view source, const std::string& file, std::vector<Diagnostic>& out,
               size_t& form_feeds) {
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    for (size_t i = 0; i < source.size(); ++i) {
      const char c = source[i];
      if (c == '\r') {
        if (i + 1 < source.size() && source[i + 1] == '\n') continue;
        text_ += '\n';
      } else if (c == '\f') {
        ++form_feeds;  // a page break of a text file: see the plain text's rule
      } else {
        text_ += c;
      }
    }
    line_starts_.push_back(0);
    for (size_t i = 0; i < text_.size(); ++i) {
      if (text_[i] == '\n') line_starts_.push_back(i + 1);
    }
    ReplaceBadBytes(file, out);
  }

  const std::string& text() const { return text_; }

  // The character column of the byte column `byte_column` (both from 1) of `line`.
  uint32_t CharColumn(uint32_t line, uint32_t byte_column) const {
    if (line == 0 || line > line_starts_.size() || byte_column == 0) return 1;
    const size_t start = line_starts_[line - 1];
    const size_t end = std::min(text_.size(), start + byte_column - 1);
    uint32_t column = 1;
    for (size_t i = start; i < end; ++i) {
      if ((static_cast<uint8_t>(text_[i]) & 0xC0) != 0x80) ++column;
    }
    return column;
  }

 private:
  void ReplaceBadBytes(const std::string& file, std::vector<Diagnostic>& out) {
    static const char kHex[] = "0123456789ABCDEF";
    uint32_t line = 1;
    size_t i = 0;
    while (i < text_.size()) {
      const std::vector<DecodedChar> one =
          DecodeUtf8(std::string_view(text_).substr(i, std::min<size_t>(4, text_.size() - i)));
      if (one.empty()) break;
      if (one[0].bad) {
        const uint8_t b = static_cast<uint8_t>(text_[i]);
        out.push_back({file, line,
                       CharColumn(line, static_cast<uint32_t>(i - line_starts_[line - 1] + 1)),
                       Severity::kError,
                       std::string("not valid UTF-8 (byte 0x") + kHex[b >> 4] + kHex[b & 15] +
                           "): the source text must be UTF-8"});
        text_[i] = '?';
        ++i;
        continue;
      }
      size_t length = 1;
      const uint8_t lead = static_cast<uint8_t>(text_[i]);
      if (lead >= 0xF0) {
        length = 4;
      } else if (lead >= 0xE0) {
        length = 3;
      } else if (lead >= 0xC0) {
        length = 2;
      }
      if (text_[i] == '\n') ++line;
      i += length;
    }
  }

  std::string text_;
  std::vector<size_t> line_starts_;
};

// Lays the parsed blocks out line by line.
class Layout {
 public:
  Layout(const PreparedText& text, bool wrap, bool translit, MarkdownLayout& out)
      : text_(text), wrap_(wrap), translit_(translit), out_(out) {}

  void Document(cmark_node* doc) {
    for (cmark_node* n = cmark_node_first_child(doc); n != nullptr; n = cmark_node_next(n)) {
      Block(n, {}, false);
    }
    while (!out_.lines.empty() && out_.lines.back().empty()) out_.lines.pop_back();
  }

  // Raw HTML, as ranges of lines.
  const std::vector<std::pair<uint32_t, uint32_t>>& html() const { return html_; }

 private:
  // The characters of `utf8`; with --translit, those without a glyph replaced here
  // already, so that lines are wrapped at their real width.
  // `line` is the Markdown line that `utf8` starts on.
  std::vector<char32_t> CharsOf(std::string_view utf8, uint32_t line) {
    std::vector<char32_t> chars;
    std::u32string run;
    auto flush = [&] {
      if (!translit_) {
        chars.insert(chars.end(), run.begin(), run.end());
      } else {
        for (const ReplacedChar& r :
             transliterator_.Replace(run, false, line, out_.transliterated)) {
          chars.push_back(r.ch);
        }
      }
      run.clear();
    };
    for (const DecodedChar& d : DecodeUtf8(utf8)) {
      const char32_t ch = d.bad ? U'?' : d.ch;
      run += ch;
      if (ch == U'\n') {
        flush();
        ++line;
      }
    }
    flush();
    return chars;
  }

  MarkdownPos PosOf(cmark_node* node) const {
    for (; node != nullptr; node = cmark_node_parent(node)) {
      const int line = cmark_node_get_start_line(node);
      if (line > 0) {
        const uint32_t l = static_cast<uint32_t>(line);
        return {l, text_.CharColumn(l, static_cast<uint32_t>(cmark_node_get_start_column(node)))};
      }
    }
    return {};
  }

  void NoteHtml(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    std::string_view html = literal == nullptr ? "" : literal;
    while (!html.empty() && (html[0] == ' ' || html[0] == '\n')) html.remove_prefix(1);
    if (html.substr(0, 4) == "<!--") return;  // a comment, meant to be unseen
    const int start = cmark_node_get_start_line(node);
    const int end = std::max(start, cmark_node_get_end_line(node));
    if (start > 0) html_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
  }

  // ---- Inlines ----

  void Inlines(cmark_node* parent, uint8_t style, Glyphs& out) {
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
      Inline(n, style, out);
    }
  }

  void Text(std::string_view literal, MarkdownPos pos, uint8_t style, bool verbatim, Glyphs& out) {
    for (char32_t ch : CharsOf(literal, pos.line)) {
      Glyph g;
      g.pos = pos;
      g.style = style;
      g.verbatim = verbatim;
      if (ch == U'\t' || ch == U'\n') ch = U' ';
      g.ch = ch;
      g.breakable = ch == U' ' && !verbatim;
      out.push_back(g);
      ++pos.column;
    }
  }

  void Inline(cmark_node* node, uint8_t style, Glyphs& out) {
    const MarkdownPos pos = PosOf(node);
    const char* literal = cmark_node_get_literal(node);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_TEXT:
        Text(literal == nullptr ? "" : literal, pos, style, false, out);
        return;
      case CMARK_NODE_CODE:
        // The literal starts after the opening backtick.
        Text(literal == nullptr ? "" : literal, {pos.line, pos.column + 1}, style, true, out);
        return;
      case CMARK_NODE_SOFTBREAK: {
        Glyph g;
        g.pos = out.empty() ? pos : out.back().pos;
        g.style = style;
        g.breakable = true;
        out.push_back(g);
        return;
      }
      case CMARK_NODE_LINEBREAK: {
        Glyph g;
        g.pos = out.empty() ? pos : out.back().pos;
        g.hard_break = true;
        out.push_back(g);
        return;
      }
      case CMARK_NODE_HTML_INLINE:
        NoteHtml(node);
        return;
      case CMARK_NODE_EMPH:
        Inlines(node, style | kEmphasis, out);
        return;
      case CMARK_NODE_STRONG:
        Inlines(node, style | kStrong, out);
        return;
      case CMARK_NODE_LINK:
        Link(node, pos, style, out);
        return;
      default:  // an image shows its alt text, which its children are
        Inlines(node, style, out);
        return;
    }
  }

  // A link's text followed by its address in angle brackets; an address that says no
  // more than the text, or that points inside the document, is left out.
  void Link(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out) {
    const size_t first = out.size();
    Inlines(node, style, out);
    const char* url_text = cmark_node_get_url(node);
    const std::string url = url_text == nullptr ? "" : url_text;
    std::string shown;
    for (size_t i = first; i < out.size(); ++i) AppendUtf8(shown, out[i].ch);
    if (url.empty() || url[0] == '#' || url == shown || url == "mailto:" + shown) return;
    const MarkdownPos at = out.size() > first ? out.back().pos : pos;
    const size_t address = out.size();
    Text(" <" + url + ">", at, style, false, out);
    // One word, however many blanks the address holds, all of it where the link ends.
    for (size_t i = address; i < out.size(); ++i) {
      out[i].pos = at;
      out[i].breakable = i == address;
    }
  }

  // ---- Lines ----

  // The blanks that stand in front of a line.
  static Glyphs Blanks(size_t count, MarkdownPos pos) {
    Glyph g;
    g.pos = pos;
    return Glyphs(count, g);
  }

  // Cuts `glyphs` into lines of at most `width` columns at blanks. A word longer than a
  // line is cut, code only with --wrap; a hard break ends a line.
  std::vector<Glyphs> Wrap(const Glyphs& glyphs, size_t width) const {
    width = std::max<size_t>(width, 1);
    std::vector<Glyphs> lines;
    Glyphs current;
    Glyphs blanks;  // between the last word and the next
    size_t i = 0;
    while (i < glyphs.size()) {
      const Glyph& g = glyphs[i];
      if (g.hard_break) {
        lines.push_back(std::move(current));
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
      bool verbatim = false;
      while (end < glyphs.size() && !glyphs[end].breakable && !glyphs[end].hard_break) {
        verbatim = verbatim || glyphs[end].verbatim;
        ++end;
      }
      Glyphs word(glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                  glyphs.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
      if (!current.empty() && current.size() + blanks.size() + word.size() <= width) {
        current.insert(current.end(), blanks.begin(), blanks.end());
        current.insert(current.end(), word.begin(), word.end());
        blanks.clear();
        continue;
      }
      if (!current.empty()) lines.push_back(std::move(current));
      current.clear();
      blanks.clear();
      if (word.size() > width && (!verbatim || wrap_)) {
        size_t k = 0;
        for (; word.size() - k > width; k += width) {
          lines.emplace_back(word.begin() + static_cast<std::ptrdiff_t>(k),
                             word.begin() + static_cast<std::ptrdiff_t>(k + width));
        }
        word.erase(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(k));
      }
      current = std::move(word);
    }
    if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
    return lines;
  }

  static void Transition(uint8_t from, uint8_t to, MarkdownPos pos, LaidOutLine& line) {
    auto code = [&](uint8_t c) {
      LinePiece p;
      p.kind = LinePiece::Kind::kCode;
      p.code = c;
      p.pos = pos;
      line.push_back(p);
    };
    // On screen any off code ends every highlight, so one that ends turns all off and
    // the rest on again.
    if ((from & ~to) != 0) {
      if ((from & kStrong) != 0) code(kEmphasisOff);
      if ((from & kEmphasis) != 0) code(kItalicOff);
      from = 0;
    }
    if ((to & ~from & kStrong) != 0) code(kEmphasisOn);
    if ((to & ~from & kEmphasis) != 0) code(kItalicOn);
  }

  // Adds one line: `prefix` (or the list marker waiting for its line), then the glyphs
  // with their attributes, closed at the end of the line.
  void Emit(const Glyphs& prefix, const Glyphs& glyphs, const std::string& label = "") {
    LaidOutLine line;
    const Glyphs& front = marker_ ? *marker_ : prefix;
    if (!label.empty()) {
      LinePiece p;
      p.kind = LinePiece::Kind::kLabel;
      p.name = label;
      p.pos = glyphs.empty() ? MarkdownPos{} : glyphs[0].pos;
      line.push_back(p);
    }
    for (const Glyph& g : front) line.push_back({LinePiece::Kind::kGlyph, g.ch, 0, {}, g.pos});
    marker_.reset();
    uint8_t style = 0;
    for (const Glyph& g : glyphs) {
      if (g.style != style) Transition(style, g.style, g.pos, line);
      style = g.style;
      line.push_back({LinePiece::Kind::kGlyph, g.ch, 0, {}, g.pos});
    }
    if (style != 0) Transition(style, 0, glyphs.back().pos, line);
    // A line of blanks alone is an empty line.
    const bool blank = std::all_of(line.begin(), line.end(), [](const LinePiece& p) {
      return p.kind == LinePiece::Kind::kGlyph && p.ch == U' ';
    });
    if (blank) line.clear();
    out_.lines.push_back(std::move(line));
  }

  // The empty line between two blocks; none in a tight list or at the top.
  void Gap(bool tight) {
    if (tight || marker_ || out_.lines.empty() || out_.lines.back().empty()) return;
    out_.lines.emplace_back();
  }

  void EmitWrapped(const Glyphs& prefix, const Glyphs& hanging, const Glyphs& glyphs,
                   const std::string& label = "") {
    const std::vector<Glyphs> lines = Wrap(glyphs, std::min(Room(prefix), Room(hanging)));
    for (size_t k = 0; k < lines.size(); ++k) {
      Emit(k == 0 ? prefix : hanging, lines[k], k == 0 ? label : "");
    }
  }

  static size_t Room(const Glyphs& prefix) {
    return prefix.size() >= kLineColumns ? 1 : kLineColumns - prefix.size();
  }

  // ---- Blocks ----

  void Children(cmark_node* node, const Glyphs& prefix, bool tight) {
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      Block(n, prefix, tight);
    }
  }

  void Block(cmark_node* node, const Glyphs& prefix, bool tight) {
    const std::string type = TypeOf(node);
    switch (cmark_node_get_type(node)) {
      case CMARK_NODE_PARAGRAPH: {
        Gap(tight);
        Glyphs glyphs;
        Inlines(node, 0, glyphs);
        EmitWrapped(prefix, prefix, glyphs);
        return;
      }
      case CMARK_NODE_HEADING:
        Gap(tight);
        Heading(node, prefix);
        return;
      case CMARK_NODE_CODE_BLOCK:
        Gap(tight);
        CodeBlock(node, prefix);
        return;
      case CMARK_NODE_HTML_BLOCK:
        NoteHtml(node);
        return;
      case CMARK_NODE_THEMATIC_BREAK: {
        Gap(tight);
        Glyph g;
        g.ch = kRule;
        g.pos = PosOf(node);
        Emit(prefix, Glyphs(Room(prefix), g));
        return;
      }
      case CMARK_NODE_BLOCK_QUOTE: {
        Gap(tight);
        Glyphs inner = prefix;
        const Glyphs bar = Blanks(2, PosOf(node));
        inner.insert(inner.end(), bar.begin(), bar.end());
        Glyph g;
        g.ch = kQuoteBar;
        g.pos = PosOf(node);
        inner.push_back(g);
        g.ch = U' ';
        inner.push_back(g);
        Children(node, inner, false);
        return;
      }
      case CMARK_NODE_LIST:
        Gap(tight);
        List(node, prefix);
        return;
      default:
        break;
    }
    if (type == "table") {
      Gap(tight);
      Table(node, prefix);
      return;
    }
    Children(node, prefix, tight);
  }

  void Heading(cmark_node* node, const Glyphs& prefix) {
    const int level = cmark_node_get_heading_level(node);
    Glyphs glyphs;
    Inlines(node, 0, glyphs);
    const bool is_title = level == 1 && !out_.title;
    if (is_title) {
      std::string title;
      for (const Glyph& g : glyphs) {
        AppendUtf8(title, g.hard_break ? U' ' : g.ch);
        out_.title_pos.push_back(g.pos);
      }
      out_.title = title;
    }
    std::string label;
    if (!is_title) {
      label = "h" + std::to_string(out_.headings.size() + 1);
      MarkdownHeading heading{level, {}, label, out_.lines.size()};
      for (const Glyph& g : glyphs) {
        heading.text.push_back({LinePiece::Kind::kGlyph, g.hard_break ? U' ' : g.ch, 0, {}, g.pos});
      }
      out_.headings.push_back(std::move(heading));
    }
    for (Glyph& g : glyphs) g.style |= kStrong;
    const std::vector<Glyphs> lines = Wrap(glyphs, Room(prefix));
    size_t widest = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      Emit(prefix, lines[k], k == 0 ? label : "");
      widest = std::max(widest, lines[k].size());
    }
    if (level <= 2 && widest > 0) {
      Glyph g;
      g.ch = level == 1 ? kDoubleRule : kRule;
      g.pos = PosOf(node);
      Emit(prefix, Glyphs(widest, g));
    }
  }

  void CodeBlock(cmark_node* node, const Glyphs& prefix) {
    const char* literal = cmark_node_get_literal(node);
    int fence_length = 0, fence_offset = 0;
    char fence_char = 0;
    const bool fenced = cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char) != 0;
    const MarkdownPos start = PosOf(node);
    // The lines with their tabs expanded to the usual stops of 8.
    std::vector<Glyphs> lines;
    Glyphs line;
    MarkdownPos pos{start.line + (fenced ? 1 : 0), start.column};
    for (char32_t ch : CharsOf(literal == nullptr ? "" : literal, pos.line)) {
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

    size_t longest = 0;
    for (const Glyphs& l : lines) longest = std::max(longest, l.size());
    const size_t room = Room(prefix);
    // Indented as far as the longest line allows, up to the usual 4.
    const size_t indent = longest >= room ? 0 : std::min(kCodeIndent, room - longest);
    Glyphs front = prefix;
    const Glyphs blanks = Blanks(indent, start);
    front.insert(front.end(), blanks.begin(), blanks.end());
    for (const Glyphs& l : lines) {
      if (!wrap_ || l.size() <= room) {
        Emit(front, l);
        continue;
      }
      for (size_t k = 0; k < l.size(); k += room) {
        Emit(front, Glyphs(l.begin() + static_cast<std::ptrdiff_t>(k),
                           l.begin() + static_cast<std::ptrdiff_t>(std::min(l.size(), k + room))));
      }
    }
  }

  void List(cmark_node* node, const Glyphs& prefix) {
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(node) != 0;
    const int start = cmark_node_get_list_start(node);
    const char delim = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.';
    size_t items = 0;
    for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
      ++items;
    }
    const size_t digits = std::to_string(start + static_cast<int>(items) - 1).size();
    int number = start;
    bool first = true;
    for (cmark_node* item = cmark_node_first_child(node); item != nullptr;
         item = cmark_node_next(item), ++number) {
      if (!first) Gap(tight);
      first = false;
      const MarkdownPos pos = PosOf(item);
      std::string mark = "- ";
      if (ordered) {
        mark = std::to_string(number) + delim + " ";
        mark.insert(0, digits + 2 - mark.size(), ' ');
      }
      Glyphs marker = prefix;
      for (char c : mark) {
        Glyph g;
        g.ch = static_cast<char32_t>(c);
        g.pos = pos;
        marker.push_back(g);
      }
      Glyphs inner = prefix;
      const Glyphs hang = Blanks(mark.size(), pos);
      inner.insert(inner.end(), hang.begin(), hang.end());
      marker_ = marker;
      Children(item, inner, tight);
      if (marker_) Emit(prefix, {});  // an empty item: its marker alone
    }
  }

  void Table(cmark_node* table, const Glyphs& prefix) {
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
    const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
    std::vector<std::vector<Glyphs>> rows;
    std::vector<MarkdownPos> row_pos;
    std::vector<size_t> widths(columns, 0);
    for (cmark_node* row = cmark_node_first_child(table); row != nullptr;
         row = cmark_node_next(row)) {
      const uint8_t style = cmark_gfm_extensions_get_table_row_is_header(row) ? kStrong : 0;
      std::vector<Glyphs> cells;
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
           cell = cmark_node_next(cell)) {
        Glyphs glyphs;
        Inlines(cell, style, glyphs);
        for (Glyph& g : glyphs) g.hard_break = false;
        if (cells.size() < widths.size()) {
          widths[cells.size()] = std::max(widths[cells.size()], glyphs.size());
        }
        cells.push_back(std::move(glyphs));
      }
      cells.resize(columns);
      rows.push_back(std::move(cells));
      row_pos.push_back(PosOf(row));
    }
    size_t total = columns == 0 ? 0 : 3 * (columns - 1u);
    for (size_t w : widths) total += w;
    const bool aligned = total <= Room(prefix);
    for (size_t r = 0; r < rows.size(); ++r) {
      Glyphs line;
      for (size_t c = 0; c < columns; ++c) {
        const Glyphs& cell = rows[r][c];
        const MarkdownPos pos = cell.empty() ? row_pos[r] : cell[0].pos;
        if (c > 0) {
          Glyph bar;
          bar.pos = pos;
          bar.breakable = !aligned;
          line.push_back(bar);
          bar.ch = kColumnBar;
          bar.breakable = false;
          line.push_back(bar);
          bar.ch = U' ';
          bar.breakable = !aligned;
          line.push_back(bar);
        }
        if (!aligned) {
          line.insert(line.end(), cell.begin(), cell.end());
          continue;
        }
        const size_t pad = widths[c] - cell.size();
        const char a = align == nullptr ? 0 : static_cast<char>(align[c]);
        const size_t before = a == 'r' ? pad : a == 'c' ? pad / 2 : 0;
        Glyphs left = Blanks(before, pos), right = Blanks(pad - before, pos);
        line.insert(line.end(), left.begin(), left.end());
        line.insert(line.end(), cell.begin(), cell.end());
        line.insert(line.end(), right.begin(), right.end());
      }
      if (!aligned) {
        Glyphs hanging = prefix;
        const Glyphs two = Blanks(2, row_pos[r]);
        hanging.insert(hanging.end(), two.begin(), two.end());
        EmitWrapped(prefix, hanging, line);
        continue;
      }
      while (!line.empty() && line.back().ch == U' ' && line.back().style == 0) line.pop_back();
      Emit(prefix, line);
      if (r == 0 && rows.size() > 0) {
        Glyphs rule;
        Glyph g;
        g.ch = kRule;
        g.pos = row_pos[r];
        for (size_t c = 0; c < columns; ++c) {
          if (c > 0) {
            rule.push_back(g);
            g.ch = kRuleCross;
            rule.push_back(g);
            g.ch = kRule;
            rule.push_back(g);
          }
          rule.insert(rule.end(), widths[c], g);
        }
        Emit(prefix, rule);
      }
    }
  }

  const PreparedText& text_;
  bool wrap_;
  bool translit_;
  Transliterator transliterator_;
  MarkdownLayout& out_;
  std::optional<Glyphs> marker_;  // a list item's marker, waiting for its first line
  std::vector<std::pair<uint32_t, uint32_t>> html_;
};

// "3, 10-12, 40": the lines of the ranges, in order, overlapping ones merged.
std::string LineList(std::vector<std::pair<uint32_t, uint32_t>> ranges) {
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<uint32_t, uint32_t>> merged;
  for (const auto& r : ranges) {
    if (!merged.empty() && r.first <= merged.back().second + 1) {
      merged.back().second = std::max(merged.back().second, r.second);
    } else {
      merged.push_back(r);
    }
  }
  const bool one = merged.size() == 1 && merged[0].first == merged[0].second;
  std::string list = one ? "line " : "lines ";
  for (size_t k = 0; k < merged.size() && k < kHtmlLinesNamed; ++k) {
    if (k > 0) list += ", ";
    list += std::to_string(merged[k].first);
    if (merged[k].second > merged[k].first) list += "-" + std::to_string(merged[k].second);
  }
  if (merged.size() > kHtmlLinesNamed) {
    list += " and " + std::to_string(merged.size() - kHtmlLinesNamed) + " more places";
  }
  return list;
}

}  // namespace

MarkdownLayout LayOutMarkdown(std::string_view source, const std::string& file_name, bool wrap,
                              bool translit) {
  MarkdownLayout layout;
  const PreparedText text(source, file_name, layout.diagnostics, layout.form_feeds);

  cmark_gfm_core_extensions_ensure_registered();
  const std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
  if (cmark_syntax_extension* table = cmark_find_syntax_extension("table")) {
    cmark_parser_attach_syntax_extension(parser.get(), table);
  }
  cmark_parser_feed(parser.get(), text.text().data(), text.text().size());
  const std::unique_ptr<cmark_node, NodeDeleter> doc(cmark_parser_finish(parser.get()));

  Layout lay(text, wrap, translit, layout);
  lay.Document(doc.get());
  if (!lay.html().empty()) {
    const uint32_t first = std::min_element(lay.html().begin(), lay.html().end())->first;
    layout.diagnostics.push_back({file_name, first, 1, Severity::kWarning,
                                  "raw HTML is left out of the document (" + LineList(lay.html()) +
                                      "): a reader shows text, not HTML"});
  }
  return layout;
}

}  // namespace selfdoc::pack

#include "packer/markdown_layout.h"

// The CommonMark parser of GitHub's flavour: it keeps the source position of every
// block and inline, which the messages need (an error names its line, raw HTML the lines
// it was left out of), and its table extension reads the pipe tables that READMEs use.
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "document/document_block.h"
#include "document/text_format.h"
#include "packer/cp437.h"
#include "packer/markdown_anchors.h"
#include "packer/markdown_front_matter.h"
#include "packer/markdown_glyphs.h"
#include "packer/markdown_html.h"
#include "packer/markdown_input.h"
#include "packer/markdown_nesting.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {
namespace {

// Indents and marks of the blocks.
constexpr size_t kCodeIndent = 4;
constexpr char32_t kQuoteBar = U'\u2502';    // │
constexpr char32_t kColumnBar = U'\u2502';   // │ between table columns
constexpr char32_t kRule = U'\u2500';        // ─
constexpr char32_t kRuleCross = U'\u253C';   // ┼
constexpr char32_t kDoubleRule = U'\u2550';  // ═ under a level-1 heading
constexpr size_t kHtmlLinesNamed = 10;       // line ranges a warning names at most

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

// Lays the parsed blocks out line by line; raw HTML is told to it as a sink.
class Layout : public HtmlSink {
 public:
  Layout(const PreparedText& text, const std::string& file, bool translit, bool has_title,
         MarkdownLayout& out)
      : text_(text), file_(file), translit_(translit), out_(out), has_title_(has_title) {}

  void Document(cmark_node* doc) {
    // Each block is freed once laid out: the parser's tree takes several times the
    // memory of the lines it gives.
    // The footnotes' texts, which the parser puts at the end in the order of their first
    // references (which it numbers so), are laid out at the end of the section of their
    // first reference instead.
    int note = 0;
    for (cmark_node* n = cmark_node_first_child(doc); n != nullptr;) {
      cmark_node* next = cmark_node_next(n);
      if (cmark_node_get_type(n) == CMARK_NODE_FOOTNOTE_DEFINITION) {
        cmark_node_unlink(n);
        notes_.emplace(std::to_string(++note), n);
      }
      n = next;
    }
    anchors_ = HeadingAnchors(doc);
    while (cmark_node* n = cmark_node_first_child(doc)) {
      if (cmark_node_get_type(n) == CMARK_NODE_HEADING) Notes();
      Block(n, {}, false);
      cmark_node_free(n);  // unlinks it too
    }
    Notes();
    for (auto& [name, note] : notes_) cmark_node_free(note);
    while (!out_.lines.empty() && out_.lines.back().empty()) out_.lines.pop_back();
  }

  // Raw HTML too large to read, and scripts, styles and comments: ranges of lines.
  const std::vector<std::pair<uint32_t, uint32_t>>& html() const { return html_; }
  const std::vector<std::pair<uint32_t, uint32_t>>& left_out() const { return left_out_; }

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

  // Inline HTML: a tag's attribute lasts to its closing tag (or the paragraph's end), a
  // link's address follows its text, an image shows its alt text, <br> breaks the line.
  void InlineHtml(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out) {
    const char* literal = cmark_node_get_literal(node);
    const std::string_view html = literal == nullptr ? "" : literal;
    if (html.substr(0, 4) == "<!--") {
      const int start = cmark_node_get_start_line(node);
      const auto lines = static_cast<int>(std::count(html.begin(), html.end(), '\n'));
      if (start > 0) LeftOut(static_cast<uint32_t>(start), static_cast<uint32_t>(start + lines));
      return;
    }
    const HtmlTag tag = ReadHtmlTag(html);
    if (tag.name == "br") {
      Glyph g;
      g.pos = out.empty() ? pos : out.back().pos;
      g.hard_break = true;
      out.push_back(g);
    } else if (tag.name == "img") {
      Text(tag.alt, pos, style, false, out);
    } else if (tag.name == "a" && !tag.closing) {
      html_links_.emplace_back(out.size(), tag.href);
    } else if (tag.name == "a" && !html_links_.empty()) {
      const auto [first, url] = html_links_.back();
      html_links_.pop_back();
      AppendAddress(url, first, pos, style, out);
    } else if (const uint8_t bit = HtmlStyleOf(tag.name); bit != 0) {
      if (!tag.closing) {
        html_styles_.push_back(bit);
      } else if (const auto it = std::find(html_styles_.rbegin(), html_styles_.rend(), bit);
                 it != html_styles_.rend()) {
        html_styles_.erase(std::next(it).base());
      }
    }
  }

  // ---- Raw HTML blocks, as a sink ----

  const Glyphs& HtmlPrefix() const {
    return html_prefixes_.empty() ? html_prefix_ : html_prefixes_.back();
  }
  Glyphs& HtmlTarget() { return in_cell_ ? html_cell_ : html_text_; }

  void Text(std::string_view utf8, MarkdownPos pos, uint8_t style) override {
    Text(utf8, pos, style, false, HtmlTarget());
  }
  void LineBreak(MarkdownPos pos) override {
    Glyph g;
    g.pos = pos;
    g.hard_break = true;
    HtmlTarget().push_back(g);
  }
  size_t LinkStart() override { return HtmlTarget().size(); }
  void LinkEnd(size_t start, const std::string& url, MarkdownPos pos, uint8_t style) override {
    AppendAddress(url, start, pos, style, HtmlTarget());
  }
  void EndParagraph(bool strong) override {
    if (in_cell_) {
      if (!html_cell_.empty()) Text(" ", html_cell_.back().pos, 0, false, html_cell_);
      return;
    }
    while (!html_text_.empty() && html_text_.back().breakable) html_text_.pop_back();
    if (html_text_.empty()) return;
    Gap(html_tight_);
    html_tight_ = false;
    if (strong) {
      for (Glyph& g : html_text_) g.style |= kStrong;
    }
    EmitWrapped(HtmlPrefix(), HtmlPrefix(), html_text_);
    html_text_.clear();
  }
  void BeginQuote(MarkdownPos pos) override {
    Glyphs inner = HtmlPrefix();
    const Glyphs bar = Blanks(2, pos);
    inner.insert(inner.end(), bar.begin(), bar.end());
    Glyph g;
    g.ch = kQuoteBar;
    g.pos = pos;
    inner.push_back(g);
    g.ch = U' ';
    inner.push_back(g);
    html_prefixes_.push_back(std::move(inner));
  }
  void EndQuote() override {
    if (!html_prefixes_.empty()) html_prefixes_.pop_back();
  }
  void BeginList() override {
    if (html_items_ == 0) Gap(false);  // a list in an item is tight under its text
  }
  void BeginItem(const std::string& marker, MarkdownPos pos) override {
    ++html_items_;
    Glyphs front = HtmlPrefix();
    Text(marker, pos, 0, false, front);
    for (Glyph& g : front) g.breakable = false;
    Glyphs inner = HtmlPrefix();
    const Glyphs hang = Blanks(marker.size(), pos);
    inner.insert(inner.end(), hang.begin(), hang.end());
    Gap(true);
    marker_ = front;
    html_prefixes_.push_back(std::move(inner));
    html_tight_ = true;
  }
  void EndItem() override {
    if (marker_) Emit(HtmlPrefix(), {});  // an empty item: its marker alone
    if (!html_prefixes_.empty()) html_prefixes_.pop_back();
    --html_items_;
    html_tight_ = true;
  }
  void Code(std::string_view text, MarkdownPos pos) override {
    Gap(false);
    CodeLines(text, pos, HtmlPrefix());
  }
  void Rule(MarkdownPos pos) override {
    Gap(false);
    Glyph g;
    g.ch = kRule;
    g.pos = pos;
    Emit(HtmlPrefix(), Glyphs(Room(HtmlPrefix()), g));
  }
  void BeginCell() override {
    in_cell_ = true;
    html_cell_.clear();
  }
  void EndCell() override {
    while (!html_cell_.empty() && html_cell_.back().breakable) html_cell_.pop_back();
    html_row_.push_back(std::move(html_cell_));
    html_cell_.clear();
    in_cell_ = false;
  }
  void EndRow(bool header, MarkdownPos pos) override {
    if (header && html_rows_.empty()) {
      for (Glyphs& cell : html_row_) {
        for (Glyph& g : cell) g.style |= kStrong;
      }
    }
    html_rows_.push_back(std::move(html_row_));
    html_row_.clear();
    html_row_pos_.push_back(pos);
  }
  void EndTable() override {
    if (!html_rows_.empty()) {
      size_t columns = 0;
      for (const std::vector<Glyphs>& row : html_rows_) columns = std::max(columns, row.size());
      Gap(false);
      LayTable(html_rows_, html_row_pos_, std::vector<char>(columns, 0), HtmlPrefix());
    }
    html_rows_.clear();
    html_row_pos_.clear();
  }
  void LeftOut(uint32_t first_line, uint32_t last_line) override {
    left_out_.push_back({first_line, std::max(first_line, last_line)});
  }
  void TooDeep(MarkdownPos pos) override {
    if (too_deep_) return;
    too_deep_ = true;
    out_.diagnostics.push_back(
        {file_, pos.line, pos.column, Severity::kError, NestingMessage("HTML elements")});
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

  // Counts one level of nesting while it lasts.
  struct Nesting {
    explicit Nesting(size_t& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    size_t& depth_;
  };

  // Refuses a text nested deeper than kMaxNesting, naming the first place.
  void TooDeep(cmark_node* node, const char* what) {
    if (too_deep_) return;
    too_deep_ = true;
    const MarkdownPos pos = PosOf(node);
    out_.diagnostics.push_back(
        {file_, pos.line, pos.column, Severity::kError, NestingMessage(what)});
  }

  // The number of the footnote a reference names (the parser's literal), given in the
  // order of first reference.
  int NoteNumber(cmark_node* reference) {
    const char* literal = cmark_node_get_literal(reference);
    const std::string name = literal == nullptr ? "" : literal;
    auto [it, added] = note_numbers_.emplace(name, static_cast<int>(note_numbers_.size() + 1));
    if (added) {
      if (const auto note = notes_.find(name); note != notes_.end()) {
        pending_notes_.emplace_back(it->second, note->second);
      }
    }
    return it->second;
  }

  // The notes referenced since the last ones, each as "[1] its text".
  void Notes() {
    std::vector<std::pair<int, cmark_node*>> notes;
    notes.swap(pending_notes_);  // a note that references another adds it to the next run
    for (const auto& [number, note] : notes) {
      Gap(false);
      const MarkdownPos pos = PosOf(note);
      const std::string mark = "[" + std::to_string(number) + "] ";
      Glyphs marker;
      Text(mark, pos, 0, false, marker);
      marker_ = marker;
      Children(note, Blanks(mark.size(), pos), false);
      if (marker_) Emit({}, {});
    }
    if (!pending_notes_.empty()) Notes();
  }

  // The label of the alert that a block quote opens with ("> [!TIP]"), and that first
  // line taken out of it; none for any other block quote.
  static const char* AlertLabel(cmark_node* quote) {
    static const std::pair<const char*, const char*> kAlerts[] = {
        {"NOTE", "Note:"},       {"TIP", "Tip:"},         {"IMPORTANT", "Important:"},
        {"WARNING", "Warning:"}, {"CAUTION", "Caution:"},
    };
    cmark_node* paragraph = cmark_node_first_child(quote);
    if (paragraph == nullptr || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH) {
      return nullptr;
    }
    std::string first;
    cmark_node* n = cmark_node_first_child(paragraph);
    for (; n != nullptr && cmark_node_get_type(n) == CMARK_NODE_TEXT; n = cmark_node_next(n)) {
      first += cmark_node_get_literal(n);
    }
    if (n != nullptr && cmark_node_get_type(n) != CMARK_NODE_SOFTBREAK &&
        cmark_node_get_type(n) != CMARK_NODE_LINEBREAK) {
      return nullptr;
    }
    while (!first.empty() && first.back() == ' ') first.pop_back();
    for (const auto& [name, label] : kAlerts) {
      std::string upper = first;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != "[!" + std::string(name) + "]") continue;
      cmark_node* end = n == nullptr ? nullptr : cmark_node_next(n);
      for (cmark_node* k = cmark_node_first_child(paragraph); k != end;) {
        cmark_node* next = cmark_node_next(k);
        cmark_node_free(k);
        k = next;
      }
      if (cmark_node_first_child(paragraph) == nullptr) cmark_node_free(paragraph);
      return label;
    }
    return nullptr;
  }

  // ---- Inlines ----

  void Inlines(cmark_node* parent, uint8_t style, Glyphs& out) {
    const Nesting nesting(inline_depth_);
    if (inline_depth_ > kMaxNesting) {
      TooDeep(parent, "emphasis, links and images");
      return;
    }
    if (inline_depth_ == 1) {  // a paragraph, heading or cell: its own inline HTML
      html_styles_.clear();
      html_links_.clear();
    }
    for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
      Inline(n, style, out);
    }
  }

  void Text(std::string_view literal, MarkdownPos pos, uint8_t style, bool verbatim, Glyphs& out) {
    for (const uint8_t bit : html_styles_) style |= bit;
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
        Text(literal == nullptr ? "" : literal, {pos.line, pos.column + 1}, style | kCodeSpan, true,
             out);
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
        InlineHtml(node, pos, style, out);
        return;
      case CMARK_NODE_FOOTNOTE_REFERENCE:
        Text("[" + std::to_string(NoteNumber(node)) + "]", pos, style, false, out);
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

  // A link's text followed by its address; a link to a heading of the text, a menu entry.
  void Link(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out) {
    const char* link_url = cmark_node_get_url(node);
    if (link_url != nullptr && link_url[0] == '#' && cmark_node_get_type(node) == CMARK_NODE_LINK) {
      if (const auto it = anchors_.find(AnchorOf(link_url + 1)); it != anchors_.end()) {
        // A link to a heading of this text: a menu entry, its key before the link's text.
        Glyph key;
        key.pos = pos;
        key.style = style | kStrong;
        key.ch = static_cast<char32_t>(U'0' + next_key_);
        key.key = static_cast<uint8_t>('0' + next_key_);
        key.target = it->second;
        Glyph stop = key;
        stop.ch = U'.';
        stop.target = 0;
        stop.entry_end = true;
        Glyph blank;
        blank.pos = pos;
        blank.style = style;
        out.push_back(key);
        out.push_back(stop);
        out.push_back(blank);
        next_key_ = next_key_ % kContentsKeys + 1;
      }
    }
    const size_t first = out.size();
    Inlines(node, style, out);
    AppendAddress(link_url == nullptr ? "" : link_url, first, pos, style, out);
  }

  // After a link's text (the glyphs from `first`), its address in angle brackets; none
  // for an address that says no more than the text, or that points inside the document.
  void AppendAddress(const std::string& url, size_t first, MarkdownPos pos, uint8_t style,
                     Glyphs& out) {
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

  // Adds one line: `prefix` (or the list marker waiting for its line), then the glyphs
  // with their attributes, closed at the end of the line.
  void Emit(const Glyphs& prefix, const Glyphs& glyphs, uint32_t label = 0) {
    LaidOutLine line;
    const Glyphs& front = marker_ ? *marker_ : prefix;
    line.reserve(front.size() + glyphs.size() + 1);
    if (label != 0) {
      line.push_back(LinePiece::Label(label, glyphs.empty() ? MarkdownPos{} : glyphs[0].pos));
    }
    for (const Glyph& g : front) AppendGlyph(g.ch, g.pos, line);
    marker_.reset();
    AppendStyled(glyphs, line);
    // A line of blanks alone is an empty line.
    const bool blank = std::all_of(line.begin(), line.end(), [](const LinePiece& p) {
      return p.kind == LinePiece::Kind::kGlyph && p.ch == U' ';
    });
    if (blank) line.clear();
    line.shrink_to_fit();  // a long text holds millions of pieces: none to spare
    out_.lines.push_back(std::move(line));
  }

  // The empty line between two blocks; none in a tight list or at the top.
  void Gap(bool tight) {
    if (std::exchange(no_gap_, false)) return;
    if (tight || marker_ || out_.lines.empty() || out_.lines.back().empty()) return;
    out_.lines.emplace_back();
  }

  void EmitWrapped(const Glyphs& prefix, const Glyphs& hanging, const Glyphs& glyphs,
                   uint32_t label = 0) {
    bool first = true;
    WrapGlyphs(glyphs, std::min(Room(prefix), Room(hanging)), [&](Glyphs&& line) {
      Emit(first ? prefix : hanging, line, first ? label : 0);
      first = false;
    });
  }

  // ---- Blocks ----

  void Children(cmark_node* node, const Glyphs& prefix, bool tight) {
    const Nesting nesting(block_depth_);
    if (block_depth_ > kMaxNesting) {
      TooDeep(node, "block quotes and lists");
      return;
    }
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
      case CMARK_NODE_HTML_BLOCK: {
        const char* literal = cmark_node_get_literal(node);
        html_prefix_ = prefix;
        html_tight_ = tight;
        if (!ReadHtmlBlock(literal == nullptr ? "" : literal, PosOf(node), *this)) NoteHtml(node);
        html_prefixes_.clear();
        html_items_ = 0;
        return;
      }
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
        if (const char* label = AlertLabel(node)) {
          Glyphs line;
          Text(label, PosOf(node), kStrong, false, line);
          Emit(inner, line);
          no_gap_ = true;  // the label heads the quote's first block
        }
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
    // Every heading has a label, which links to it lead to; all but the one taken for
    // the title are entries of the contents.
    const uint32_t label = static_cast<uint32_t>(out_.label_lines.size() + 1);
    out_.label_lines.push_back(out_.lines.size());
    const bool is_title = level == 1 && !out_.title && !has_title_;
    if (is_title) {
      std::string title;
      for (const Glyph& g : glyphs) {
        AppendUtf8(title, g.hard_break ? U' ' : g.ch);
        out_.title_pos.push_back(g.pos);
      }
      out_.title = title;
    } else {
      MarkdownHeading heading{level, {}, label, out_.lines.size()};
      for (const Glyph& g : glyphs) {
        heading.text.push_back(LinePiece::Glyph(g.hard_break ? U' ' : g.ch, g.pos));
      }
      out_.headings.push_back(std::move(heading));
    }
    for (Glyph& g : glyphs) g.style |= kStrong;
    const std::vector<Glyphs> lines = WrapGlyphs(glyphs, Room(prefix));
    size_t widest = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
      Emit(prefix, lines[k], k == 0 ? label : 0);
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
    CodeLines(literal == nullptr ? "" : literal, {start.line + (fenced ? 1 : 0), start.column},
              prefix);
  }

  // Lines of code from `pos`, their tabs expanded to the usual stops of 8.
  void CodeLines(std::string_view code, MarkdownPos pos, const Glyphs& prefix) {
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
      for (const Glyphs& piece : ContinuedLines(l, Room(front))) Emit(front, piece);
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
    for (cmark_node* row = cmark_node_first_child(table); row != nullptr;
         row = cmark_node_next(row)) {
      const uint8_t style = cmark_gfm_extensions_get_table_row_is_header(row) ? kStrong : 0;
      std::vector<Glyphs> cells;
      for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
           cell = cmark_node_next(cell)) {
        Glyphs glyphs;
        Inlines(cell, style, glyphs);
        cells.push_back(std::move(glyphs));
      }
      cells.resize(columns);
      rows.push_back(std::move(cells));
      row_pos.push_back(PosOf(row));
    }
    std::vector<char> aligns(columns, 0);
    for (size_t c = 0; c < columns && align != nullptr; ++c)
      aligns[c] = static_cast<char>(align[c]);
    LayTable(rows, row_pos, aligns, prefix);
  }

  // Rows of cells as a table: in aligned columns (`aligns`: 'l', 'c', 'r' or 0 for each),
  // the first row ruled off, where they fit the screen; else one row a line, wrapped.
  void LayTable(std::vector<std::vector<Glyphs>>& rows, const std::vector<MarkdownPos>& row_pos,
                const std::vector<char>& aligns, const Glyphs& prefix) {
    const size_t columns = aligns.size();
    std::vector<size_t> widths(columns, 0);
    for (std::vector<Glyphs>& cells : rows) {
      cells.resize(columns);
      for (size_t c = 0; c < columns; ++c) {
        for (Glyph& g : cells[c]) g.hard_break = false;
        widths[c] = std::max(widths[c], cells[c].size());
      }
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
        const char a = aligns[c];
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
  const std::string& file_;
  bool translit_;
  Transliterator transliterator_;
  MarkdownLayout& out_;
  std::optional<Glyphs> marker_;  // a list item's marker, waiting for its first line
  std::vector<std::pair<uint32_t, uint32_t>> html_;
  size_t block_depth_ = 0;
  size_t inline_depth_ = 0;
  bool has_title_ = false;  // the front matter gave one
  bool no_gap_ = false;     // no empty line before the next block
  // Inline HTML: the attributes of the open tags, the open links (where their text
  // starts, their address).
  std::vector<uint8_t> html_styles_;
  std::vector<std::pair<size_t, std::string>> html_links_;
  // An HTML block being read: its prefix and those of the quotes and items open in it,
  // the paragraph, and the table, being gathered.
  Glyphs html_prefix_;
  std::vector<Glyphs> html_prefixes_;
  bool html_tight_ = false;
  int html_items_ = 0;  // open list items
  Glyphs html_text_;
  bool in_cell_ = false;
  Glyphs html_cell_;
  std::vector<Glyphs> html_row_;
  std::vector<std::vector<Glyphs>> html_rows_;
  std::vector<MarkdownPos> html_row_pos_;
  std::vector<std::pair<uint32_t, uint32_t>> left_out_;
  // Footnotes: their texts by name, the number each referenced one got, and those
  // referenced in the current section, in order.
  std::map<std::string, cmark_node*> notes_;
  std::map<std::string, int> note_numbers_;
  std::vector<std::pair<int, cmark_node*>> pending_notes_;
  // The anchor of every heading (as links write it) and the label of its line.
  std::map<std::string, uint32_t> anchors_;
  int next_key_ = 1;
  bool too_deep_ = false;  // said once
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

std::string LabelName(uint32_t label) {
  return "h" + std::to_string(label);
}

size_t LeastBytes(const LaidOutLine& line) {
  size_t bytes = 1;
  for (const LinePiece& p : line) bytes += p.kind == LinePiece::Kind::kGlyph ? p.repeat : 1;
  return bytes;
}

MarkdownLayout LayOutMarkdown(std::string_view source, const std::string& file_name,
                              bool translit) {
  MarkdownLayout layout;
  PreparedText text(source, file_name, layout.diagnostics, layout.form_feeds);
  const FrontMatter front = ReadFrontMatter(text.text());
  if (front.lines > 0) {
    text.BlankFirstLines(front.lines);  // read, never shown
    if (front.title) {
      layout.title = front.title->text;
      layout.title_pos = front.title->pos;
    }
    if (front.lang) {
      layout.lang = front.lang->text;
      if (!front.lang->pos.empty()) layout.lang_line = front.lang->pos[0].line;
    }
  }

  if (const std::optional<uint32_t> line = DeeplyNestedLine(text.text())) {
    // Refused before the parse, whose tree would take far more memory than the text.
    layout.diagnostics.push_back(
        {file_name, *line, 1, Severity::kError, NestingMessage("block quotes and lists")});
    return layout;
  }
  cmark_gfm_core_extensions_ensure_registered();
  const std::unique_ptr<cmark_parser, ParserDeleter> parser(
      cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES));
  if (cmark_syntax_extension* table = cmark_find_syntax_extension("table")) {
    cmark_parser_attach_syntax_extension(parser.get(), table);
  }
  cmark_parser_feed(parser.get(), text.text().data(), text.text().size());
  const std::unique_ptr<cmark_node, NodeDeleter> doc(cmark_parser_finish(parser.get()));

  Layout lay(text, file_name, translit, layout.title.has_value(), layout);
  lay.Document(doc.get());
  if (!layout.title && !layout.headings.empty()) {
    // No level-1 heading: the first heading of any level is the title.
    const MarkdownHeading& first = layout.headings.front();
    std::string title;
    for (const LinePiece& p : first.text) {
      AppendUtf8(title, p.ch);
      layout.title_pos.push_back(p.pos);
    }
    layout.title = title;
    layout.title_heading_level = first.level;
    layout.headings.erase(layout.headings.begin());
  }
  if (!lay.html().empty()) {
    const uint32_t first = std::min_element(lay.html().begin(), lay.html().end())->first;
    layout.diagnostics.push_back({file_name, first, 1, Severity::kWarning,
                                  "raw HTML is left out of the document (" + LineList(lay.html()) +
                                      "): it holds more tags than are read in one piece"});
  }
  if (!lay.left_out().empty()) {
    const uint32_t first = std::min_element(lay.left_out().begin(), lay.left_out().end())->first;
    layout.diagnostics.push_back({file_name, first, 1, Severity::kWarning,
                                  "HTML scripts, styles and comments are left out of the "
                                  "document (" +
                                      LineList(lay.left_out()) + "): a reader shows text"});
  }
  return layout;
}

}  // namespace selfdoc::pack

#pragma once

// The walk that lays out the parsed Markdown: over its blocks, their inlines, and the raw
// HTML that is told to it as a sink. Private to the Markdown layout.

#include <cmark-gfm.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packer/markdown_glyphs.h"
#include "packer/markdown_html.h"
#include "packer/markdown_input.h"
#include "packer/markdown_layout.h"
#include "packer/transliteration.h"

namespace selfdoc::pack::markdown_walk {

// Indents and marks of the blocks.
constexpr size_t kCodeIndent = 4;
constexpr char32_t kQuoteBar = U'\u2502';    // │
constexpr char32_t kColumnBar = U'\u2502';   // │ between table columns
constexpr char32_t kRule = U'\u2500';        // ─
constexpr char32_t kRuleCross = U'\u253C';   // ┼
constexpr char32_t kDoubleRule = U'\u2550';  // ═ under a level-1 heading

// Lays the parsed blocks out line by line; raw HTML is told to it as a sink.
class Layout : public HtmlSink {
 public:
  Layout(const PreparedText& text, const std::string& file, bool translit, bool has_title,
         MarkdownLayout& out)
      : text_(text), file_(file), translit_(translit), out_(out), has_title_(has_title) {}

  // Lays out the blocks of one piece of the text, whose first line is line
  // `first_line` of the text; then, once all pieces are laid out, the end.
  void Document(cmark_node* doc, uint32_t first_line = 1);
  void End();

  // The anchors of all the text's headings, when it is parsed in pieces.
  void SetAnchors(std::map<std::string, uint32_t> anchors) {
    anchors_ = std::move(anchors);
    anchors_known_ = true;
  }

  // Raw HTML too large to read, and scripts, styles and comments: ranges of lines.
  const std::vector<std::pair<uint32_t, uint32_t>>& html() const { return html_; }
  const std::vector<std::pair<uint32_t, uint32_t>>& left_out() const { return left_out_; }
  // The source lines of code too wide for the screen, gone on in the next lines.
  const std::vector<uint32_t>& continued() const { return continued_; }

 private:
  // The characters of `utf8`; with --translit, those without a glyph replaced here
  // already, so that lines are wrapped at their real width.
  // `line` is the Markdown line that `utf8` starts on.
  std::vector<char32_t> CharsOf(std::string_view utf8, uint32_t line);

  MarkdownPos PosOf(cmark_node* node) const;
  // The line of the text where the parser's line `line` of the piece is (0 stays 0).
  int LineOf(int line) const { return line > 0 ? line + line_offset_ : line; }

  // Inline HTML: a tag's attribute lasts to its closing tag (or the paragraph's end), a
  // link's address follows its text, an image shows its alt text, <br> breaks the line.
  void InlineHtml(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out);

  // ---- Raw HTML blocks, as a sink ----

  const Glyphs& HtmlPrefix() const {
    return html_prefixes_.empty() ? html_prefix_ : html_prefixes_.back();
  }
  Glyphs& HtmlTarget() { return in_cell_ ? html_cell_ : html_text_; }

  void Text(std::string_view utf8, MarkdownPos pos, uint8_t style) override;
  void LineBreak(MarkdownPos pos) override;
  size_t LinkStart() override { return HtmlTarget().size(); }
  void LinkEnd(size_t start, const std::string& url, MarkdownPos pos, uint8_t style) override;
  void EndParagraph(bool strong) override;
  void BeginQuote(MarkdownPos pos) override;
  void EndQuote() override;
  void BeginList() override;
  void BeginItem(const std::string& marker, MarkdownPos pos) override;
  void EndItem() override;
  void Code(std::string_view text, MarkdownPos pos) override;
  void Rule(MarkdownPos pos) override;
  void BeginCell() override;
  void EndCell() override;
  void EndRow(bool header, MarkdownPos pos) override;
  void EndTable() override;
  void LeftOut(uint32_t first_line, uint32_t last_line) override;
  void TooDeep(MarkdownPos pos) override;

  void NoteHtml(cmark_node* node);

  // Counts one level of nesting while it lasts.
  struct Nesting {
    explicit Nesting(size_t& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    size_t& depth_;
  };

  // Refuses a text nested deeper than kMaxNesting, naming the first place.
  void TooDeep(cmark_node* node, const char* what);

  // The number of the footnote a reference names (the parser's literal), given in the
  // order of first reference.
  int NoteNumber(cmark_node* reference);

  // The notes referenced since the last ones, each as "[1] its text".
  void Notes();

  // The label of the alert that a block quote opens with ("> [!TIP]"), and that first
  // line taken out of it; none for any other block quote.
  static const char* AlertLabel(cmark_node* quote);

  // ---- Inlines ----

  void Inlines(cmark_node* parent, uint8_t style, Glyphs& out);

  void Text(std::string_view literal, MarkdownPos pos, uint8_t style, bool verbatim, Glyphs& out);

  void Inline(cmark_node* node, uint8_t style, Glyphs& out);

  // A link's text followed by its address; a link to a heading of the text, a menu entry.
  void Link(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out);

  // After a link's text (the glyphs from `first`), its address in angle brackets; none
  // for an address that says no more than the text, or that points inside the document.
  void AppendAddress(const std::string& url, size_t first, MarkdownPos pos, uint8_t style,
                     Glyphs& out);

  // ---- Lines ----

  // Adds one line: `prefix` (or the list marker waiting for its line), then the glyphs
  // with their attributes, closed at the end of the line.
  void Emit(const Glyphs& prefix, const Glyphs& glyphs, uint32_t label = 0);

  // The empty line between two blocks; none in a tight list or at the top.
  void Gap(bool tight);

  void EmitWrapped(const Glyphs& prefix, const Glyphs& hanging, const Glyphs& glyphs,
                   uint32_t label = 0);

  // ---- Blocks ----

  // Lays out the blocks in `node`, each freed once laid out.
  void Children(cmark_node* node, const Glyphs& prefix, bool tight);
  static void FreeChildren(cmark_node* node) {
    while (cmark_node* child = cmark_node_first_child(node)) cmark_node_free(child);
  }

  void Block(cmark_node* node, const Glyphs& prefix, bool tight);

  void Heading(cmark_node* node, const Glyphs& prefix);

  void CodeBlock(cmark_node* node, const Glyphs& prefix);

  // Lines of code from `pos`, their tabs expanded to the usual stops of 8.
  void CodeLines(std::string_view code, MarkdownPos pos, const Glyphs& prefix);

  void List(cmark_node* node, const Glyphs& prefix);

  void Table(cmark_node* table, const Glyphs& prefix);

  // Rows of cells as a table: in aligned columns (`aligns`: 'l', 'c', 'r' or 0 for each),
  // the first row ruled off, where they fit the screen; else one row a line, wrapped.
  void LayTable(std::vector<std::vector<Glyphs>>& rows, const std::vector<MarkdownPos>& row_pos,
                const std::vector<char>& aligns, const Glyphs& prefix);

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
  std::vector<uint32_t> continued_;
  // Footnotes: their texts by name, the number each referenced one got, and those
  // referenced in the current section, in order.
  std::map<std::string, cmark_node*> notes_;
  std::map<std::string, int> note_numbers_;
  std::vector<std::pair<int, cmark_node*>> pending_notes_;
  // The anchor of every heading (as links write it) and the label of its line.
  std::map<std::string, uint32_t> anchors_;
  bool anchors_known_ = false;
  int line_offset_ = 0;  // the lines of the text before the piece being laid out
  int next_key_ = 1;
  bool too_deep_ = false;  // said once
};

}  // namespace selfdoc::pack::markdown_walk

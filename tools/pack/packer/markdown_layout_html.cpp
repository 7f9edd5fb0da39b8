// Raw HTML blocks, as the walk reads them: the sink that lays out what the HTML reader finds.

#include <algorithm>
#include <iterator>
#include <utility>

#include "packer/markdown_layout_walk.h"
#include "packer/markdown_nesting.h"

namespace selfdoc::pack::markdown_walk {

// Gathers what the HTML reader reports and turns it into laid-out lines. Text, breaks and link
// addresses collect in html_cell_ inside a table cell, else in html_text_, which EndParagraph
// wraps and emits. Quotes and items push a complete line prefix and pop it when they end, so their
// begin and end calls must pair up. Cells gather into rows and rows into a table, which is laid
// out only at EndTable, since column widths depend on every row.
void Layout::Text(std::string_view utf8, MarkdownPos pos, uint8_t style) {
  Text(utf8, pos, style, false, HtmlTarget());
}

void Layout::LineBreak(MarkdownPos pos) {
  Glyph g;
  g.pos = pos;
  g.hard_break = true;
  HtmlTarget().push_back(g);
}

void Layout::LinkEnd(size_t start, const std::string& url, MarkdownPos pos, uint8_t style) {
  AppendAddress(url, start, pos, style, HtmlTarget());
}

// In a cell, a paragraph's end is just a blank before whatever follows, and EndCell trims a
// trailing one. Elsewhere, text of nothing but blanks returns before Gap, so it adds no empty line
// and html_tight_ still holds for the next real paragraph.
void Layout::EndParagraph(bool strong) {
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

void Layout::BeginQuote(MarkdownPos pos) {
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

void Layout::EndQuote() {
  if (!html_prefixes_.empty()) html_prefixes_.pop_back();
}

void Layout::BeginList() {
  if (html_items_ == 0) Gap(false);  // a list in an item is tight under its text
}

void Layout::BeginItem(const std::string& marker, MarkdownPos pos) {
  ++html_items_;
  Glyphs front = HtmlPrefix();
  Text(marker, pos, 0, false, front);
  for (Glyph& g : front) g.breakable = false;
  Glyphs inner = HtmlPrefix();
  // Later lines of the item hang under its text: a marker "1. " gives 3 blanks. The size is in
  // bytes, so this lines up for one-byte characters.
  const Glyphs hang = Blanks(marker.size(), pos);
  inner.insert(inner.end(), hang.begin(), hang.end());
  Gap(true);
  marker_ = front;
  html_prefixes_.push_back(std::move(inner));
  html_tight_ = true;
}

void Layout::EndItem() {
  if (marker_) Emit(HtmlPrefix(), {});  // an empty item: its marker alone
  if (!html_prefixes_.empty()) html_prefixes_.pop_back();
  --html_items_;
  html_tight_ = true;
}

// Does not flush html_text_: a paragraph still open must be ended first, or its text would come
// out after the code.
void Layout::Code(std::string_view text, MarkdownPos pos) {
  Gap(false);
  CodeLines(text, pos, HtmlPrefix());
}

void Layout::Rule(MarkdownPos pos) {
  Gap(false);
  Glyph g;
  g.ch = kRule;
  g.pos = pos;
  Emit(HtmlPrefix(), Glyphs(Room(HtmlPrefix()), g));
}

void Layout::BeginCell() {
  in_cell_ = true;
  html_cell_.clear();
}

void Layout::EndCell() {
  while (!html_cell_.empty() && html_cell_.back().breakable) html_cell_.pop_back();
  html_row_.push_back(std::move(html_cell_));
  html_cell_.clear();
  in_cell_ = false;
}

void Layout::EndRow(bool header, MarkdownPos pos) {
  // A header row further down stays plain, as LayTable rules off the first row alone.
  if (header && html_rows_.empty()) {
    for (Glyphs& cell : html_row_) {
      for (Glyph& g : cell) g.style |= kStrong;
    }
  }
  html_rows_.push_back(std::move(html_row_));
  html_row_.clear();
  html_row_pos_.push_back(pos);
}

void Layout::EndTable() {
  if (!html_rows_.empty()) {
    size_t columns = 0;
    // The longest row sets the column count: rows of 2 and 3 cells make 3 columns, and LayTable
    // fills the short one with an empty cell.
    for (const std::vector<Glyphs>& row : html_rows_) columns = std::max(columns, row.size());
    Gap(false);
    LayTable(html_rows_, html_row_pos_, std::vector<char>(columns, 0), HtmlPrefix());
  }
  html_rows_.clear();
  html_row_pos_.clear();
}

void Layout::LeftOut(uint32_t first_line, uint32_t last_line) {
  left_out_.push_back({first_line, std::max(first_line, last_line)});
}

void Layout::TooDeep(MarkdownPos pos) {
  if (too_deep_) return;
  too_deep_ = true;
  out_.diagnostics.push_back(
      {file_, pos.line, pos.column, Severity::kError, NestingMessage("HTML elements")});
}

void Layout::NoteHtml(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  std::string_view html = literal == nullptr ? "" : literal;
  while (!html.empty() && (html[0] == ' ' || html[0] == '\n')) html.remove_prefix(1);
  if (html.substr(0, 4) == "<!--") return;  // a comment, meant to be unseen
  const int start = LineOf(cmark_node_get_start_line(node));
  // An end line before the start, or 0, gives a range of one line.
  const int end = std::max(start, LineOf(cmark_node_get_end_line(node)));
  if (start > 0) html_.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
}

}  // namespace selfdoc::pack::markdown_walk

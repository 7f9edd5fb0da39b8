// Raw HTML in a Markdown text, read with an HTML5 parser (as a browser reads it, broken
// or unfinished markup included) and told to a sink in the terms of the Markdown layout:
// text with its attributes, line breaks, links, paragraphs, quotes, list items, code,
// rules and tables. Scripts, styles and comments are not told, only their lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "packer/markdown_layout.h"

namespace selfdoc::pack {

class HtmlSink {
 public:
  virtual ~HtmlSink() = default;
  // Text of the paragraph being laid out; blanks in it are already single.
  virtual void Text(std::string_view utf8, MarkdownPos pos, uint8_t style) = 0;
  virtual void LineBreak(MarkdownPos pos) = 0;
  // Where a link's text starts, and its end, after which its address goes.
  virtual size_t LinkStart() = 0;
  virtual void LinkEnd(size_t start, const std::string& url, MarkdownPos pos, uint8_t style) = 0;
  // The end of a paragraph (none when nothing waits); `strong` for a heading's.
  virtual void EndParagraph(bool strong = false) = 0;
  virtual void BeginQuote(MarkdownPos pos) = 0;
  virtual void EndQuote() = 0;
  virtual void BeginList() = 0;  // its items follow
  virtual void BeginItem(const std::string& marker, MarkdownPos pos) = 0;
  virtual void EndItem() = 0;
  virtual void Code(std::string_view text, MarkdownPos pos) = 0;
  virtual void Rule(MarkdownPos pos) = 0;
  // A table: the cells of a row (each a paragraph told as above), row by row.
  virtual void BeginCell() = 0;
  virtual void EndCell() = 0;
  virtual void EndRow(bool header, MarkdownPos pos) = 0;
  virtual void EndTable() = 0;
  // Lines left out: a script, a style, a comment.
  virtual void LeftOut(uint32_t first_line, uint32_t last_line) = 0;
  // Elements nested deeper than kMaxNesting: the rest of them is not told.
  virtual void TooDeep(MarkdownPos pos) = 0;
};

// Tells the sink what the HTML block `html`, whose first character is at `start`, holds.
// False, and nothing told, for markup too large to read safely (more tags than
// kMostHtmlTags): its lines are left out.
inline constexpr size_t kMostHtmlTags = 20000;
bool ReadHtmlBlock(std::string_view html, MarkdownPos start, HtmlSink& sink);

// One tag of inline HTML, as the Markdown parser gives it: <b>, </a>, <br/>, a comment.
struct HtmlTag {
  std::string name;  // lower case; empty for a comment or what is no tag
  bool closing = false;
  std::string href;  // of <a>
  std::string alt;   // of <img>
};
HtmlTag ReadHtmlTag(std::string_view tag);

// The attribute bits (kStrong, kEmphasis, kCodeSpan) an inline element stands for.
uint8_t HtmlStyleOf(const std::string& name);

}  // namespace selfdoc::pack

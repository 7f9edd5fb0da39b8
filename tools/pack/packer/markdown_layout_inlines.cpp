// The walk over inlines: text, code spans, breaks, emphasis, links and inline HTML.

#include <algorithm>
#include <iterator>
#include <string>

#include "packer/cp437.h"
#include "packer/markdown_anchors.h"
#include "packer/markdown_layout_walk.h"
#include "packer/markdown_nesting.h"

namespace selfdoc::pack::markdown_walk {
namespace {

// The characters and nodes under `parent`: about the glyphs they give, so that the glyphs
// of a long paragraph are put in room made once, not moved each time it fills.
size_t GlyphsAbout(cmark_node* parent) {
  size_t count = 0;
  cmark_iter* it = cmark_iter_new(parent);
  for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
    // The iterator enters and leaves a node with children, so only the entry counts. The node's
    // own 1 leaves room for breaks, which have no literal.
    if (ev != CMARK_EVENT_ENTER || cmark_iter_get_node(it) == parent) continue;
    ++count;
    if (const char* literal = cmark_node_get_literal(cmark_iter_get_node(it))) {
      // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
      for (const char* c = literal; *c != 0; ++c) count += (*c & 0xC0) != 0x80;
    }
  }
  cmark_iter_free(it);
  return count;
}

}  // namespace

// Comments are only recorded as left out. Other tags add glyphs or change html_styles_ and
// html_links_, which Text and the closing tags read later, because an opening tag and its closing
// tag arrive as separate nodes.
void Layout::InlineHtml(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out) {
  const char* literal = cmark_node_get_literal(node);
  const std::string_view html = literal == nullptr ? "" : literal;
  if (html.substr(0, 4) == "<!--") {
    const int start = LineOf(cmark_node_get_start_line(node));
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
    // Remembers where the link's text begins in `out`, so that the closing tag can compare that
    // text with the address.
    html_links_.emplace_back(out.size(), tag.href);
  } else if (tag.name == "a" && !html_links_.empty()) {
    // Copies, not references, since the entry is popped before they are used.
    const auto [first, url] = html_links_.back();
    html_links_.pop_back();
    AppendAddress(url, first, pos, style, out);
  } else if (const uint8_t bit = HtmlStyleOf(tag.name); bit != 0) {
    if (!tag.closing) {
      // Removes the innermost open tag with the same bit, wherever it stands: after <b><i></b> the
      // emphasis stays on. With <b><b></b> one strong entry remains, so the text stays strong.
      html_styles_.push_back(bit);
    } else if (const auto it = std::find(html_styles_.rbegin(), html_styles_.rend(), bit);
               it != html_styles_.rend()) {
      // base() of a reverse iterator points one past its element, so it is advanced once to erase
      // the element found.
      html_styles_.erase(std::next(it).base());
    }
  }
}

void Layout::Inlines(cmark_node* parent, uint8_t style, Glyphs& out) {
  const Nesting nesting(inline_depth_);
  // Nesting has already counted this level, so kMaxNesting levels are still laid out; a deeper one
  // is reported and its content skipped. The count drops again on every return.
  if (inline_depth_ > kMaxNesting) {
    TooDeep(parent, "emphasis, links and images");
    return;
  }
  // Only the outermost call clears these. A nested one, for emphasis or a link, must keep the tags
  // opened around it, while a tag left open in one paragraph must not style the next.
  if (inline_depth_ == 1) {  // a paragraph, heading or cell: its own inline HTML
    html_styles_.clear();
    html_links_.clear();
    out.reserve(out.size() + GlyphsAbout(parent));
  }
  for (cmark_node* n = cmark_node_first_child(parent); n != nullptr; n = cmark_node_next(n)) {
    Inline(n, style, out);
  }
}

// Adds one glyph per character that CharsOf returns, with the styles of the open HTML tags on top
// of `style`. Tabs and newlines become single blanks. Blanks in verbatim text are not breakable,
// so a code span is not wrapped at them.
void Layout::Text(std::string_view literal, MarkdownPos pos, uint8_t style, bool verbatim,
                  Glyphs& out) {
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

void Layout::Inline(cmark_node* node, uint8_t style, Glyphs& out) {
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
      // Takes the place of the glyph before it, or the node's own when nothing precedes it.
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
      // The added style is passed by value, so it ends with this subtree, unlike an HTML tag's,
      // which lasts in html_styles_ until it is closed.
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

void Layout::Link(cmark_node* node, MarkdownPos pos, uint8_t style, Glyphs& out) {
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
      // The stop shares the key's digit, place and style, but its target is cleared: only the
      // digit glyph carries the heading's label.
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
      // Counts from 1 to kContentsKeys and then starts again at 1, so later menu entries reuse the
      // digits.
      next_key_ = next_key_ % kContentsKeys + 1;
    }
  }
  // Taken after the menu glyphs, so that AppendAddress compares the address with the link's own
  // text and not with "1. " before it.
  const size_t first = out.size();
  Inlines(node, style, out);
  AppendAddress(link_url == nullptr ? "" : link_url, first, pos, style, out);
}

void Layout::AppendAddress(const std::string& url, size_t first, MarkdownPos pos, uint8_t style,
                           Glyphs& out) {
  std::string shown;
  // The text is rebuilt from its glyphs to compare it with the address: a link shown as "x" gets
  // nothing added for the address "x" or "mailto:x".
  for (size_t i = first; i < out.size(); ++i) AppendUtf8(shown, out[i].ch);
  if (url.empty() || url[0] == '#' || url == shown || url == "mailto:" + shown) return;
  const MarkdownPos at = out.size() > first ? out.back().pos : pos;
  // Index of the blank before "<", the one glyph of the address where a line may still break.
  const size_t address = out.size();
  Text(" <" + url + ">", at, style, false, out);
  // One word, however many blanks the address holds, all of it where the link ends.
  for (size_t i = address; i < out.size(); ++i) {
    out[i].pos = at;
    out[i].breakable = i == address;
  }
}

}  // namespace selfdoc::pack::markdown_walk

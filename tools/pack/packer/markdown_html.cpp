/*
 * Reads raw HTML from a Markdown text and reports its content to an HtmlSink as text, links,
 * lists, quotes, tables and code. ReadHtmlBlock parses a whole block and lets a Walker descend the
 * tree, with style bits handed down as arguments and added to on the way. The Walker collapses
 * blanks through two flags, `space_` and `started_`, which must be reset wherever a paragraph or
 * cell begins. ReadHtmlTag handles a single tag and gives back its name and attributes without a
 * sink. Both share the parser wrapper, NameOf and Attribute.
 */
#include "packer/markdown_html.h"

// An HTML5 parser: it builds the tree as a browser does from broken or unfinished
// markup (a Markdown text's HTML blocks are pieces of a page), decodes the character
// references, and keeps the source position of every node for the messages.
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>

#include "packer/markdown_glyphs.h"

namespace selfdoc::pack {
namespace {

struct OutputDeleter {
  void operator()(GumboOutput* out) const { gumbo_destroy_output(&kGumboDefaultOptions, out); }
};
using ParsedHtml = std::unique_ptr<GumboOutput, OutputDeleter>;

// The tree points into `html` for its original tags and texts, so that buffer must outlive the
// result.
ParsedHtml Parse(std::string_view html) {
  return ParsedHtml(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()));
}

// Gumbo has names only for the tags it knows. For others the name is cut out of the source tag and
// lowered here, so callers can compare lower-case names in both cases.
std::string NameOf(const GumboNode* node) {
  const GumboElement& e = node->v.element;
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data, piece.length);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// A missing attribute and an empty one both give an empty string.
std::string Attribute(const GumboNode* node, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&node->v.element.attributes, name);
  return a == nullptr ? "" : a->value;
}

bool IsOneOf(const std::string& name, const std::set<std::string>& names) {
  return names.count(name) != 0;
}

// Elements whose content is laid out as blocks of its own.
const std::set<std::string>& BlockNames() {
  static const std::set<std::string> names = {
      "p",       "div",  "center",   "section", "article",    "header", "footer", "nav",
      "aside",   "main", "details",  "figure",  "figcaption", "dl",     "dt",     "dd",
      "address", "form", "fieldset", "html",    "head",       "body",   "legend", "caption"};
  return names;
}

// Walks the parsed tree in document order and drives the sink. Begin and end calls for quotes,
// items and cells are paired, also around children that were too deep. Paragraph ends may come
// with no text since the last one, as with nested div elements, so a sink has to accept that.
class Walker {
 public:
  Walker(MarkdownPos start, HtmlSink& sink) : start_(start), sink_(sink) {}

  void Node(const GumboNode* node, uint8_t style) {
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
        Inline(node->v.text.text, PosOf(node->v.text.start_pos), style);
        return;
      case GUMBO_NODE_WHITESPACE:
        // Blank text between elements is only remembered; whether it shows depends on text coming
        // before and after it in the paragraph.
        space_ = true;
        return;
      case GUMBO_NODE_COMMENT: {
        const GumboStringPiece& text = node->v.text.original_text;
        const MarkdownPos pos = PosOf(node->v.text.start_pos);
        const auto lines =
            static_cast<uint32_t>(std::count(text.data, text.data + text.length, '\n'));
        sink_.LeftOut(pos.line, pos.line + lines);
        return;
      }
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        // An element beyond the limit is reported and its children are not visited. The count is
        // taken back on both paths, so the elements after it are judged at their own depth.
        if (++depth_ > kMaxNesting) {
          sink_.TooDeep(PosOf(node->v.element.start_pos));
        } else {
          Element(node, style);
        }
        --depth_;
        return;
      case GUMBO_NODE_DOCUMENT:
        Children(node->v.document.children, style);
        return;
    }
  }

 private:
  MarkdownPos PosOf(const GumboSourcePosition& p) const {
    if (p.line == 0) return start_;
    return {start_.line + p.line - 1, p.line == 1 ? start_.column + p.column - 1 : p.column};
  }

  void Children(const GumboVector& children, uint8_t style) {
    for (unsigned k = 0; k < children.length; ++k) {
      Node(static_cast<const GumboNode*>(children.data[k]), style);
    }
  }

  // Text with its blanks, line ends and tabs as single blanks, none at a paragraph's start.
  void Inline(std::string_view text, MarkdownPos pos, uint8_t style) {
    std::string piece;
    for (char c : text) {
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
        space_ = true;
        continue;
      }
      if (space_ && !piece.empty()) piece += ' ';
      // The blank is sent on its own with style 0, so an underline or other attribute does not
      // begin before the word. In "a" and a blank followed by a bold "b", the sink gets "a", a
      // plain blank, then "b" in strong.
      if (space_ && piece.empty() && started_) sink_.Text(" ", pos, 0);  // between elements
      space_ = false;
      piece += c;
    }
    // A trailing blank stays in `space_` for the next text, or is dropped when the paragraph ends
    // first.
    if (piece.empty()) return;
    sink_.Text(piece, pos, style);
    started_ = true;
  }

  // Resets both flags along with the sink's paragraph, so no blank leaks into the next one. Only
  // the headings h1 to h6 pass `strong` as true.
  void EndParagraph(bool strong = false) {
    sink_.EndParagraph(strong);
    started_ = false;
    space_ = false;
  }

  // All the text under `node`, as it stands (for <pre>).
  static void RawText(const GumboNode* node, std::string& out) {
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
        node->type == GUMBO_NODE_CDATA) {
      out += node->v.text.text;
    } else if (node->type == GUMBO_NODE_ELEMENT) {
      // A br has no text node of its own, so its line end is added here; the text of other
      // elements inside is joined without their styles.
      if (node->v.element.tag == GUMBO_TAG_BR) out += '\n';
      const GumboVector& children = node->v.element.children;
      for (unsigned k = 0; k < children.length; ++k) {
        RawText(static_cast<const GumboNode*>(children.data[k]), out);
      }
    }
  }

  // Chooses the layout by tag name. Block elements end the paragraph before and after their
  // content, so loose text around them does not run into it; names matched by no branch fall
  // through to the last line as inline text.
  void Element(const GumboNode* node, uint8_t style) {
    const GumboElement& e = node->v.element;
    const std::string name = NameOf(node);
    const MarkdownPos pos = PosOf(e.start_pos);
    if (IsOneOf(name, {"script", "style", "template"})) {
      // An end without a position maps to the start of the block, which can lie above this
      // element; max keeps the range from running backwards.
      sink_.LeftOut(pos.line, std::max(pos.line, PosOf(e.end_pos).line));
      return;
    }
    // Dropped without a LeftOut call, unlike the scripts and styles above.
    if (IsOneOf(name, {"title", "meta", "link", "base"})) return;
    if (name == "br") {
      sink_.LineBreak(pos);
      // The next text opens a new line, so a blank before it must not be shown.
      started_ = false;
      space_ = false;
      return;
    }
    if (name == "img") {
      Inline(Attribute(node, "alt"), pos, style);
      return;
    }
    if (name == "a") {
      // Sent before LinkStart, so the blank stays outside the link's own range.
      if (space_ && started_) sink_.Text(" ", pos, 0);  // the blank before its text
      space_ = false;
      const size_t start = sink_.LinkStart();
      Children(e.children, style);
      sink_.LinkEnd(start, Attribute(node, "href"), pos, style);
      // Set even when the link held no text, so that a blank behind it is kept.
      started_ = true;
      return;
    }
    if (name == "hr") {
      EndParagraph();
      sink_.Rule(pos);
      return;
    }
    if (name == "pre") {
      EndParagraph();
      std::string text;
      RawText(node, text);
      if (!text.empty() && text[0] == '\n') text.erase(0, 1);
      sink_.Code(text, pos);
      return;
    }
    if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      EndParagraph();
      // Strong is added to the inherited style, so emphasis or code inside a heading keeps its own
      // bits as well.
      Children(e.children, style | kStrong);
      EndParagraph(true);
      return;
    }
    if (name == "summary") {
      EndParagraph();
      Children(e.children, style | kStrong);
      EndParagraph();
      return;
    }
    if (name == "ul" || name == "ol" || name == "li") {
      List(node, name, style);
      return;
    }
    if (name == "blockquote") {
      EndParagraph();
      sink_.BeginQuote(pos);
      Children(e.children, style);
      EndParagraph();
      sink_.EndQuote();
      return;
    }
    if (name == "table") {
      EndParagraph();
      Table(node, style, false);
      sink_.EndTable();
      return;
    }
    if (IsOneOf(name, BlockNames())) {
      EndParagraph();
      Children(e.children, style);
      EndParagraph();
      return;
    }
    // A name without a style adds 0, so a span or an unknown element just passes its content
    // through.
    Children(e.children, style | HtmlStyleOf(name));
  }

  // Lays out a list, or a single li found outside one, which gets a bullet and no BeginList.
  void List(const GumboNode* node, const std::string& name, uint8_t style) {
    EndParagraph();
    if (name == "li") {  // an item outside a list
      Item(node, "- ", style);
      return;
    }
    const std::string start = Attribute(node, "start");
    long number = 1;
    // At most eight digits, so stol cannot overflow a 32-bit long. With start 5 the items read "5.
    // ", "6. "; a sign or any other character leaves the count at 1.
    if (!start.empty() && start.size() < 9 &&
        std::all_of(start.begin(), start.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      number = std::stol(start);
    }
    sink_.BeginList();
    const GumboVector& children = node->v.element.children;
    for (unsigned k = 0; k < children.length; ++k) {
      const GumboNode* child = static_cast<const GumboNode*>(children.data[k]);
      if (child->type == GUMBO_NODE_ELEMENT && NameOf(child) == "li") {
        // The number goes up only for items of an ol, since the other branch does not evaluate the
        // increment.
        Item(child, name == "ol" ? std::to_string(number++) + ". " : "- ", style);
      } else {
        // Other children, such as a list nested directly in a list, are laid out between the
        // items; the paragraph end also clears the blank left by white space there.
        Node(child, style);
        EndParagraph();
      }
    }
  }

  void Item(const GumboNode* item, const std::string& marker, uint8_t style) {
    // List calls this directly and not through Node, so the item has to count its own level.
    if (++depth_ > kMaxNesting) {
      sink_.TooDeep(PosOf(item->v.element.start_pos));
    } else {
      sink_.BeginItem(marker, PosOf(item->v.element.start_pos));
      Children(item->v.element.children, style);
      // Must come before EndItem, so that the last text still belongs to the item.
      EndParagraph();
      sink_.EndItem();
    }
    --depth_;
  }

  // The rows of a table, in its head, bodies and foot or directly in it.
  void Table(const GumboNode* node, uint8_t style, bool head) {
    const GumboVector& children = node->v.element.children;
    for (unsigned k = 0; k < children.length; ++k) {
      const GumboNode* child = static_cast<const GumboNode*>(children.data[k]);
      if (child->type != GUMBO_NODE_ELEMENT) continue;
      const std::string name = NameOf(child);
      if (name == "thead" || name == "tbody" || name == "tfoot") {
        // The section decides `head` for its rows: those in thead are head rows, whatever their
        // cells are.
        Table(child, style, name == "thead");
      } else if (name == "tr") {
        Row(child, style, head);
      } else if (name == "caption") {
        // The caption becomes a strong paragraph of its own, reported where it stands among the
        // rows.
        Children(child->v.element.children, style | kStrong);
        EndParagraph();
      }
    }
  }

  // Reports the cells of one row and then the row itself. A row made only of th cells counts as a
  // head row even outside thead; with a th followed by a td, just the th text is strong.
  void Row(const GumboNode* row, uint8_t style, bool head) {
    const GumboVector& cells = row->v.element.children;
    bool all_th = true;
    bool any = false;
    for (unsigned k = 0; k < cells.length; ++k) {
      const GumboNode* cell = static_cast<const GumboNode*>(cells.data[k]);
      if (cell->type != GUMBO_NODE_ELEMENT) continue;
      const std::string name = NameOf(cell);
      if (name != "td" && name != "th") continue;
      any = true;
      all_th = all_th && name == "th";
      sink_.BeginCell();
      // Each cell starts afresh, so a blank at the end of one does not open the next.
      started_ = false;
      space_ = false;
      Children(cell->v.element.children, style | (name == "th" ? kStrong : 0));
      sink_.EndCell();
    }
    // A row without td or th cells gives no EndRow, so the sink sees no empty rows.
    if (any) sink_.EndRow(head || all_th, PosOf(row->v.element.start_pos));
  }

  MarkdownPos start_;
  HtmlSink& sink_;
  size_t depth_ = 0;
  bool space_ = false;    // a blank waits for the next text
  bool started_ = false;  // the paragraph has text
};

}  // namespace

bool ReadHtmlBlock(std::string_view html, MarkdownPos start, HtmlSink& sink) {
  // Each tag needs a '<', so the count is an upper bound found without parsing. On false the sink
  // has not been called at all, and the caller can still treat the text in another way.
  if (static_cast<size_t>(std::count(html.begin(), html.end(), '<')) > kMostHtmlTags) return false;
  const ParsedHtml parsed = Parse(html);
  Walker walker(start, sink);
  walker.Node(parsed->document, 0);
  // Closes text that stands last in the block without an element around it.
  sink.EndParagraph();
  return true;
}

HtmlTag ReadHtmlTag(std::string_view tag) {
  HtmlTag out;
  // Comments, pieces under three characters and text that does not open with '<' give the result
  // as constructed.
  if (tag.substr(0, 4) == "<!--" || tag.size() < 3 || tag[0] != '<') return out;
  // A closing tag on its own makes no such element in the parsed tree, so its name is read by hand
  // up to the first character that is no letter or digit.
  if (tag[1] == '/') {
    out.closing = true;
    size_t end = 2;
    while (end < tag.size() && std::isalnum(static_cast<unsigned char>(tag[end]))) ++end;
    out.name = std::string(tag.substr(2, end - 2));
    std::transform(out.name.begin(), out.name.end(), out.name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
  }
  const ParsedHtml parsed = Parse(tag);
  // The first element that the tag itself made (not the page's own html, head, body).
  std::vector<const GumboNode*> stack{parsed->document};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT) continue;
    // Elements that the parser adds have no source tag, so a length above 0 marks the one written
    // in the text. A tag it drops in this place, such as a lone td, is never found and leaves the
    // name unset.
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.original_tag.length > 0) {
      out.name = NameOf(node);
      out.href = Attribute(node, "href");
      out.alt = Attribute(node, "alt");
      return out;
    }
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    // Pushed in reverse, so that the first child is popped first and the search keeps document
    // order.
    for (unsigned k = children.length; k-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(children.data[k]));
    }
  }
  return out;
}

// Gives bits to be joined with the inherited style by OR: code inside strong makes 1 | 4 = 5.
// Names must already be in lower case, as NameOf returns them.
uint8_t HtmlStyleOf(const std::string& name) {
  if (name == "b" || name == "strong") return kStrong;
  if (name == "i" || name == "em" || name == "cite" || name == "var") return kEmphasis;
  if (name == "code" || name == "kbd" || name == "tt" || name == "samp") return kCodeSpan;
  return 0;
}

}  // namespace selfdoc::pack

// The walk over blocks: paragraphs, headings, rules, quotes and lists, and the lines
// they are laid out in.

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "packer/cp437.h"
#include "packer/markdown_layout_walk.h"

namespace selfdoc::pack::markdown_walk {

namespace {

// Tables come from a parser extension and have no constant of their own to switch on, so they are
// told by this name.
std::string TypeOf(cmark_node* node) {
  const char* name = cmark_node_get_type_string(node);
  return name == nullptr ? "" : name;
}

}  // namespace

// The label of a quote whose first line is just a mark such as [!NOTE], in upper or lower case;
// null for any other quote, which is left as it is. On a match the mark is also taken out of the
// tree, so this must run before the quote's children are laid out.
const char* Layout::AlertLabel(cmark_node* quote) {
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
  // The parser may split the mark over several text nodes, so they are joined before the
  // comparison.
  for (; n != nullptr && cmark_node_get_type(n) == CMARK_NODE_TEXT; n = cmark_node_next(n)) {
    first += cmark_node_get_literal(n);
  }
  // Emphasis, a link or code on the first line means that it holds more than the mark.
  if (n != nullptr && cmark_node_get_type(n) != CMARK_NODE_SOFTBREAK &&
      cmark_node_get_type(n) != CMARK_NODE_LINEBREAK) {
    return nullptr;
  }
  while (!first.empty() && first.back() == ' ') first.pop_back();
  for (const auto& [name, label] : kAlerts) {
    std::string upper = first;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper != "[!" + std::string(name) + "]") continue;
    // The line break after the mark goes with it; without a break the mark is the whole paragraph,
    // which is then freed below.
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

// Adds one line to the document. A waiting marker of a list item or footnote takes the place of
// `prefix`, once: the lines after it get the prefix they are given.
void Layout::Emit(const Glyphs& prefix, const Glyphs& glyphs, uint32_t label) {
  LaidOutLine line;
  const Glyphs& front = marker_ ? *marker_ : prefix;
  line.reserve(front.size() + glyphs.size() + 1);
  if (label != 0) {
    line.push_back(LinePiece::Label(label, glyphs.empty() ? MarkdownPos{} : glyphs[0].pos));
  }
  for (const Glyph& g : front) AppendGlyph(g.ch, g.pos, line);
  // Only now, as `front` may refer to the marker itself.
  marker_.reset();
  AppendStyled(glyphs, line);
  // A line of blanks alone is an empty line.
  const bool blank = std::all_of(line.begin(), line.end(), [](const LinePiece& p) {
    // A label is no glyph, so a line that carries one is never cleared, and links to it keep their
    // target.
    return p.kind == LinePiece::Kind::kGlyph && p.ch == U' ';
  });
  if (blank) line.clear();
  line.shrink_to_fit();  // a long text holds millions of pieces: none to spare
  out_.lines.push_back(std::move(line));
}

// Puts an empty line before a block, never two in a row and none at the start of the document.
// While a marker waits there is none either: the block starts on the marker's own line, and the
// gap above the item was settled before.
void Layout::Gap(bool tight) {
  if (std::exchange(no_gap_, false)) return;
  if (tight || marker_ || out_.lines.empty() || out_.lines.back().empty()) return;
  out_.lines.emplace_back();
}

void Layout::EmitWrapped(const Glyphs& prefix, const Glyphs& hanging, const Glyphs& glyphs,
                         uint32_t label) {
  bool first = true;
  // Both prefixes must leave room for the text, so the narrower room counts for every line.
  WrapGlyphs(glyphs, std::min(Room(prefix), Room(hanging)), [&](Glyphs&& line) {
    Emit(first ? prefix : hanging, line, first ? label : 0);
    first = false;
  });
}

// Lays out and frees the blocks inside `node`, which itself stays for the caller to free. Below
// kMaxNesting levels an error is noted and the rest is dropped.
void Layout::Children(cmark_node* node, const Glyphs& prefix, bool tight) {
  const Nesting nesting(block_depth_);
  if (block_depth_ > kMaxNesting) {
    TooDeep(node, "block quotes and lists");
    return;
  }
  // Each block is freed once laid out, as at the top: the tree of one long block would
  // take many times the memory of its lines.
  for (cmark_node* n = cmark_node_first_child(node); n != nullptr;) {
    cmark_node* next = cmark_node_next(n);
    Block(n, prefix, tight);
    cmark_node_free(n);
    n = next;
  }
}

void Layout::Block(cmark_node* node, const Glyphs& prefix, bool tight) {
  const std::string type = TypeOf(node);
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_PARAGRAPH: {
      Gap(tight);
      Glyphs glyphs;
      Inlines(node, 0, glyphs);
      FreeChildren(node);  // before its lines are made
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
      // ReadHtmlBlock calls back into this object as its sink; these members carry the block's
      // prefix and spacing to those calls.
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
      // Each level of quote takes four columns: two blanks, the bar and a blank.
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
  // Other containers add nothing of their own: their blocks are laid out in the same place.
  Children(node, prefix, tight);
}

void Layout::Heading(cmark_node* node, const Glyphs& prefix) {
  const int level = cmark_node_get_heading_level(node);
  Glyphs glyphs;
  Inlines(node, 0, glyphs);
  // Every heading has a label, which links to it lead to; all but the one taken for
  // the title are entries of the contents.
  const uint32_t label = static_cast<uint32_t>(out_.label_lines.size() + 1);
  // The index of the line about to be emitted, so the gap above the heading must have been made
  // already, as Block does.
  out_.label_lines.push_back(out_.lines.size());
  // Only the first level-1 heading becomes the title, and none does when the front matter gave
  // one.
  const bool is_title = level == 1 && !out_.title && !has_title_;
  if (is_title) {
    std::string title;
    for (const Glyph& g : glyphs) {
      // One position for each character of the title, a hard break counting as a blank, so that
      // both stay in step.
      AppendUtf8(title, g.hard_break ? U' ' : g.ch);
      out_.title_pos.push_back(g.pos);
    }
    out_.title = title;
    out_.title_in_body = true;
  } else {
    MarkdownHeading heading{level, {}, label, out_.lines.size()};
    for (const Glyph& g : glyphs) {
      heading.text.push_back(LinePiece::Glyph(g.hard_break ? U' ' : g.ch, g.pos));
    }
    out_.headings.push_back(std::move(heading));
  }
  for (Glyph& g : glyphs) g.style |= kStrong;
  // All lines are wrapped before the rule is drawn, as it is as wide as the widest: a level-2
  // heading "Usage" gets five columns of it. Levels below 2 get none.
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

// Each item's marker waits in marker_ until the item's first line takes it; the lines after that
// are indented by the marker's width.
void Layout::List(cmark_node* node, const Glyphs& prefix) {
  const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
  const bool tight = cmark_node_get_list_tight(node) != 0;
  const int start = cmark_node_get_list_start(node);
  const char delim = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.';
  size_t items = 0;
  for (cmark_node* n = cmark_node_first_child(node); n != nullptr; n = cmark_node_next(n)) {
    ++items;
  }
  // The last number is the longest. A list of two items from 9 ends at 10, so there are two
  // digits, and the marks " 9. " and "10. " are both four columns wide.
  const size_t digits = std::to_string(start + static_cast<int>(items) - 1).size();
  int number = start;
  bool first = true;
  for (cmark_node *item = cmark_node_first_child(node), *next = nullptr; item != nullptr;
       item = next, ++number) {
    // Taken before the item is freed at the end of the round.
    next = cmark_node_next(item);
    // The gap above the first item was made by the caller, as the list's own.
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
    // A marker still waiting means that the item gave no line; left there, it could end up in
    // front of a later block.
    if (marker_) Emit(prefix, {});  // an empty item: its marker alone
    cmark_node_free(item);
  }
}

}  // namespace selfdoc::pack::markdown_walk

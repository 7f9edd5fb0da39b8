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
#include "packer/markdown_layout_walk.h"
#include "packer/markdown_nesting.h"
#include "packer/markdown_pieces.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {
namespace {
constexpr size_t kHtmlLinesNamed = 10;  // line ranges a warning names at most

struct ParserDeleter {
  void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
  void operator()(cmark_node* n) const { cmark_node_free(n); }
};

std::unique_ptr<cmark_node, NodeDeleter> Parse(std::string_view markdown) {
  const std::unique_ptr<cmark_parser, ParserDeleter> parser(
      cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_FOOTNOTES));
  if (cmark_syntax_extension* table = cmark_find_syntax_extension("table")) {
    cmark_parser_attach_syntax_extension(parser.get(), table);
  }
  cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
  return std::unique_ptr<cmark_node, NodeDeleter>(cmark_parser_finish(parser.get()));
}

}  // namespace

namespace markdown_walk {

void Layout::Document(cmark_node* doc, uint32_t first_line) {
  line_offset_ = static_cast<int>(first_line) - 1;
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
  if (!anchors_known_) anchors_ = HeadingAnchors(doc);
  while (cmark_node* n = cmark_node_first_child(doc)) {
    if (cmark_node_get_type(n) == CMARK_NODE_HEADING) Notes();
    Block(n, {}, false);
    cmark_node_free(n);  // unlinks it too
  }
}

void Layout::End() {
  Notes();
  for (auto& [name, note] : notes_) cmark_node_free(note);
  while (!out_.lines.empty() && out_.lines.back().empty()) out_.lines.pop_back();
}

std::vector<char32_t> Layout::CharsOf(std::string_view utf8, uint32_t line) {
  std::vector<char32_t> chars;
  chars.reserve(utf8.size());
  size_t run_start = 0;  // the characters of the line at hand, replaced a line at a time
  auto flush = [&] {
    const auto run = chars.begin() + static_cast<std::ptrdiff_t>(run_start);
    if (translit_ && std::any_of(run, chars.end(), [](char32_t c) {
          return Transliterator::NeedsReplacement(c, false);
        })) {
      const std::u32string text(run, chars.end());
      chars.resize(run_start);
      for (const ReplacedChar& r :
           transliterator_.Replace(text, false, line, out_.transliterated)) {
        chars.push_back(r.ch);
      }
    }
    run_start = chars.size();
  };
  for (size_t i = 0; i < utf8.size();) {
    const DecodedChar d = DecodeUtf8At(utf8, i);
    const char32_t ch = d.bad ? U'?' : d.ch;
    chars.push_back(ch);
    if (ch == U'\n') {
      flush();
      ++line;
    }
  }
  flush();
  return chars;
}

MarkdownPos Layout::PosOf(cmark_node* node) const {
  for (; node != nullptr; node = cmark_node_parent(node)) {
    const int line = LineOf(cmark_node_get_start_line(node));
    if (line > 0) {
      const uint32_t l = static_cast<uint32_t>(line);
      return {l, text_.CharColumn(l, static_cast<uint32_t>(cmark_node_get_start_column(node)))};
    }
  }
  return {};
}

void Layout::TooDeep(cmark_node* node, const char* what) {
  if (too_deep_) return;
  too_deep_ = true;
  const MarkdownPos pos = PosOf(node);
  out_.diagnostics.push_back({file_, pos.line, pos.column, Severity::kError, NestingMessage(what)});
}

int Layout::NoteNumber(cmark_node* reference) {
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

void Layout::Notes() {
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

}  // namespace markdown_walk

namespace {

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

// Why a piece of the text is refused, and what lets it be laid out.
std::string TooLargeBlockMessage(uint32_t first, uint32_t last, size_t elements, size_t bytes,
                                 bool whole) {
  const std::string message =
      "lines " + std::to_string(first) + " to " + std::to_string(last) +
      " are one Markdown block of about " + std::to_string(elements) +
      " elements (lines, list items, quotes, table cells, emphasis, links), more than the " +
      std::to_string(MostMarkdownPieceElements(bytes)) + " that a text of " +
      std::to_string(bytes) + " bytes may lay out at once";
  return message + (whole ? " (a text with a table, raw HTML or link reference definitions is "
                            "laid out at once)"
                          : "; empty lines followed by a heading or a paragraph between its "
                            "parts let it be laid out in parts");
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

MarkdownLayout LayOutMarkdown(std::string_view source, const std::string& file_name, bool translit,
                              size_t least_piece) {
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
    if (!front.other_lines.empty()) {
      layout.diagnostics.push_back(
          {file_name, front.other_lines[0], 1, Severity::kWarning,
           "the front matter is read for its title and language only; the rest is not shown (" +
               LineListText(front.other_lines) + ")"});
    }
  }

  if (const std::optional<uint32_t> line = DeeplyNestedLine(text.text())) {
    // Refused before the parse, whose tree would take far more memory than the text.
    layout.diagnostics.push_back(
        {file_name, *line, 1, Severity::kError, NestingMessage("block quotes and lists")});
    return layout;
  }
  cmark_gfm_core_extensions_ensure_registered();
  const std::string_view all = text.text();
  const std::vector<MarkdownPiece> found = MarkdownPieces(all, least_piece, kMarkdownPieceElements);
  // The lines before each piece, and the piece.
  std::vector<std::pair<uint32_t, std::string_view>> pieces;
  uint32_t lines_before = 0;
  for (size_t k = 0; k < found.size(); ++k) {
    const size_t end = k + 1 < found.size() ? found[k + 1].start : all.size();
    const std::string_view piece = all.substr(found[k].start, end - found[k].start);
    pieces.emplace_back(lines_before, piece);
    const uint32_t lines = static_cast<uint32_t>(std::count(piece.begin(), piece.end(), '\n'));
    if (found[k].elements > MostMarkdownPieceElements(all.size())) {
      // Refused before the parse, whose tree of the piece would take far more memory
      // than the text.
      const uint32_t last = lines_before + lines + (piece.empty() || piece.back() != '\n');
      layout.diagnostics.push_back({file_name, lines_before + 1, 1, Severity::kError,
                                    TooLargeBlockMessage(lines_before + 1, last, found[k].elements,
                                                         all.size(), MarkdownWhole(all))});
      return layout;
    }
    lines_before += lines;
  }

  // About the lines the text gives, made room for at once: a line and the gap after it
  // for each line of the text that holds something.
  size_t filled_lines = 0;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    if (all.substr(at, end - at).find_first_not_of(" \t\r") != std::string_view::npos) {
      ++filled_lines;
    }
    at = end + 1;
  }
  layout.lines.reserve(2 * filled_lines);
  markdown_walk::Layout lay(text, file_name, translit, layout.title.has_value(), layout);
  if (pieces.size() > 1 && all.find('#') != std::string_view::npos) {
    // Links may lead to headings of later pieces: their anchors are gathered first.
    HeadingAnchorList anchors;
    for (const auto& [before, piece] : pieces) AddHeadingAnchors(Parse(piece).get(), anchors);
    lay.SetAnchors(std::move(anchors.anchors));
  }
  for (const auto& [before, piece] : pieces) lay.Document(Parse(piece).get(), before + 1);
  lay.End();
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
    layout.title_in_body = true;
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
  if (!lay.continued().empty()) {
    layout.diagnostics.push_back(
        {file_name, lay.continued()[0], 1, Severity::kWarning,
         "code lines wider than the screen go on in the next line behind the continuation "
         "mark (" +
             LineListText(lay.continued()) + ")"});
  }
  return layout;
}

}  // namespace selfdoc::pack

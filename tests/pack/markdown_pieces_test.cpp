// A long Markdown text parsed in pieces: where the pieces start, and that the layout is
// the same as that of the text parsed whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "packer/diagnostics.h"
#include "packer/markdown_layout.h"
#include "packer/markdown_pieces.h"

namespace selfdoc::pack {
namespace {

// The lines (from 1) at which the pieces of `text` start, with pieces as small as can be.
std::vector<int> PieceLines(const std::string& text) {
  std::vector<int> lines;
  // The starts are byte offsets into `text`, turned into line numbers here so that the cases below
  // can be read against their Markdown.
  for (const size_t start : MarkdownPieceStarts(text, 0)) {
    int line = 1;
    for (size_t k = 0; k < start; ++k) line += text[k] == '\n';
    lines.push_back(line);
  }
  return lines;
}

TEST(MarkdownPieces, StartOnlyWhereEveryBlockHasEnded) {
  struct Case {
    const char* name;
    std::string markdown;
    // Begins with 1 in each case, as the text's own start counts; {1} alone means that the text
    // was not split.
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"paragraphs", "a\n\nb\n\nc\n", {1, 3, 5}},
      {"after a heading and a quote, not at a rule", "# A\n\n---\n\n> q\n\nb\n", {1, 5, 7}},
      {"not at an item of a list, nor its text", "- a\n\n- b\n\n  c\n\nd\n", {1, 7}},
      {"not at an ordered item", "1. a\n\n2. b\n", {1}},
      {"not inside fenced code", "```\na\n\nb\n```\n\nc\n", {1, 7}},
      {"nor at a shorter fence inside it", "````\na\n```\n\nb\n````\n\nc\n", {1, 8}},
      {"a text with a comment is one piece", "<!--\na\n\nb\n-->\n\nc\n", {1}},
      {"one with a script too", "<script>\na\n\nb\n</script>\n\nc\n", {1}},
      {"and one with a comment opened in a paragraph", "a <!-- b\n\nc -->\n\nd\n", {1}},
      {"at an indented line, nowhere", "a\n\n    code\n\nb\n", {1, 5}},
      {"a link reference definition holds everywhere", "[x]\n\nb\n\n[x]: /u\n", {1}},
      {"a footnote too", "a[^1]\n\nb\n\n[^1]: n\n", {1}},
      {"a table's rows may take in other blocks", "a\n\n| x |\n|---|\n\nb\n", {1}},
      {"fenced code opened in an item, then a line that ends the item",
       "- a\n  ```\n  x\n\nb\n\n```\nc\n\nd\n```\n\ne\n",
       {1}},
      {"fenced code opened in an item, then a fence less indented that opens another",
       "- a\n\n  ```\n  x\n ```\n\nb\n\nc\n```\n",
       {1}},
      {"fenced code after what may be raw HTML",
       "<div>\n```\n</div>\n\nb\n\n```\nc\n\nd\n```\n",
       {1}},
      {"and one with raw HTML that ends at an empty line", "<div>\na\n\nb\n", {1}},
      {"after a rule in the first column, whatever follows",
       "a\n---\n---\n- b\n* * *\nc\n  ___\nd\n",
       {1, 3, 4, 6}},
      {"not after a rule inside fenced code", "```\n---\na\n```\nb\n", {1}},
      {"after a # heading in the first column", "# a\n## b\n- c\n#d\ne\n  # f\ng\n", {1, 2, 3}},
      {"a text with a table is one piece", "---\na\n\nb\n| x |\n|---|\n", {1}},
      {"nor in one with raw HTML", "<div>\n---\na\n\n---\nb\n", {1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PieceLines(c.markdown), c.lines) << c.name;
  }
}

TEST(MarkdownPieces, PiecesAreAtLeastTheSizeAsked) {
  std::string text;
  for (int k = 0; k < 1000; ++k) text += "a\n\n";
  const std::vector<size_t> starts = MarkdownPieceStarts(text, 1000);
  // With a single start the loop below would check nothing and still pass.
  ASSERT_GT(starts.size(), 1u);
  // Measures from one start to the next, so the last piece, which may be shorter, is left out.
  // Paragraphs take 3 bytes here, so a piece that ends between two of them has at least 1002.
  for (size_t k = 1; k < starts.size(); ++k) EXPECT_GE(starts[k] - starts[k - 1], 1000u);
}

TEST(MarkdownPieces, PiecesEndAtTheElementsAskedToo) {
  std::string text;
  for (int k = 0; k < 1000; ++k) text += "a *b* c\n\n";
  // The text has 9000 bytes, far below SIZE_MAX, so it is the 100 elements that must end a piece
  // here.
  const std::vector<MarkdownPiece> pieces = MarkdownPieces(text, SIZE_MAX, 100);
  ASSERT_GT(pieces.size(), 1u);
  size_t elements = 0;
  for (size_t k = 0; k < pieces.size(); ++k) {
    // The last piece holds whatever is left and may fall short of 100.
    if (k + 1 < pieces.size()) {
      EXPECT_GE(pieces[k].elements, 100u);
    }
    // A piece must end at the first paragraph that brings it to 100 elements, so it goes over by
    // less than one paragraph's worth.
    EXPECT_LT(pieces[k].elements, 100u + MarkdownLineElements("a *b* c"));
    elements += pieces[k].elements;
  }
  // No element is lost or counted twice between pieces, and the empty lines add none.
  EXPECT_EQ(elements, 1000 * MarkdownLineElements("a *b* c"));
}

// A block that cannot be laid out in parts, of just as many elements as a text of its
// size may lay out at once, and of one line more: the first is laid out, the second
// refused before the parse, naming its lines.
TEST(MarkdownPieces, RefusesABlockOfMoreElementsThanTheTextMayHold) {
  struct Case {
    const char* name;
    std::string head;  // the block's first lines
    std::string line;  // and the line repeated after them
  };
  const Case cases[] = {
      {"a list of one-letter items", "", "- a\n"},
      {"a table of one-cell rows", "| a |\n| - |\n", "| a |\n"},
      {"a paragraph of one-letter lines", "", "a\n"},
      {"a paragraph of emphasis", "", "*a* _b_ `c` [d](e) &amp; <x>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t head_elements = 0;
    // Steps from one line of the head to the next: the table's starts at 0 and 6, then stops at
    // 12, its size. Each head line must end in \n, since npos + 1 is 0 and the loop would begin
    // again without end. An empty head skips it.
    for (size_t at = 0; at < c.head.size(); at = c.head.find('\n', at) + 1) {
      head_elements += MarkdownLineElements(c.head.substr(at, c.head.find('\n', at) - at));
    }
    const size_t per_line = MarkdownLineElements(c.line.substr(0, c.line.size() - 1));
    size_t lines = 0;  // the most that fit
    // The limit depends on the text's size, so it is asked for again with each line added. A count
    // equal to the limit still fits.
    while (head_elements + (lines + 1) * per_line <=
           MostMarkdownPieceElements(c.head.size() + (lines + 1) * c.line.size())) {
      ++lines;
    }
    for (const size_t n : {lines, lines + 1}) {
      std::string text = c.head;
      for (size_t k = 0; k < n; ++k) text += c.line;
      const MarkdownLayout layout = LayOutMarkdown(text, "doc.md", false);
      // The number of the block's last line: for the table, its 2 head lines plus n rows.
      const size_t last = n + static_cast<size_t>(std::count(c.head.begin(), c.head.end(), '\n'));
      // Stops at "about", so the wording after it can change without breaking the test.
      const std::string refusal = "doc.md:1:1: error: lines 1 to " + std::to_string(last) +
                                  " are one Markdown block of about";
      std::string messages;
      for (const Diagnostic& d : layout.diagnostics) messages += FormatDiagnostic(d) + "\n";
      if (n == lines) {
        EXPECT_FALSE(layout.lines.empty());
        // Other messages may appear for the text that fits; just the refusal must not.
        EXPECT_EQ(messages.find(refusal), std::string::npos) << messages;
      } else {
        EXPECT_TRUE(layout.lines.empty());
        // rfind from position 0 finds the refusal at the very beginning or not at all, so it has
        // to be the first message.
        EXPECT_EQ(messages.rfind(refusal, 0), 0u) << messages;
      }
    }
  }
}

// Everything the layout gives, as text, to compare in a failure.
std::string Dump(const MarkdownLayout& layout) {
  std::string out;
  auto pos = [&](MarkdownPos p) {
    out += "@" + std::to_string(p.line) + ":" + std::to_string(p.column);
  };
  for (const LaidOutLine& line : layout.lines) {
    for (const LinePiece& p : line) {
      out += std::to_string(static_cast<int>(p.kind)) + "," + std::to_string(p.code) + "," +
             std::to_string(p.repeat) + "," + std::to_string(p.label);
      pos(p.pos);
      out += " ";
    }
    // Ends empty lines too, so a missing or extra one shows up as a difference.
    out += "\n";
  }
  for (const MarkdownHeading& h : layout.headings) {
    out += "heading " + std::to_string(h.level) + " " + std::to_string(h.label) + " " +
           std::to_string(h.line) + "\n";
  }
  for (const size_t l : layout.label_lines) out += "label " + std::to_string(l) + "\n";
  out += "title " + layout.title.value_or("(none)") + "\n";
  for (const MarkdownPos& p : layout.title_pos) pos(p);
  for (const Diagnostic& d : layout.diagnostics) out += FormatDiagnostic(d) + "\n";
  return out;
}

TEST(MarkdownPieces, LayOutAsTheWholeText) {
  // Of every kind of block, links to headings before and after, the same heading twice,
  // characters without a glyph; and blocks right after rules and headings. (A text with
  // raw HTML or a table is one piece.)
  const std::string section =
      "## Part\n\nSee [the end](#the-end) and [this part](#part-1).\n\n"
      "- one\n- two\n\n  more of two\n\nAfter the list.\n\n"
      "```\ncode\n\n\tafter a tab\n```\n\n> quoted\n>\n> on\n\n"
      "1. first\n2. second\n\n    indented code\n\nSnow \u2603 and *emphasis* and `code`.\n\n"
      "***\n\n";
  // Has no empty line, so the splits within it can come from its rules and headings alone.
  const std::string after_rules =
      "## Part\nSee [the end](#the-end) and [this part](#part-1).\n"
      "- item\nlazy\n---\n- after a rule\n* * *\nA heading\n---\n> quote\n___\n"
      "    code\n- - -\ntext \u2603\n# Heading\n1. first\n## Next\n```\ncode\n```\n"
      "- item\n# Heading after a list\n> quote\n### Another\n---\nparagraph\n#\n";
  for (const std::string& repeated : {section, after_rules}) {
    std::string text = "# Title\n\n";
    // The repeats make "Part" a heading 40 times over. #part-1 means the second one, so the link
    // points forward from the first copy, to its own heading in the second and back from the later
    // ones: the numbering must run on across pieces.
    for (int k = 0; k < 40; ++k) text += repeated;
    text += "## The end\n\nLast.\n";
    // Makes sure that the text does split often; otherwise the comparison below would prove
    // nothing.
    ASSERT_GT(PieceLines(text).size(), 40u);
    for (const bool translit : {false, true}) {
      // The largest size keeps the text in one piece, and 0 below asks for the smallest pieces.
      const MarkdownLayout whole =
          LayOutMarkdown(text, "doc.md", translit, std::numeric_limits<size_t>::max());
      const MarkdownLayout pieces = LayOutMarkdown(text, "doc.md", translit, 0);
      // The dump holds positions and messages as well, so a line counted from the start of a piece
      // instead of the text would fail here.
      EXPECT_EQ(Dump(pieces), Dump(whole)) << "translit " << translit;
    }
  }
}

}  // namespace
}  // namespace selfdoc::pack

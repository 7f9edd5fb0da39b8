// Markdown in: the layout of each kind of block and inline, the contents menu, the title,
// and the messages at their places in the Markdown text.
#include "packer/markdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "pack_test_support.h"
#include "programs/test/harness.h"
#include "viewer/key_codes.h"

namespace selfdoc::pack {
namespace {

// The document's text with LF for its line ends, easier to read in a failure.
std::string Readable(const ConvertedText& c) {
  std::string text(c.text.begin(), c.text.end());
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

std::string AllMessages(const ConvertedText& c) {
  std::string all;
  for (const Diagnostic& d : c.diagnostics) all += FormatDiagnostic(d) + "\n";
  return all;
}

ConvertedText Convert(const std::string& markdown, MarkdownOptions options = {}) {
  return ConvertMarkdown(markdown, "doc.md", options);
}

TEST(Markdown, LaysOutEachKindOfBlockAndInline) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  struct Case {
    const char* name;
    std::string markdown;
    std::string document;
  };
  const Case cases[] = {
      {"a paragraph wraps at 80 columns", words + " " + words,
       "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu alpha beta\n"
       "gamma delta epsilon zeta eta theta iota kappa lambda mu\n"},
      {"emphasis is italic, strong emphasis the emphasis codes", "*it* **bold** ***both***",
       IT_ON "it" IT_OFF " " EM_ON "bold" EM_OFF " " EM_ON IT_ON "both" EM_OFF IT_OFF "\n"},
      {"an inner highlight that ends leaves the outer one on", "**a *b* c**",
       EM_ON "a " IT_ON "b" EM_OFF IT_OFF EM_ON " c" EM_OFF "\n"},
      {"a highlight over a wrap is closed and opened again on the next line",
       "**" + words + " " + words + "**",
       EM_ON "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu alpha beta" EM_OFF
             "\n" EM_ON "gamma delta epsilon zeta eta theta iota kappa lambda mu" EM_OFF "\n"},
      {"markup characters stand for themselves", "a \\*b\\* {x} ~y~ snake_case C:\\\\DOS",
       "a *b* {x} ~y~ snake_case C:\\DOS\n"},
      {"a code span stays whole", std::string(70, 'x') + " `a b c d e f g`",
       std::string(70, 'x') + "\na b c d e f g\n"},
      {"a link: its text and its address", "see [the site](https://example.com/a) now",
       "see the site <https://example.com/a> now\n"},
      {"an address that says no more than the text, or one inside the document",
       "<https://example.com> and [the top](#top)", "https://example.com and the top\n"},
      {"an image: its alt text", "![a cat](cat.png) sleeps", "a cat sleeps\n"},
      {"a hard break", "one\\\ntwo  \nthree\nfour", "one\ntwo\nthree four\n"},
      {"list items hang under their markers", "- " + words + " " + words + "\n- second\n  - nested",
       "- alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu alpha beta\n"
       "  gamma delta epsilon zeta eta theta iota kappa lambda mu\n"
       "- second\n"
       "  - nested\n"},
      {"ordered lists right-align their numbers", "9. nine\n10. ten\n\n    more",
       " 9. nine\n\n10. ten\n\n    more\n"},
      {"a block quote is indented", "> quoted\n>\n> again", "  \xB3 quoted\n\n  \xB3 again\n"},
      {"a code block is verbatim, indented, its tabs at stops of 8",
       "```\nif x:\n\ty = 1  # *no* markup\n```", "    if x:\n            y = 1  # *no* markup\n"},
      {"a code block indented less where its lines are wide", "    " + std::string(78, 'c'),
       "  " + std::string(78, 'c') + "\n"},
      {"a table in aligned columns",
       "| Name | Size |\n|:-----|-----:|\n| a | 1 |\n| long name | 12345 |",
       EM_ON "Name" EM_OFF "      \xB3  " EM_ON "Size" EM_OFF "\n"
             "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\n"
             "a         \xB3     1\n"
             "long name \xB3 12345\n"},
      {"a table too wide: one row a line",
       "| A | B |\n|---|---|\n| " + std::string(50, 'a') + " | " + std::string(40, 'b') + " |",
       EM_ON "A" EM_OFF " \xB3 " EM_ON "B" EM_OFF "\n" + std::string(50, 'a') + " \xB3\n  " +
           std::string(40, 'b') + "\n"},
      {"a thematic break", "a\n\n---\n\nb", "a\n\n" + std::string(80, '\xC4') + "\n\nb\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = Convert(c.markdown);
    EXPECT_EQ(AllMessages(converted), "");
    EXPECT_EQ(Readable(converted), c.document);
  }
}

TEST(Markdown, TitleComesFromTheFirstLevelOneHeading) {
  const ConvertedText c = Convert("# The *Guide*\n\nText.\n\n# Second\n");
  EXPECT_EQ(AllMessages(c), "");
  // The title heading is not in the contents; the other one is, and both stay in the body.
  EXPECT_EQ(Readable(c), "#The Guide\n" EM_ON "Contents" EM_OFF "\n\n" EM_ON "1" MARK "10." EM_OFF
                         " Second\n\n" EM_ON "The " IT_ON "Guide" EM_OFF IT_OFF
                         "\n\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\n\nText.\n\n" EM_ON "Second" EM_OFF
                         "\n\xCD\xCD\xCD\xCD\xCD\xCD\n");

  MarkdownOptions titled;
  titled.title = "Mine";
  titled.output = TitleOutput::kFile;
  EXPECT_EQ(Readable(Convert("# Theirs\n", titled)).substr(0, 6), "fMine\n");

  MarkdownOptions print;
  print.output = TitleOutput::kPrint;
  EXPECT_EQ(Readable(Convert("# Printable\n", print)).substr(0, 11), "pPrintable\n");
  const ConvertedText untitled = Convert("no heading\n", print);
  EXPECT_FALSE(untitled.ok());
  EXPECT_NE(AllMessages(untitled).find("has no level-1 heading to take it from: give --title"),
            std::string::npos);
}

TEST(Markdown, MessagesNameTheMarkdownLineAndColumn) {
  struct Case {
    const char* name;
    std::string markdown;
    MarkdownOptions options;
    std::string messages;
  };
  MarkdownOptions wrap;
  wrap.wrap = true;
  const Case cases[] = {
      {"a character without a glyph",
       "# T\n\nok\n\nsome \xE2\x82\xAC here\n",
       {},
       "doc.md:5:6: error: U+20AC '\xE2\x82\xAC' has no glyph in code page 437, the PC's "
       "character set; write EUR instead, or leave out --strict to have it written as 'EUR'\n"},
      {"in the title heading",
       "# Caf\xC4\x8C\n",
       {},
       "doc.md:1:6: error: U+010C '\xC4\x8C' has no glyph in code page 437, the PC's character "
       "set; leave out --strict to have it written as 'C'\n"},
      {"a code line too wide",
       "text\n\n```\n" + std::string(81, 'c') + "\n```\n",
       {},
       "doc.md:4:81: error: the line is 81 columns wide; a line shows at most 80 (a tab takes "
       "8, codes and hidden line numbers none); --wrap cuts a code line that is too wide\n"},
      {"cut with --wrap", "```\n" + std::string(81, 'c') + "\n```\n", wrap, ""},
      {"raw HTML, in one warning",
       "<div>\nx\n</div>\n\ntext <b>bold</b>\n\n<!-- a note -->\n",
       {},
       "doc.md:1:1: warning: raw HTML is left out of the document (lines 1-3, 5): a reader "
       "shows text, not HTML\n"},
      {"not UTF-8",
       "ok\n\nbad \xFF byte\n",
       {},
       "doc.md:3:5: error: not valid UTF-8 (byte 0xFF): the source text must be UTF-8\n"},
      {"a control character", "a\x1B[1m\n", {}, "doc.md:1:2: error: U+001B is a control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string all = AllMessages(Convert(c.markdown, c.options));
    EXPECT_EQ(all.substr(0, c.messages.size()), c.messages);
    EXPECT_EQ(c.messages.empty(), all.empty()) << all;
  }
  MarkdownOptions translit;
  translit.translit = true;
  const ConvertedText replaced =
      Convert("```\n" + std::string(78, 'x') + "\xE2\x80\xA6\n```\n", translit);
  EXPECT_FALSE(replaced.ok());  // the ellipsis becomes three full stops: 81 columns
  EXPECT_EQ(replaced.transliterated.total(), 1u);
}

TEST(Markdown, PlainTextHabitsKeepWorking) {
  // A byte order mark, CR LF and lone CR line ends, form feeds between pages.
  const ConvertedText c = Convert("\xEF\xBB\xBFone\r\ntwo\rthree\n\f\nfour\n");
  EXPECT_EQ(AllMessages(c), "");
  EXPECT_EQ(Readable(c), "one two three\n\nfour\n");
  EXPECT_EQ(c.form_feeds, 1u);
}

// Headings numbered h1, h2, ... with a paragraph each.
std::string Sections(int count) {
  std::string md = "# Title\n\n";
  for (int k = 1; k <= count; ++k) {
    md += "## Part " + std::to_string(k) + "\n\n" + (k % 3 == 0 ? "### Detail\n\n" : "") +
          "Text of part " + std::to_string(k) + ".\n\n";
  }
  return md;
}

// The reader of a converted text, on the test PC.
std::unique_ptr<ReaderRun> ReaderOf(const ConvertedText& c) {
  return std::make_unique<ReaderRun>(std::string(c.text.begin(), c.text.end()));
}

TEST(Markdown, ContentsMenuDigitsJumpToTheHeadings) {
  const ConvertedText c = Convert(Sections(4));
  ASSERT_EQ(AllMessages(c), "");
  {
    auto run = ReaderOf(c);
    ASSERT_FALSE(run->Run());
    EXPECT_EQ(run->Trimmed(1), "Title");
    EXPECT_EQ(run->Trimmed(2), "Contents");
    EXPECT_EQ(run->Trimmed(4), "1. Part 1");
    EXPECT_EQ(run->Trimmed(7), "   4. Detail");  // a level deeper: indented
    EXPECT_EQ(run->Trimmed(8), "5. Part 4");
    EXPECT_EQ(run->Attr(1, 4), kDeliveredHighlightAttr);
    EXPECT_EQ(run->Attr(4, 4), kDeliveredNormalAttr);
  }
  const struct {
    const char* key;
    const char* top;
  } jumps[] = {{"1", "Part 1"}, {"4", "Detail"}, {"5", "Part 4"}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.key);
    auto run = ReaderOf(c);
    run->pc.Type(j.key);
    ASSERT_FALSE(run->Run());
    EXPECT_EQ(run->Trimmed(2), j.top);
  }
}

TEST(Markdown, MoreThanNineHeadingsGoOnOverContentsPages) {
  // 12 parts and 4 details: 16 headings, on two contents pages.
  const ConvertedText c = Convert(Sections(12));
  ASSERT_EQ(AllMessages(c), "");
  auto first = ReaderOf(c);
  ASSERT_FALSE(first->Run());
  EXPECT_EQ(first->Trimmed(2), "Contents (1 of 2)");
  EXPECT_EQ(first->Trimmed(12), "9. Part 7");
  EXPECT_EQ(first->Trimmed(24), "Contents (2 of 2)");  // the next page's first line

  // PgDn shows the second page from its first line; its digits lead to its headings.
  auto second = ReaderOf(c);
  second->pc.Press(kPgDnKey);
  second->pc.Type("6");
  ASSERT_FALSE(second->Run());
  EXPECT_EQ(second->Trimmed(2), "Part 12");
  auto page = ReaderOf(c);
  page->pc.Press(kPgDnKey);
  ASSERT_FALSE(page->Run());
  EXPECT_EQ(page->Trimmed(2), "Contents (2 of 2)");
  EXPECT_EQ(page->Trimmed(4), "1. Part 8");
}

TEST(MarkdownCommand, ChoosesMarkdownByNameAndSaysWhenMarkupLooksLikeIt) {
  testing::ScratchDir dir;
  dir.Write("selfdoc", testing::FakeReader(), 0755);
  const std::string self = dir.Path("selfdoc-pack");
  const std::string guide = dir.Write("guide.md", "# Guide\n\n## Start\n\nSome **bold** text.\n");
  const testing::ToolRun packed = testing::RunPackTool({guide, "-o", dir.Path("r")}, self);
  ASSERT_EQ(packed.code, 0) << packed.err;
  const std::vector<uint8_t> text = testing::BlockOf(dir.Read("r")).text;
  EXPECT_EQ(std::string(text.begin(), text.begin() + 7), "#Guide\r");

  struct Case {
    std::vector<std::string> args;
    int code;
    std::string first_line;  // of the messages
  };
  const std::string notes = dir.Write("notes.txt", "Usage\n\n## Options\n\nSome **bold**.\n");
  const std::string wide = dir.Write("wide.txt", std::string(81, 'w') + "\n");
  const Case cases[] = {
      {{"--markup", guide, "-o", dir.Path("x")},
       1,
       "selfdoc-pack: " + guide +
           " looks like Markdown (its name ends in .md), which this packing does not read as "
           "such; give --markdown to pack it as Markdown (with a contents menu), or --plain "
           "for text without markup"},
      // Plain text unless asked: the markup names the mode that packs it.
      {{notes, "-o", dir.Path("x")}, 0, ""},
      {{"--markup", notes, "-o", dir.Path("x")},
       1,
       "selfdoc-pack: " + notes + " looks like Markdown (line 3 reads \"## Options\"), which"},
      {{"--markdown", notes, "-o", dir.Path("x")}, 0, ""},
      {{"--plain", wide, "-o", dir.Path("x")},
       0,
       wide + ":1:1: warning: lines wider than 80 columns are wrapped at blanks (line 1); "
              "--strict refuses them\n"},
      {{"--plain", "--strict", wide, "-o", dir.Path("x")},
       1,
       "selfdoc-pack: give --wrap to wrap the lines wider than 80 columns at blanks"},
      {{"--plain", "--markdown", guide, "-o", dir.Path("x")},
       2,
       "selfdoc-pack: --plain and --markdown say how to read INPUT in two ways; give one of "
       "them"},
      {{"--raw", guide, "-o", dir.Path("x")}, 0, ""},  // bytes as they stand: a warning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const testing::ToolRun run = testing::RunPackTool(c.args, self);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (!c.first_line.empty()) {
      EXPECT_EQ(run.err.substr(0, c.first_line.size()), c.first_line);
    }
  }
}

}  // namespace
}  // namespace selfdoc::pack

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
  // The bytes stay in code page 437 and include the title line, if there is one. The expected
  // strings are therefore written with bytes such as \xC4, not in UTF-8.
  std::string text(c.text.begin(), c.text.end());
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// Errors and warnings both end up in the string, one to a line, so an empty result means that the
// conversion had nothing at all to say.
std::string AllMessages(const ConvertedText& c) {
  std::string all;
  for (const Diagnostic& d : c.diagnostics) all += FormatDiagnostic(d) + "\n";
  return all;
}

// Read as standard input, which gives no title of its own (a file's name would be the
// title of a text without headings), so that a case shows its body alone; the messages
// then name doc.md.
ConvertedText Convert(const std::string& markdown, MarkdownOptions options = {}) {
  ConvertedText converted = ConvertMarkdown(markdown, "-", options);
  for (Diagnostic& d : converted.diagnostics) {
    if (d.file == "-") d.file = "doc.md";
  }
  return converted;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t k = 0; k < times; ++k) out += piece;
  return out;
}

TEST(Markdown, LaysOutEachKindOfBlockAndInline) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  struct Case {
    const char* name;
    std::string markdown;
    std::string document;
    std::string messages = "";  // what the packing changed, said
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
      {"a code span stays whole, underlined", std::string(70, 'x') + " `a b c d e f g`",
       std::string(70, 'x') + "\n" UL_ON "a b c d e f g" UL_OFF "\n"},
      {"a word too wide goes on behind the mark", "see https://example.com/" + std::string(80, 'p'),
       "see\nhttps://example.com/" + std::string(60, 'p') + "\n\xAF" + std::string(20, 'p') + "\n"},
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
      {"a code line too wide goes on behind the mark, as indented",
       "```\nshort\n" + std::string(78, 'c') + "\n```",
       "    short\n    " + std::string(76, 'c') +
           "\n    \xAF"
           "cc\n",
       "doc.md:3:1: warning: code lines wider than the screen go on in the next line behind "
       "the continuation mark (line 3)\n"},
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
    EXPECT_EQ(AllMessages(converted), c.messages);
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
  EXPECT_NE(AllMessages(untitled).find("has no heading to take it from: give --title"),
            std::string::npos);
}

TEST(Markdown, MessagesNameTheMarkdownLineAndColumn) {
  struct Case {
    const char* name;
    std::string markdown;
    MarkdownOptions options;
    std::string messages;
  };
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
      {"HTML scripts, styles and comments, in one warning",
       "<div>\nx\n</div>\n\ntext <b>bold</b> <!-- a note -->\n\n<script>\nx()\n</script>\n"
       "<style>p {}</style>\n",
       {},
       "doc.md:5:1: warning: HTML scripts, styles and comments are left out of the document "
       "(lines 5, 7-10): a reader shows text\n"},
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
  // The ellipsis becomes three full stops, 81 columns: the line goes on in the next.
  EXPECT_EQ(Readable(replaced), "    " + std::string(76, 'x') +
                                    "\n    \xAF"
                                    "xx...\n");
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
    // Each third part also gets a level-3 heading: 4 parts make 5 headings below the title, 12
    // parts make 16.
    md += "## Part " + std::to_string(k) + "\n\n" + (k % 3 == 0 ? "### Detail\n\n" : "") +
          "Text of part " + std::to_string(k) + ".\n\n";
  }
  return md;
}

// The reader of a converted text, on the test PC.
std::unique_ptr<ReaderRun> ReaderOf(const ConvertedText& c) {
  // The bytes go in as they would stand in a block, title line included, since the reader takes
  // the title from there.
  return std::make_unique<ReaderRun>(std::string(c.text.begin(), c.text.end()));
}

// What GitHub's Markdown adds to CommonMark, as a reader shows it.
TEST(Markdown, AlertsFootnotesAndFrontMatter) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string document;
  };
  const Case cases[] = {
      {"an alert: a block quote with its label", "> [!TIP]\n> Press F1.\n\n> [!warning]\n> Hot.",
       "  \xB3 " EM_ON "Tip:" EM_OFF "\n  \xB3 Press F1.\n\n  \xB3 " EM_ON "Warning:" EM_OFF
       "\n  \xB3 Hot.\n"},
      {"a block quote that only looks like one", "> [!TIP] and more", "  \xB3 [!TIP] and more\n"},
      {"footnotes: numbered, at the end of their section",
       "One[^a] two[^b] one again[^a].\n\n## Next\n\nThree[^c].\n\n[^b]: Bee.\n[^a]: Ay.\n[^c]: "
       "Sea.\n",
       "#Next\nOne[1] two[2] one again[1].\n\n[1] Ay.\n\n[2] Bee.\n\n" EM_ON "Next" EM_OFF
       "\n\xC4\xC4\xC4\xC4\n\nThree[3].\n\n[3] Sea.\n"},
      {"front matter: never shown", "---\ntitle: Known Variables\ncategory: env\n---\n\nText.",
       "#Known Variables\nText.\n"},
      {"a relative link keeps its address", "See [the notes](docs/NOTES.md).",
       "See the notes <docs/NOTES.md>.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = Convert(c.markdown);
    EXPECT_TRUE(converted.ok()) << AllMessages(converted);
    EXPECT_EQ(Readable(converted), c.document);
  }
  const ConvertedText lang = Convert("---\nlang: de-CH\ntitle: \"Hallo\"\n---\n# Kopf\n");
  EXPECT_EQ(lang.lang, "de-CH");
  EXPECT_EQ(Readable(lang).substr(0, 7), "#Hallo\n");  // the heading is a contents entry
  EXPECT_NE(Readable(lang).find(" Kopf\n"), std::string::npos);
  // What the front matter holds besides is not shown, and said so.
  EXPECT_EQ(AllMessages(Convert("---\ntitle: Known Variables\ncategory: env\n---\n\nText.")),
            "doc.md:3:1: warning: the front matter is read for its title and language only; the "
            "rest is not shown (line 3)\n");
}

// Raw HTML is read as a browser reads it: its text, links, images, line breaks, lists,
// quotes, details and tables kept as their Markdown forms would show them.
TEST(Markdown, RawHtmlKeepsItsText) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string document;
  };
  const Case cases[] = {
      {"a centred logo with a link, a line break, highlights",
       "<p align=\"center\">\n  <a href=\"https://example.com\"><img alt=\"The logo\" "
       "src=\"l.png\"></a>\n  <br>\n  <b>Fast</b> &amp; <code>free</code>\n</p>",
       "The logo <https://example.com>\n" EM_ON "Fast" EM_OFF " & " UL_ON "free" UL_OFF "\n"},
      {"details: the summary as a line, the Markdown inside as Markdown",
       "<details>\n<summary>More</summary>\n\nHidden *text*.\n\n</details>",
       EM_ON "More" EM_OFF "\n\nHidden " IT_ON "text" IT_OFF ".\n"},
      {"a table as a table",
       "<table>\n<tr><th>Name</th><th>Role</th></tr>\n<tr><td>Ann</td><td>Lead</td></tr>\n"
       "</table>",
       EM_ON "Name" EM_OFF " \xB3 " EM_ON "Role" EM_OFF "\n\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4"
             "\xC4\nAnn  \xB3 Lead\n"},
      {"lists, nested", "<ul><li>one</li><li>two<ol start=\"3\"><li>three</li></ol></li></ul>",
       "- one\n- two\n  3. three\n"},
      {"a quote and code", "<blockquote>said</blockquote>\n<pre>a  b\n c</pre>",
       "  \xB3 said\n\n    a  b\n     c\n"},
      {"inline tags in a paragraph",
       "Text <b>bold</b>, <a href=\"https://x.example\">a link</a>,<br>a break, <img alt=\"an "
       "icon\"> and <em>more</em>.",
       "Text " EM_ON "bold" EM_OFF ", a link <https://x.example>,\na break, an icon and " IT_ON
       "more" IT_OFF ".\n"},
      {"an unclosed tag ends with its paragraph", "Some <b>bold\n\nplain",
       "Some " EM_ON "bold" EM_OFF "\n\nplain\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = Convert(c.markdown);
    EXPECT_EQ(AllMessages(converted), "");
    EXPECT_EQ(Readable(converted), c.document);
  }
  // Markup nested past any real depth is refused as Markdown's is.
  const ConvertedText deep = Convert(Repeat("<blockquote>", 200) + "x");
  EXPECT_NE(AllMessages(deep).find("doc.md:1:"), std::string::npos);
  EXPECT_NE(AllMessages(deep).find("HTML elements are nested more than 32 deep"),
            std::string::npos);
}

// The title: the front matter's, the first level-1 heading, the first heading of any
// level, the file's name; the last two with a warning.
TEST(Markdown, TitleFallsBackToAnyHeadingThenTheFileName) {
  const ConvertedText heading = ConvertMarkdown("Intro.\n\n## Getting started\n", "doc.md", {});
  EXPECT_EQ(Readable(heading).substr(0, 17), "#Getting started\n");
  EXPECT_EQ(AllMessages(heading),
            "doc.md:3:4: warning: the text has no level-1 heading: its first heading is taken "
            "for the title; give --title to choose one\n");
  const ConvertedText none = ConvertMarkdown("Just text.\n", "notes/todo.md", {});
  EXPECT_EQ(Readable(none), "#todo.md\nJust text.\n");
  EXPECT_EQ(AllMessages(none),
            "notes/todo.md:1:1: warning: the text has no heading to take its title from: the "
            "title is its file name, todo.md; give --title to choose one\n");
  MarkdownOptions titled;
  titled.title = "Mine";
  EXPECT_EQ(AllMessages(ConvertMarkdown("Just text.\n", "todo.md", titled)), "");
}

// A text's own table of contents (links to its headings) works as a menu: each link is
// an entry with a key, the keys 1 to 9 over and over, so that the first entry of a key on
// the screen is the one it chooses.
TEST(Markdown, LinksToHeadingsAreMenuEntries) {
  std::string md = "# Guide\n\n";
  for (int k = 1; k <= 12; ++k) {
    md += "- [Step " + std::to_string(k) + "](#step-" + std::to_string(k) + ")\n";
  }
  md += "- [Nowhere](#nowhere)\n- [Dup](#step-1-1)\n\n";
  for (int k = 1; k <= 12; ++k)
    md += "## Step " + std::to_string(k) + "\n\nText " + std::to_string(k) + ".\n\n";
  md += "## Step 1\n\nThe second one.\n";
  const ConvertedText c = Convert(md);
  ASSERT_EQ(AllMessages(c), "");
  auto first = ReaderOf(c);
  ASSERT_FALSE(first->Run());
  const std::string toc = Readable(c);
  EXPECT_NE(toc.find("- " EM_ON "3" MARK), std::string::npos) << toc;
  const struct {
    const char* keys;
    const char* top;
  } jumps[] = {{"3", "Step 3"}, {"1", "Step 1"}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.keys);
    auto run = ReaderOf(c);
    run->pc.Type(j.keys);
    ASSERT_FALSE(run->Run());
    EXPECT_EQ(run->Trimmed(2), j.top);
  }
  // The tenth link has the key 1 again; with the first one scrolled off, 1 chooses it.
  // The link to no heading is text; the one to the second "Step 1" leads there.
  for (int row = 2; row <= 24; ++row) {
    const std::string line = first->Trimmed(row);
    if (line.find("Step 10") != std::string::npos) {
      EXPECT_EQ(line, "- 1. Step 10");
    }
    if (line.find("Nowhere") != std::string::npos) {
      EXPECT_EQ(line, "- Nowhere");
    }
    if (line.find("Dup") != std::string::npos) {
      EXPECT_EQ(line, "- 5. Dup");
    }
  }
}

TEST(Markdown, ContentsMenuDigitsJumpToTheHeadings) {
  // The menu entries are Part 1, Part 2, Part 3, Detail and Part 4, so Detail has digit 4 and Part
  // 4 has digit 5.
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
    // The arguments are column, then row. In "1. Part 1" the digit in column 1 is highlighted and
    // the name, from column 4, is normal.
    EXPECT_EQ(run->Attr(1, 4), kDeliveredHighlightAttr);
    EXPECT_EQ(run->Attr(4, 4), kDeliveredNormalAttr);
  }
  const struct {
    const char* key;
    const char* top;
  } jumps[] = {{"1", "Part 1"}, {"4", "Detail"}, {"5", "Part 4"}};
  for (const auto& j : jumps) {
    SCOPED_TRACE(j.key);
    // A new reader for each key, so that every jump starts from the contents and not from where
    // the last one ended. Keys are typed before Run, and the screen is read after it.
    auto run = ReaderOf(c);
    run->pc.Type(j.key);
    ASSERT_FALSE(run->Run());
    // A jump puts the heading's line at the top of the text, on row 2 just under the title.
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
  // Parts 1 to 7 and the details after parts 3 and 6 make nine entries, as many as there are
  // digits, so Part 7 comes last, on row 12.
  EXPECT_EQ(first->Trimmed(12), "9. Part 7");
  EXPECT_EQ(first->Trimmed(24), "Contents (2 of 2)");  // the next page's first line

  // PgDn shows the second page from its first line; its digits lead to its headings.
  auto second = ReaderOf(c);
  second->pc.Press(kPgDnKey);
  // Digits start again on each page. The second has Part 8, Part 9, Detail, Part 10, Part 11 and
  // Part 12 in that order, so 6 leads to Part 12.
  second->pc.Type("6");
  ASSERT_FALSE(second->Run());
  EXPECT_EQ(second->Trimmed(2), "Part 12");
  // Another run stops after PgDn, because the jump above has already left the contents page.
  auto page = ReaderOf(c);
  page->pc.Press(kPgDnKey);
  ASSERT_FALSE(page->Run());
  EXPECT_EQ(page->Trimmed(2), "Contents (2 of 2)");
  EXPECT_EQ(page->Trimmed(4), "1. Part 8");
}

// Nesting far deeper than any text goes (which once took memory with the square of the
// depth, then ran the layout out of stack) is refused with a message at its line.
TEST(Markdown, RefusesNestingDeeperThanAnyTextGoes) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string place;
  };
  const std::string intro = "# Deep\n\ntext\n\n";
  const Case cases[] = {
      {"block quotes on one line", intro + Repeat("> ", 16000) + "x\n", "doc.md:5:1:"},
      {"bullet lists on one line", intro + Repeat("- ", 11000) + "x\n", "doc.md:5:1:"},
      {"ordered lists on one line", intro + Repeat("1. ", 10300) + "x\n", "doc.md:5:1:"},
      {"mixed on one line", intro + Repeat("> * 2) ", 400) + "x\n", "doc.md:5:1:"},
      {"lists nested by indenting, line by line",
       [] {
         std::string md = "# Deep\n\n";
         for (size_t k = 0; k < 40; ++k) md += std::string(2 * k, ' ') + "- item\n";
         return md;
       }(),
       "doc.md:"},
      {"emphasis", intro + Repeat("*", 58000) + "x" + Repeat("*", 58000) + "\n", "doc.md:5:"},
      {"strong emphasis", intro + Repeat("**", 29000) + "x" + Repeat("**", 29000) + "\n",
       "doc.md:5:"},
      // With a link definition of a long title after it, which shows nothing, so that the
      // line is not too many elements for the text's size.
      {"images in images",
       intro + Repeat("![", 20000) + "x" + Repeat("](u)", 20000) + "\n\n[x]: /u \"" +
           std::string(72000, 'a') + "\"\n",
       "doc.md:5:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = Convert(c.markdown);
    EXPECT_FALSE(converted.ok());
    const std::string all = AllMessages(converted);
    EXPECT_EQ(all.rfind(c.place, 0), 0u) << all;
    EXPECT_NE(all.find("nested more than 32 deep here"), std::string::npos) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;  // said once
  }
  // As deep as a text goes, and a row of rules that looks like list markers: laid out.
  for (const std::string& fine :
       {Repeat("> ", 8) + "x\n", Repeat("- ", 8) + "x\n", Repeat("- ", 40) + "\n",
        Repeat("**a ", 8) + Repeat("b** ", 8) + "\n"}) {
    SCOPED_TRACE(fine);
    EXPECT_EQ(AllMessages(Convert(fine)), "");
  }
}

// A text far larger than a reader is still read whole for its messages, and refused for
// its size once: a row of thematic breaks gives 80 columns for every 4 bytes.
TEST(Markdown, ATextFarTooLargeIsRefusedForItsSizeOnce) {
  const ConvertedText rules = Convert(Repeat("***\n", 20000) + "caf\xE2\x82\xAC\n");
  const std::string all = AllMessages(rules);
  EXPECT_NE(all.find("doc.md:20001:4: error: U+20AC"), std::string::npos) << all;
  EXPECT_NE(all.find("error: the document needs "), std::string::npos) << all;
  EXPECT_NE(all.find("error: the document has 40001 lines"), std::string::npos) << all;
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3) << all;
  EXPECT_GT(rules.size(), 20000u * 80);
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

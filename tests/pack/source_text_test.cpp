/*
 * Feeds source texts and raw document bytes to the converter and the raw checker, and compares the
 * bytes, messages and counts that come back with those spelled out in each case. Convert calls
 * ConvertSource under the file name doc.txt; tests that need plain text, wrapping or
 * transliteration fill in SourceOptions themselves. TextOf and AllMessages turn a result into
 * strings that can be compared whole. Lines and columns in messages count from 1, and a column is
 * a character of the source, not a byte or a column of the screen. Raw bytes go straight to
 * CheckRawText.
 */
#include "packer/source_text.h"
#include "pack_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

std::string TextOf(const ConvertedText& c) {
  return {c.text.begin(), c.text.end()};
}

// The result is empty when there is no message at all, warnings included. Comparing it with ""
// therefore asks for more than ok(), which stays true after a warning.
std::string AllMessages(const ConvertedText& c) {
  std::string all;
  for (const Diagnostic& d : c.diagnostics) all += FormatDiagnostic(d) + "\n";
  return all;
}

// No title and an empty title differ: the first gives no title line, the second a line with just
// the flag. The braces fill the first two fields of SourceOptions by position, and the other
// options keep their defaults, so a character without a glyph is refused here and not replaced.
ConvertedText Convert(const std::string& source, const std::optional<std::string>& title = {},
                      TitleOutput output = TitleOutput::kNone) {
  return ConvertSource(source, "doc.txt", {title, output});
}

TEST(SourceText, ConvertsMarkupToTheFormatsBytes) {
  struct Case {
    const char* source;
    std::string text;
  };
  // A literal is split after a hex escape where the next letter would be read as one more hex
  // digit, as with the b of bom. In *3{>1}.* Go the braces become a mark and the digit 1, and the
  // point behind ends the number. The last line gets a CR even if the source has no line end
  // there, and a final line end adds no empty line: a\r\nb\r\n gives a\rb\r.
  const Case cases[] = {
      {"Plain", "Plain\r"},
      {"Fine, Press", "Fine, Press\r"},  // only #, f and p are title flags
      {"*bold* word", EM_ON "bold" EM_OFF " word\r"},
      {"_under_ and ~it~", UL_ON "under" UL_OFF " and " IT_ON "it" IT_OFF "\r"},
      {"(*x*), \"_y_\"", "(" EM_ON "x" EM_OFF "), \"" UL_ON "y" UL_OFF "\"\r"},
      {"*two words*", EM_ON "two words" EM_OFF "\r"},
      // Inside words and between blanks the markers are plain characters.
      {"snake_case 2*3 a * b x~y", "snake_case 2*3 a * b x~y\r"},
      {"\\* \\_ \\~ \\{ \\} \\\\ C:\\DOS }", "* _ ~ { } \\ C:\\DOS }\r"},
      {"{em}a{/em}{ul}b{/ul}{it}c{/it}", EM_ON "a" EM_OFF UL_ON "b" UL_OFF IT_ON "c" IT_OFF "\r"},
      {"ab{em}cd{/em}ef", "ab" EM_ON "cd" EM_OFF "ef\r"},
      {"*3{>1}.* Go", EM_ON "3" MARK "1." EM_OFF " Go\r"},
      {"*1*{>1}", EM_ON "1" EM_OFF MARK "1\r"},  // codes between the key and the mark
      {"1{>001}", "1" MARK "001\r"},             // the digits as written
      {"\ttab", "\ttab\r"},
      {"a\r\nb\r\n", "a\rb\r"},
      {"a\n\nb", "a\r\rb\r"},
      {"\xEF\xBB\xBF"
       "bom",
       "bom\r"},
      {"Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "Caf\x82 \xC9\xCD\xBB\r"},
      {"\xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x99\xC2\xA7\xE2\x86\x90",
       "\x01\x07\x0A\x15\x1B\r"},  // ☺•◙§←
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ConvertedText converted = Convert(c.source);
    EXPECT_EQ(AllMessages(converted), "");
    EXPECT_EQ(TextOf(converted), c.text);
  }
}

TEST(SourceText, TitleLineFromTheOptions) {
  EXPECT_EQ(TextOf(Convert("body", "Guide", TitleOutput::kPrint)), "pGuide\rbody\r");
  EXPECT_EQ(TextOf(Convert("body", "Guide", TitleOutput::kFile)), "fGuide\rbody\r");
  EXPECT_EQ(TextOf(Convert("body", "", TitleOutput::kNone)), "#\rbody\r");
  // Behind a title line, a body line may begin with a title flag.
  EXPECT_EQ(TextOf(Convert("press", "T")), "#T\rpress\r");
  // The title is literal text: markup is not read there, and the glyphs of the codes,
  // which the title row shows as such, are allowed.
  EXPECT_EQ(TextOf(Convert("body", "*A* \xE2\x99\xA5\tB")), "#*A* \x03\tB\rbody\r");
  // A title and no body.
  const ConvertedText title_only = Convert("", "T");
  // An empty source alone is an error, but with a title the title line is enough to make a
  // document. That line does not count in body_lines.
  EXPECT_TRUE(title_only.ok()) << AllMessages(title_only);
  EXPECT_EQ(title_only.body_lines, 0u);
}

TEST(SourceText, LabelsResolveToBodyLineNumbersAfterTheTitle) {
  const std::string source =
      "Contents\n"
      "  *1{>intro}.* Introduction\n"
      "  *2{>end}.* The end {#top}\n"
      "{#intro}Introduction\n"
      "  3{>top} back\n"
      "The end{#end}\n";
  for (const std::optional<std::string>& title :
       {std::optional<std::string>(), std::optional<std::string>("Manual")}) {
    SCOPED_TRACE(title ? "with a title" : "without a title");
    const ConvertedText c = Convert(source, title);
    ASSERT_TRUE(c.ok()) << AllMessages(c);
    const std::string text = TextOf(c);
    EXPECT_NE(text.find(EM_ON "1" MARK "4." EM_OFF), std::string::npos);
    EXPECT_NE(text.find(EM_ON "2" MARK "6." EM_OFF), std::string::npos);
    EXPECT_NE(text.find("3" MARK "3 back"), std::string::npos);
    EXPECT_EQ(text.find('{'), std::string::npos);
  }
}

TEST(SourceText, FaultsAreReportedWhereTheyAre) {
  struct Case {
    std::string source;
    uint32_t line, column;
    const char* message;
  };
  // The width cases, worked out: 1{>1} and 80 x show 81 columns, and as the target takes source
  // columns 2 to 5, the last x is at 85. 79 x and two escaped stars are 81 columns too, and the
  // second escape starts at 79 + 2 + 1 = 82. A tab takes 8 columns wherever it stands, so 76 x and
  // a tab are 84, told at the tab, column 77.
  const Case cases[] = {
      {"*open", 1, 1, "emphasis opened by '*' is not closed on this line"},
      {"ok\n_open", 2, 1, "underline opened by '_' is not closed"},
      {"*a *b*", 1, 4, "emphasis is already open since column 1"},
      {"1{>nowhere}", 1, 2, "no line has the label 'nowhere'"},
      {"{#a}\n{#a}", 2, 1, "the label 'a' is already given to line 1"},
      {"{#9a}", 1, 1, "'9a' is not a label name"},
      {"1{>a b}", 1, 2, "neither a line number nor a label name"},
      {"1{>}", 1, 2, "needs a line number or a label"},
      {"{bogus}", 1, 1, "unknown markup {bogus}"},
      {"x {em", 1, 3, "not closed by '}'"},
      {"1{>0}", 1, 2, "menu target 0 is not a line of the document: targets run from 1 to 1"},
      {"1{>3}\nb", 1, 2, "menu target 3 is not a line of the document: targets run from 1 to 2"},
      {"x{>1}", 1, 2, "needs its key, a digit 1 to 9, right before it"},
      {" {>1}", 1, 2, "needs its key"},
      {"0{>1}", 1, 2, "0 is not a menu key"},
      {"1{>1}2", 1, 6, "a digit right after a menu target"},
      {"1{>12345}", 1, 2, "has 5 digits; the reader reads at most 4"},
      {"5 \xE2\x82\xAC", 1, 3, "U+20AC '\xE2\x82\xAC' has no glyph in code page 437"},
      {"\xE2\x80\x94", 1, 1, "write - instead"},
      {"a\xE2\x99\xA0", 1, 2,
       "byte 6 in code page 437, which the document format keeps for the "
       "emphasis-on code"},
      {"a\xE2\x99\xAA", 1, 2, "keeps for the line end"},
      {"a\rb", 1, 2, "a carriage return inside a line"},
      {"ok\n\xFF", 2, 1, "not valid UTF-8 (byte 0xFF)"},
      {std::string(81, 'x'), 1, 81, "the line is 81 columns wide; a line shows at most 80"},
      {std::string(10, '\t') + "x", 1, 11, "81 columns wide"},
      {std::string(76, 'x') + "\t", 1, 77, "84 columns wide"},
      // Found in the document's bytes, told at the source's columns: escapes take two,
      // a target's hidden digits and the guard of a first line like a title flag none.
      {std::string(79, 'x') + "\\*\\*", 1, 82, "81 columns wide"},
      {"1{>1}" + std::string(80, 'x'), 1, 85, "81 columns wide"},
      {"#" + std::string(80, 'x'), 1, 81, "81 columns wide"},
      {"", 1, 1, "the document is empty"},
      {"{em}a{/em}ZZZZZ", 1, 6, "block marker"},
      {std::string("a\0b", 3), 1, 2, "U+0000 is a control character"},
      {"a\x1B[1m", 1, 2,
       "U+001B is a control character, which a source text cannot hold (for "
       "the PC's symbol of byte 27, write U+2190 '\xE2\x86\x90')"},
      {"\x7F", 1, 1, "(for the PC's symbol of byte 127, write U+2302 '\xE2\x8C\x82')"},
      {"a\x06", 1, 2, "U+0006 is a control character, which a source text cannot hold"},
      {"x\xC2\x85", 1, 2, "U+0085 is a control character"},
      {"\f", 1, 1, "U+000C is a control character"},
      {"a\xE2\x97\x8B"
       "b",
       1, 2,
       "U+25CB '\xE2\x97\x8B' is byte 9 in code page 437, which the document format keeps "
       "for the tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const ConvertedText converted = Convert(c.source);
    EXPECT_FALSE(converted.ok());
    // One matching message is enough, and others beside it are not looked at; the next test pins
    // down a full list and its order.
    const bool found = std::any_of(
        converted.diagnostics.begin(), converted.diagnostics.end(), [&](const Diagnostic& d) {
          return d.file == "doc.txt" && d.severity == Severity::kError && d.line == c.line &&
                 d.column == c.column && d.message.find(c.message) != std::string::npos;
        });
    EXPECT_TRUE(found) << AllMessages(converted);
  }
}

TEST(SourceText, EveryFaultOfALineIsReportedInOrder) {
  // The target takes columns 1 to 4, the euro sign is at 6 and the star at 8. The target breaks
  // two rules, an unknown label and a missing key, so column 1 is told twice.
  const ConvertedText c = Convert("ok\n{>x} \xE2\x82\xAC *open\n");
  EXPECT_EQ(AllMessages(c),
            "doc.txt:2:1: error: no line has the label 'x' (a line gets it with {#x})\n"
            "doc.txt:2:1: error: a menu target needs its key, a digit 1 to 9, right before it "
            "(only attribute codes may stand between)\n"
            "doc.txt:2:6: error: U+20AC '\xE2\x82\xAC' has no glyph in code page 437, the PC's "
            "character set; write EUR instead, or leave out --strict to have it written as 'EUR'\n"
            "doc.txt:2:8: error: emphasis opened by '*' is not closed on this line: close it "
            "with a '*' at the end of a word, or write \\* for a literal *\n");
}

TEST(SourceText, LimitsAreExact) {
  // 80 columns fit, codes and hidden digits taking none.
  const std::string wide = "*1{>1}.* " + std::string(77, 'x');
  EXPECT_TRUE(Convert(wide).ok());
  EXPECT_TRUE(Convert(std::string(10, '\t')).ok());

  std::string lines;
  // 6999 lines of 2 bytes are 13998 bytes, far below the limit of 30000, so one more line can
  // break the line limit alone.
  for (size_t k = 0; k < kMaxBodyLines; ++k) lines += "x\n";
  EXPECT_TRUE(Convert(lines).ok());
  const ConvertedText too_many = Convert(lines + "x\n");
  ASSERT_FALSE(too_many.ok());
  EXPECT_EQ(FormatDiagnostic(too_many.diagnostics[0]),
            "doc.txt:7000:1: error: the document has 7000 lines and a reader holds at most 6999 "
            "(the title line not counted); this is line 7000");

  // 375 lines of 79 characters and their line ends: 30000 bytes, full.
  std::string full;
  for (int k = 0; k < 375; ++k) full += std::string(79, 'x') + "\n";
  const ConvertedText fits = Convert(full);
  EXPECT_TRUE(fits.ok());
  EXPECT_EQ(fits.text.size(), 30000u);
  // The same with a title: the title line counts as well.
  const ConvertedText over = Convert(full, "T");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.diagnostics[0].line, 375u);
  EXPECT_EQ(over.diagnostics[0].column, 78u);
  EXPECT_NE(over.diagnostics[0].message.find("needs 30003 bytes and a reader holds at most 30000"),
            std::string::npos);
}

TEST(SourceText, TitleFaults) {
  // Wider than the title row: a warning, the document is made all the same.
  EXPECT_TRUE(Convert("b", std::string(79, 't')).diagnostics.empty());
  // 9 tabs of 8 columns and 8 x make 80 columns, one more than the row shows. The last x is the
  // 17th character, and that is the column told.
  const ConvertedText wide = Convert("b", std::string(9, '\t') + std::string(8, 'x'));
  ASSERT_EQ(wide.diagnostics.size(), 1u);
  EXPECT_TRUE(wide.ok());
  EXPECT_EQ(FormatDiagnostic(wide.diagnostics[0]),
            "--title:1:17: warning: the title is 80 columns wide; the title row shows only the "
            "first 79");

  const ConvertedText bad = Convert("b",
                                    "a\xE2\x80\x9C"
                                    "b\xE2\x99\xAA");
  // Each sign of three bytes counts as one column, so the second fault is at 4. The quote has no
  // glyph; the note has one, but its byte is 13, which would end the title line.
  ASSERT_EQ(bad.diagnostics.size(), 2u);
  EXPECT_EQ(bad.diagnostics[0].file, "--title");
  EXPECT_EQ(bad.diagnostics[0].column, 2u);
  EXPECT_EQ(bad.diagnostics[1].column, 4u);
  EXPECT_NE(bad.diagnostics[1].message.find("the line end"), std::string::npos);
}

TEST(SourceText, TitleRefusesControlCharactersAndTheTabsGlyph) {
  const ConvertedText c = Convert("b",
                                  "a\x1B"
                                  "b\xE2\x97\x8B"
                                  "c");
  // A title may hold the glyphs of the attribute codes, but byte 9 is a tab there as in the body,
  // so the glyph of that byte is refused.
  ASSERT_EQ(c.diagnostics.size(), 2u) << AllMessages(c);
  EXPECT_EQ(FormatDiagnostic(c.diagnostics[0]),
            "--title:1:2: error: U+001B is a control character, which a source text cannot hold "
            "(for the PC's symbol of byte 27, write U+2190 '\xE2\x86\x90')");
  EXPECT_EQ(c.diagnostics[1].column, 4u);
  EXPECT_NE(c.diagnostics[1].message.find("keeps for the tab"), std::string::npos);
}

// A first line beginning with a title flag, and no --title: a guard in front keeps it
// a body line.
TEST(SourceText, FirstLineBeginningWithATitleFlagStaysABodyLine) {
  for (const char* first : {"fine print", "press a key", "#1 heading"}) {
    SCOPED_TRACE(first);
    for (bool plain : {false, true}) {
      SourceOptions options;
      options.plain = plain;
      const ConvertedText c = ConvertSource(std::string(first) + "\nnext\n", "doc.txt", options);
      EXPECT_EQ(AllMessages(c), "");
      // The guard is a mark with no key before it and no digits behind it. It adds no line and no
      // column, and ExtractDocument leaves it out again, so the source comes back as it was.
      EXPECT_EQ(TextOf(c), MARK + std::string(first) + "\rnext\r");
      EXPECT_EQ(c.body_lines, 2u);
      EXPECT_EQ(ExtractDocument(c.text).source, std::string(first) + "\nnext\n");
    }
  }
  // Behind a title, or after a code, nothing is needed.
  EXPECT_EQ(TextOf(Convert("fine", "T")), "#T\rfine\r");
  EXPECT_EQ(TextOf(Convert("{/em}fine")), EM_OFF "fine\r");
}

TEST(SourceText, PlainTextHasNoMarkup) {
  SourceOptions plain;
  plain.plain = true;
  // Read as markup, *a* would turn into codes, {#x} would vanish and \* would lose its backslash.
  // As plain text the line keeps its bytes, with CR for the line end.
  const std::string line = "*a* _b_ ~c~ {em} {#x} 1{>2} \\* C:\\DOS\\ {unclosed \t}";
  const ConvertedText c = ConvertSource(line + "\n", "notes.txt", plain);
  EXPECT_EQ(AllMessages(c), "");
  EXPECT_EQ(TextOf(c), line + "\r");
  // The rules of characters and widths hold all the same.
  const ConvertedText bad =
      ConvertSource("\xE2\x99\xA5 x\n" + std::string(81, 'y') + "\n", "notes.txt", plain);
  EXPECT_EQ(AllMessages(bad),
            "notes.txt:1:1: error: U+2665 '\xE2\x99\xA5' is byte 3 in code page 437, which the "
            "document format keeps for the underline-on code; it cannot stand as a character "
            "(without --strict it is written as '[black heart suit]')\n"
            "notes.txt:2:81: error: the line is 81 columns wide; a line shows at most 80 (a tab "
            "takes 8, codes and hidden line numbers none)\n");
}

TEST(SourceText, PlainTextLeavesOutFormFeeds) {
  SourceOptions plain;
  plain.plain = true;
  // A page break on a line of its own becomes an empty line, elsewhere it goes; CR LF
  // and a byte order mark as ever.
  const ConvertedText c =
      ConvertSource("\xEF\xBB\xBFone\r\n\f\r\n\fTwo\n\f\nthree \xE2\x82\xAC\n", "licence", plain);
  EXPECT_EQ(TextOf(c), "one\r\rTwo\r\rthree \r");
  EXPECT_EQ(c.form_feeds, 3u);
  ASSERT_EQ(c.diagnostics.size(), 1u);  // the euro sign, at its own line and column
  EXPECT_EQ(c.diagnostics[0].line, 5u);
  EXPECT_EQ(c.diagnostics[0].column, 7u);
  // With markup, a form feed is still a control character.
  EXPECT_FALSE(Convert("a\fb").ok());
}

TEST(SourceText, WrapBreaksPlainLinesAtBlanks) {
  SourceOptions wrap;
  wrap.plain = true;
  wrap.wrap = true;
  const std::string word9 = "abcdefgh ";  // 9 columns with its blank
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> lines;
  };
  const std::string long_word(100, 'w');
  // The pieces, worked out: nine words, the last without its blank, take 8 * 9 + 8 = 80 columns,
  // so the tenth moves down. A word of 100 is cut at 80, and its other 20 share a line with
  // `then`. Two blanks and a marker of 2 columns give an indent of 4. The tab and 70 letters take
  // 78 columns and ` bb` would make 81; the tab is carried over as a tab.
  const Case cases[] = {
      {"fits", std::string(80, 'x'), {std::string(80, 'x')}},
      {"at the last blank that fits",
       [&] {
         std::string s;
         for (int k = 0; k < 10; ++k) s += word9;
         return s + "end";
       }(),
       {[&] {
          std::string s;
          for (int k = 0; k < 8; ++k) s += word9;
          return s + "abcdefgh";
        }(),
        "abcdefgh end"}},
      {"a word longer than a line is cut",
       "see " + long_word + " then",
       {"see", long_word.substr(0, 80), long_word.substr(80) + " then"}},
      {"the indent and a list marker carry over",
       "  * " + std::string(40, 'a') + " " + std::string(40, 'b'),
       {"  * " + std::string(40, 'a'), "    " + std::string(40, 'b')}},
      {"a tab takes 8 columns",
       "\t" + std::string(70, 'a') + " bb c",
       {"\t" + std::string(70, 'a'), "\tbb c"}},
      {"blanks at the end go", "x" + std::string(100, ' '), {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = ConvertSource(c.line + "\nnext\n", "notes.txt", wrap);
    EXPECT_EQ(AllMessages(converted), "");
    std::string expected;
    for (const std::string& l : c.lines) expected += l + "\r";
    EXPECT_EQ(TextOf(converted), expected + "next\r");
    EXPECT_EQ(converted.body_lines, c.lines.size() + 1);
  }
  // Messages name the source line and column, also on a wrapped piece.
  const ConvertedText bad = ConvertSource(std::string(85, 'x') + " \xE2\x82\xAC\n", "n", wrap);
  // The x are cut after 80, so the euro sign falls on the second piece, yet it is told at its
  // place in the source: 85 x, a blank, then column 87.
  ASSERT_EQ(bad.diagnostics.size(), 1u);
  EXPECT_EQ(bad.diagnostics[0].line, 1u);
  EXPECT_EQ(bad.diagnostics[0].column, 87u);
}

TEST(SourceText, TranslitWritesTheNearestForm) {
  const std::string line =
      "\xC4\x8C\xC5\x82\xC3\x98\xC5\x93 \xE2\x80\x93 \xE2\x80\x9Cq\xE2\x80\x9D "
      "\xE2\x80\x98s\xE2\x80\x99 caf\xC3\xA9";  // ČłØœ – “q” ‘s’ café
  SourceOptions translit;
  translit.translit = true;
  const ConvertedText c = ConvertSource(line, "doc.txt", translit);
  EXPECT_EQ(AllMessages(c), "");
  EXPECT_EQ(TextOf(c), "ClOoe - \"q\" 's' caf\x82\r");  // é has a glyph and stays
  // Characters replaced are counted, not characters written: four letters, a dash and four quotes
  // are 9, though œ becomes two letters. é is not replaced and does not count.
  EXPECT_EQ(c.transliterated.total(), 9u);
  translit.title =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA";  // Łódź: the title too
  const ConvertedText titled = ConvertSource("x", "doc.txt", translit);
  EXPECT_EQ(TextOf(titled),
            "#L\xA2"
            "dz\rx\r");
  EXPECT_EQ(titled.transliterated.total(), 2u);

  // Without the option, each character is refused with what the option would write.
  const ConvertedText refused = Convert("\xC4\x8C\xC3\x98");
  ASSERT_EQ(refused.diagnostics.size(), 2u);
  EXPECT_EQ(refused.diagnostics[0].message,
            "U+010C '\xC4\x8C' has no glyph in code page 437, the PC's character set; leave "
            "out --strict to have it written as 'C'");
}

// Each kind of replacement, what it writes, and how it is counted.
TEST(SourceText, TranslitWritesEachKindAndCountsItsLines) {
  struct Case {
    const char* name;
    std::string source;
    std::string text;  // DocText
    ReplacementKind kind;
    // How many characters count as replaced. αλφα counts 1, as λ is the one letter in it without a
    // glyph in the code page, though the whole word is rewritten. The variation selector behind
    // the emoji is dropped and adds nothing.
    size_t count;
  };
  const Case cases[] = {
      {"typographic punctuation", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 a\xE2\x80\xA6",
       "\"q\" - a...\r", ReplacementKind::kPunctuation, 4},
      {"Cyrillic, a word at a time", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Privet\r",
       ReplacementKind::kLetter, 6},
      // A Greek word loses even the Greek letters the PC has (alpha), but a lone alpha
      // among Latin letters stays.
      {"Greek", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1 \xCE\xB1=1", "alpha \xE0=1\r",
       ReplacementKind::kLetter, 1},
      {"Chinese as pinyin", "\xE4\xBD\xA0\xE5\xA5\xBD", "ni hao\r", ReplacementKind::kLetter, 2},
      {"Korean", "\xED\x95\x9C\xEA\xB8\x80", "hangeul\r", ReplacementKind::kLetter, 2},
      {"a check mark", "\xE2\x9C\x94 done", "\xFB done\r", ReplacementKind::kSymbol, 1},
      {"a warning sign", "\xE2\x9A\xA0 hot", "! hot\r", ReplacementKind::kSymbol, 1},
      // The glyph of an attribute code is never the replacement: the heart is byte 3.
      {"the heart", "I \xE2\x99\xA5 it", "I [black heart suit] it\r", ReplacementKind::kStandIn, 1},
      {"an emoji and its variation selector", "ok \xF0\x9F\x8E\x89\xEF\xB8\x8F",
       "ok [party popper]\r", ReplacementKind::kStandIn, 1},
  };
  SourceOptions translit;
  translit.translit = true;
  translit.plain = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertedText converted = ConvertSource("x\n" + c.source + "\n", "doc.txt", translit);
    EXPECT_EQ(AllMessages(converted), "");
    EXPECT_EQ(TextOf(converted), "x\r" + c.text);
    const size_t k = static_cast<size_t>(c.kind);
    EXPECT_EQ(converted.transliterated.count[k], c.count);
    // A line is listed once, however many of its characters were replaced. The total below equals
    // the count of this kind, so no other kind was counted.
    EXPECT_EQ(converted.transliterated.lines[k], std::vector<uint32_t>{2});
    EXPECT_EQ(converted.transliterated.total(), c.count);
  }
}

TEST(SourceText, UnknownLabelNamesTheNearestOne) {
  struct Case {
    const char* target;
    const char* message;
  };
  // The three near misses differ from a label by case, by a missing letter and by two swapped
  // letters. food is close to none of the three labels, so its message tells how a line gets that
  // label instead.
  const Case cases[] = {
      {"top", "no line has the label 'top'; there is 'Top'"},
      {"walk", "no line has the label 'walk'; there is 'walks'"},
      {"beahces", "no line has the label 'beahces'; there is 'beaches'"},
      {"food", "no line has the label 'food' (a line gets it with {#food})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const ConvertedText converted =
        Convert(std::string("1{>") + c.target + "}\n{#Top}a\n{#walks}b\n{#beaches}c\n");
    ASSERT_EQ(converted.diagnostics.size(), 1u) << AllMessages(converted);
    EXPECT_EQ(converted.diagnostics[0].message, c.message);
  }
}

// In a document that can be printed, glyphs whose bytes drive the printer.
TEST(SourceText, PrintableDocumentWarnsOfPrinterCommandGlyphs) {
  const std::string source = "a\xE2\x86\x90[1m \xE2\x80\xA2 \xE2\x99\x80 \xE2\x97\x98 \xE2\x97\x99";
  for (TitleOutput output : {TitleOutput::kPrint, TitleOutput::kFile}) {
    const ConvertedText c = Convert(source, "T", output);
    EXPECT_TRUE(c.ok());
    ASSERT_EQ(c.diagnostics.size(), 5u) << AllMessages(c);
    EXPECT_EQ(FormatDiagnostic(c.diagnostics[0]),
              "doc.txt:1:2: warning: U+2190 '\xE2\x86\x90' is byte 27: the screen shows it as a "
              "glyph, but the document can be printed, and a printer takes the byte for escape, "
              "the start of a printer command that takes the characters after it");
    // The glyphs stand for bytes 27, 7, 12, 8 and 10. The a, the blanks and the [1m behind the
    // arrow bring no message of their own.
    const uint32_t columns[] = {2, 7, 9, 11, 13};
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(c.diagnostics[k].column, columns[k]);
  }
  EXPECT_TRUE(Convert(source, "T", TitleOutput::kNone).diagnostics.empty());
  EXPECT_TRUE(Convert(source).diagnostics.empty());
  // In the raw bytes too.
  const ConvertedText raw = CheckRawText("pT\ra\x1B\r", "doc.raw", RawRules::kRefuse);
  ASSERT_EQ(raw.diagnostics.size(), 1u);
  EXPECT_EQ(raw.diagnostics[0].severity, Severity::kWarning);
  EXPECT_EQ(raw.diagnostics[0].line, 2u);
  EXPECT_EQ(raw.diagnostics[0].column, 2u);
}

TEST(RawText, FaultsAreReportedByLineAndColumn) {
  struct Case {
    std::string bytes;
    uint32_t line, column;
    Severity severity;
    const char* message;
  };
  const Case cases[] = {
      {"abc", 1, 3, Severity::kError, "does not end with a line end (CR)"},
      {"", 1, 1, Severity::kError, "the document is empty"},
      {"#title", 1, 1, Severity::kError, "the title line has no line end"},
      {"p" + std::string(80, 't') + "\r", 1, 81, Severity::kWarning, "80 columns wide"},
      {"#T\rok\ra" MARK "5\r", 3, 2, Severity::kError, "needs its key"},
      {"1" MARK "\r", 1, 2, Severity::kError, "has no line number"},
      {"1" MARK "2\r", 1, 2, Severity::kError, "targets run from 1 to 1"},
      {"#T\r" + std::string(81, 'x') + "\r", 2, 81, Severity::kError, "81 columns wide"},
      {"a\nb\r", 1, 2, Severity::kWarning, "byte 10 (line feed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const ConvertedText checked = CheckRawText(c.bytes, "doc.raw", RawRules::kRefuse);
    // front() needs at least one message, so a case without any stops the test here. Of several
    // messages, the first is the one compared.
    ASSERT_FALSE(checked.diagnostics.empty());
    const Diagnostic& d = checked.diagnostics.front();
    EXPECT_EQ(d.line, c.line);
    EXPECT_EQ(d.column, c.column);
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.message;
  }
}

TEST(RawText, TakesTheBytesAsTheyStand) {
  // An attribute code stands between the key 1 and its mark, which the rules allow. Target 2 is
  // the body line `two`, the last one there is, since the title line does not count.
  const std::string bytes = "fTitle\r" EM_ON "1" IT_OFF MARK "2" EM_OFF "\rtwo\r";
  const ConvertedText checked = CheckRawText(bytes, "doc.raw", RawRules::kRefuse);
  EXPECT_TRUE(checked.diagnostics.empty()) << AllMessages(checked);
  EXPECT_EQ(TextOf(checked), bytes);
  EXPECT_EQ(checked.body_lines, 2u);
}

}  // namespace
}  // namespace selfdoc::pack

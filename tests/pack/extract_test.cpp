// Reading a document back as source text: the source must convert to the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "pack_test_support.h"
#include "packer/source_text.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::Text;

// Takes one line of document bytes without its CR and gives the source text without a newline,
// which callers add where they need it.
std::string Render(const std::string& line) {
  return RenderSourceLine(Bytes(line));
}

TEST(Extract, LinesReadAsTheAuthorWouldWriteThem) {
  struct Case {
    std::string bytes;
    const char* source;
  };
  // Short marks such as *bold* are used where they read as markup. Inside a word, or where a
  // highlight is not closed, the named codes {em} and {/em} take their place. Literal stars and
  // braces get a backslash only where they would be taken for markup, so 2*3 and snake_case stay
  // as they are.
  const Case cases[] = {
      {"plain", "plain"},
      {EM_ON "bold" EM_OFF " and " UL_ON "under" UL_OFF ", " IT_ON "it" IT_OFF,
       "*bold* and _under_, ~it~"},
      {"  " EM_ON "3" MARK "120." EM_OFF " Go", "  *3{>120}.* Go"},
      {"snake_case 2*3 a * b", "snake_case 2*3 a * b"},
      {"*stars*", "\\*stars\\*"},
      {"ab" EM_ON "cd" EM_OFF "ef", "ab{em}cd{/em}ef"},
      {EM_ON "open", "{em}open"},
      {"{x} C:\\DOS", "\\{x} C:\\DOS"},
      {"Caf\x82 \xC9\xCD\xBB\t\x01",
       "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\t\xE2\x98\xBA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Render(c.bytes), c.source);
  }
}

// This goes from bytes to source and back to bytes. It leaves the look of the source open and asks
// only that nothing is lost, even for unbalanced highlights.
TEST(Extract, AnyLineOfBytesComesBackUnchanged) {
  const std::string lines[] = {
      "",
      EM_ON "a" EM_ON "b" EM_OFF,
      "close only" EM_OFF,
      UL_ON EM_ON "both" EM_OFF UL_OFF,
      EM_ON " spaced " EM_OFF,
      "x" EM_ON "*" EM_OFF "y",
      "\\" EM_ON "x" EM_OFF,
      "a\\*b \\\\ \\",
      "_ ~ * {} }{",
      "1\x0F"
      "007 2\x11\x0F"
      "53",                        // hidden numbers with leading zeros, codes before the mark
      "\x07\x0A\x1B\x7F\xFF\xB0",  // the glyphs of control codes
      "x~y~z _a_b *c*",
  };
  for (const std::string& line : lines) {
    const std::string source = Render(line);
    SCOPED_TRACE(source);
    const ConvertedText back = ConvertSource(source + "\n", "x", {});
    // The converter ends each line with CR, hence the one added to the expected bytes. Diagnostics
    // are not looked at.
    EXPECT_EQ(Text(back.text), line + "\r");
  }
}

TEST(Extract, WholeDocumentWithTitleComesBackUnchanged) {
  const std::string source =
      "*Contents*\n"
      "  *1{>a}.* First  *2{>b}.* Second\n"
      "{#a}_First_\n"
      "\tsnake_case and \\*\n"
      "{#b}~Second~ \xE2\x95\x90\xE2\x95\x90\n";
  const ConvertedText packed =
      ConvertSource(source, "doc.txt", {"My \xE2\x99\xA5 title", TitleOutput::kFile});
  ASSERT_TRUE(packed.ok());

  const ExtractedDocument doc = ExtractDocument(packed.text);
  EXPECT_TRUE(doc.has_title);
  EXPECT_EQ(doc.output, TitleOutput::kFile);
  EXPECT_EQ(doc.title, "My \xE2\x99\xA5 title");
  EXPECT_NE(doc.source.find("*1{>3}.* First  *2{>5}.* Second\n"), std::string::npos);

  // Title and output choice are handed back as options, because the extracted source does not
  // contain the title line.
  const ConvertedText again = ConvertSource(doc.source, "x.txt", {doc.title, doc.output});
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(again.text, packed.text);
}

TEST(Extract, DocumentWithoutTitle) {
  // The two CRs in a row are an empty line, which must survive as one.
  const std::vector<uint8_t> text = Bytes("one\r\rthree\r");
  const ExtractedDocument doc = ExtractDocument(text);
  EXPECT_FALSE(doc.has_title);
  EXPECT_EQ(doc.source, "one\n\nthree\n");
}

}  // namespace
}  // namespace selfdoc::pack

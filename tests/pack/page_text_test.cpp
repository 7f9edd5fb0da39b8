// What a web page shows before its script runs: the document's title, description and
// text, written into the page's places at pack time.
#include "packer/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack_test_support.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::Text;

// A page with the three places, filled with what an earlier packing wrote.
std::string PageWithPlaces(const std::string& head_extra = "", const std::string& title = "old",
                           const std::string& description = "old line",
                           const std::string& body = "old text") {
  return "<!DOCTYPE html>\n<html><head>" + head_extra + "<title>" + title +
         "</title>\n<meta name=\"description\" content=\"" + description +
         "\">\n</head><body>\n<noscript><pre id=\"selfdoc-text\">" + body +
         "</pre></noscript>\n<script>const t = \"<title>x</title>\";</script></body></html>\n";
}

TEST(PageText, TheTitleLineTheFirstLineWithTextAndTheBodyAsTheScreenShowsThem) {
  struct Case {
    const char* name;
    std::string text;
    PageText expected;
  };
  const Case cases[] = {
      {"title, codes, a hidden number and a tab",
       "fGuide\tto  it\r\r  \r \x06"
       "1\x0F"
       "12. First\x05   part \r\tEnd\r",
       {"Guide to it", "End", "\n  \n 1. First   part \n        End\n"}},
      {"a contents menu and a heading before the first paragraph",
       "#Guide\r\x06"
       "Contents\x05\r\r\x06"
       "1\x0F"
       "7.\x05 Intro\r\r\x06Intro\x05\r\xC4\xC4\xC4\xC4\xC4\r\rThe \x06"
       "first\x05 one,\rtwo "
       "lines.\r\rNot "
       "this.\r",
       {"Guide", "The first one, two lines.",
        "Contents\n\n1. "
        "Intro\n\nIntro\n\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n\nThe "
        "first one,\ntwo lines.\n\nNot this.\n"}},
      {"only a menu: its first line",
       "#M\r\x06"
       "1\x0F"
       "2.\x05 Go\r\x06Go\x05\r",
       {"M", "1. Go", "1. Go\nGo\n"}},
      {"no title line", "Just text\rMore\r", {"selfdoc", "Just text More", "Just text\nMore\n"}},
      {"an empty title line", "#\rBody\r", {"selfdoc", "Body", "Body\n"}},
      {"code page 437 and the glyphs of control bytes",
       "#Caf\x82\r\x01 \xC9\xCD\xBB\r",
       {"Caf\xC3\xA9", "\xE2\x98\xBA \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97",
        "\xE2\x98\xBA \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n"}},
      {"a last line without its line end", "pT\rlast", {"T", "last", "last\n"}},
      {"nothing but the title", "#T\r", {"T", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageText page = DocumentPageText(Bytes(c.text));
    EXPECT_EQ(page.title, c.expected.title);
    EXPECT_EQ(page.description, c.expected.description);
    EXPECT_EQ(page.body, c.expected.body);
  }
}

TEST(PageText, ALongFirstLineMakesADescriptionOfAtMost300Characters) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += "word ";
  const PageText page = DocumentPageText(Bytes(line + "\r"));
  EXPECT_EQ(page.description.size(), 300u);
  EXPECT_EQ(page.description.substr(0, 10), "word word ");
}

TEST(PageText, FillsThePlacesEscapedAndReplacesWhatAnEarlierPackingWrote) {
  const std::string page = PageWithPlaces();
  const std::string filled = Text(PageWithDocumentText(
      Bytes(page), Bytes("#Caf\x82 <menu> & \"more\" 'x'\rA <b> & c\r</pre></noscript>\r")));
  EXPECT_EQ(filled,
            PageWithPlaces("", "Caf\xC3\xA9 &lt;menu&gt; &amp; &quot;more&quot; &#39;x&#39;",
                           "A &lt;b&gt; &amp; c &lt;/pre&gt;&lt;/noscript&gt;",
                           "A &lt;b&gt; &amp; c\n&lt;/pre&gt;&lt;/noscript&gt;\n"));
  // Packed again with another document: the new one's text, nothing of the old.
  EXPECT_EQ(Text(PageWithDocumentText(Bytes(filled), Bytes("Other\r"))),
            PageWithPlaces("", "selfdoc", "Other", "Other\n"));
}

TEST(PageText, LooksForThePlacesOutsideCommentsAndBeforeTheFirstScript) {
  // A comment that names a place, and a script that holds one: neither is filled.
  const std::string comment = "<!-- <title>not this</title> -->";
  EXPECT_EQ(Text(PageWithDocumentText(Bytes(PageWithPlaces(comment)), Bytes("#T\rB\r"))),
            PageWithPlaces(comment, "T", "B", "B\n"));
  // A page without the places (made before it had them) stays as it is.
  const std::string bare = "<html><body><script>x()</script><title>y</title></body></html>";
  EXPECT_EQ(Text(PageWithDocumentText(Bytes(bare), Bytes("#T\rB\r"))), bare);
  // An unclosed comment hides everything after it.
  const std::string open = "<!-- " + PageWithPlaces();
  EXPECT_EQ(Text(PageWithDocumentText(Bytes(open), Bytes("#T\rB\r"))), open);
}

}  // namespace
}  // namespace selfdoc::pack

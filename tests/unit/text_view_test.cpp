#include "programs/web/text_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// The text view of `text` (CR line ends), with the match from `first` to `last`.
std::string View(const std::string& text, uint16_t first = 0, uint16_t last = 0) {
  ViewerRig rig(text);
  rig.Prepare();
  std::vector<uint8_t> out(kTextViewRoom);
  const size_t n = WriteTextView(rig.v(), {first, last}, out.data(), out.size());
  EXPECT_GT(n, 0u);
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// The lines of the view, each between its element's tags.
std::string Lines(const std::string& view) {
  const size_t start = view.find("<pre id=\"text-lines\">");
  const size_t end = view.find("</pre>");
  return view.substr(start + 21, end - start - 21);
}

TEST(TextView, EveryLineAsItsElementWithTheTitleAsHeading) {
  const std::string view = View("#A <title> & more\rFirst\r\rThird\tline\r");
  EXPECT_EQ(view.substr(0, view.find('\n')),
            "<h1 id=\"text-title\">A &lt;title&gt; &amp; more</h1>");
  EXPECT_EQ(Lines(view),
            "<span id=\"line-1\">First</span>\n<span id=\"line-2\"></span>\n"
            "<span id=\"line-3\">Third        line</span>\n");
  // Without a title line the page's own name heads the view. The byte at the text's end
  // is never shown, as on the screen.
  EXPECT_NE(View("x\ry\r").find("<h1 id=\"text-title\">selfdoc</h1>"), std::string::npos);
  EXPECT_EQ(Lines(View("x\ry")), "<span id=\"line-1\">x</span>\n<span id=\"line-2\"></span>\n");
}

TEST(TextView, GlyphsOfThePcAndNoMarkupFromTheText) {
  // Box drawing, a smiley control byte, and text that would be markup.
  const std::string text = std::string("\xC9\xCD\xBB \x01 <b>\"x\"</b>") + "\r";
  EXPECT_EQ(Lines(View(text)),
            "<span id=\"line-1\">\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x98\xBA "
            "&lt;b&gt;\"x\"&lt;/b&gt;</span>\n");
}

TEST(TextView, AttributeCodesAsElementsThatNestAndCrossLines) {
  struct Case {
    std::string text, lines;
  };
  const Case cases[] = {
      {"a\x06"
       "b\x05"
       "c\r",
       "<span id=\"line-1\">a<strong>b</strong>c</span>\n"},
      {"\x10i\x11 \x03u\x04\r", "<span id=\"line-1\"><em>i</em> <u>u</u></span>\n"},
      // Emphasis and italic at once, closed in the other order: the elements nest.
      {"\x06"
       "a\x10"
       "b\x05"
       "c\x11\r",
       "<span id=\"line-1\"><strong>a<em>b</em></strong><em>c</em></span>\n"},
      // A code stays in force across the line end; each line closes its own elements.
      {"\x06"
       "a\rb\x05\r",
       "<span id=\"line-1\"><strong>a</strong></span>\n<span id=\"line-2\"><strong>b</strong>"
       "</span>\n"},
      // An off code with nothing on, and codes around nothing, write nothing.
      {"\x05"
       "a\x06\x05\r",
       "<span id=\"line-1\">a</span>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(View(c.text)), c.lines);
  }
}

TEST(TextView, MenuEntriesLinkToTheLinesTheyName) {
  std::string text =
      "\x06"
      "1\x0F"
      "3."
      "\x05"
      " Intro   2\x0F"
      "2 Keys  \r";
  text +=
      "9\x0F"
      "99 nowhere\r";  // a line that does not exist: no link
  text +=
      "back\x0F"
      "1\r";  // no digit before the mark: the link starts at it
  EXPECT_EQ(Lines(View(text)),
            "<span id=\"line-1\"><a href=\"#line-3\"><strong>1.</strong> Intro</a>   "
            "<a href=\"#line-2\">2 Keys</a>  </span>\n"
            "<span id=\"line-2\">9 nowhere</span>\n"
            "<span id=\"line-3\">back</span>\n");
}

TEST(TextView, TheMatchIsMarkedWithCodesInsideIt) {
  ViewerRig rig(
      "one two\rth\x06re\x05"
      "e\r");
  rig.Prepare();
  // "three" ends at the last e, position 15; five characters, the codes not counted.
  const TextViewMatch match = MatchAt(rig.v(), 15, 5);
  EXPECT_EQ(match.First, 9);
  EXPECT_EQ(match.Last, 15);
  std::vector<uint8_t> out(kTextViewRoom);
  const size_t n = WriteTextView(rig.v(), match, out.data(), out.size());
  EXPECT_EQ(Lines(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n))),
            "<span id=\"line-1\">one two</span>\n<span id=\"line-2\"><mark>th<strong>re</strong>e"
            "</mark></span>\n");
  // No match before the body's start, past its end, or of no length.
  EXPECT_EQ(MatchAt(rig.v(), 0, 3).First, 0);
  EXPECT_EQ(MatchAt(rig.v(), 2, 5).First, 0);
  EXPECT_EQ(MatchAt(rig.v(), 30, 1).First, 0);
  EXPECT_EQ(MatchAt(rig.v(), 7, 0).First, 0);
}

TEST(TextView, TooLittleRoomWritesNothing) {
  ViewerRig rig("a line\r");
  rig.Prepare();
  uint8_t out[16];
  EXPECT_EQ(WriteTextView(rig.v(), {}, out, sizeof out), 0u);
}

TEST(TextView, TheLargestDocumentFitsTheRoom) {
  // Every byte a code change or a menu entry: the most markup a text can ask for.
  std::string text;
  while (text.size() + 8 < kDocCapacity)
    text +=
        "\x06<\x05\x10&\x11"
        "1\x0F"
        "1\r";
  ViewerRig rig(text);
  rig.Prepare();
  std::vector<uint8_t> out(kTextViewRoom);
  EXPECT_GT(WriteTextView(rig.v(), MatchAt(rig.v(), rig.v().State.TextEnd - 1, 200), out.data(),
                          out.size()),
            0u);
}

}  // namespace
}  // namespace selfdoc

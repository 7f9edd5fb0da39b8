#include "pc/printout/print_interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfdoc {
namespace {

// The pages as text: each line its characters, "" for a line with nothing printed; and
// the looks as one letter a character: '.' plain, else b, u, i for each look it has.
struct Page {
  int length = 0;
  std::vector<std::string> lines;
  std::vector<std::string> looks;
};

class Recorder final : public PrintedPageSink {
 public:
  std::vector<Page> pages;

  void LineFinished(uint8_t line, const PrintedCell* cells, uint8_t count) override {
    if (current_.lines.size() <= line) {
      current_.lines.resize(line + 1u);
      current_.looks.resize(line + 1u);
    }
    std::string& text = current_.lines[line];
    std::string& looks = current_.looks[line];
    ASSERT_TRUE(text.empty()) << "line " << int{line} << " told twice";
    for (uint8_t i = 0; i < count; ++i) {
      text += cells[i].Code == 0 ? ' ' : static_cast<char>(cells[i].Code);
      std::string look;
      if ((cells[i].Look & kPrintBold) != 0) look += 'b';
      if ((cells[i].Look & kPrintUnderline) != 0) look += 'u';
      if ((cells[i].Look & kPrintItalic) != 0) look += 'i';
      looks += look.empty() ? "." : look.size() == 1 ? look : "[" + look + "]";
    }
  }
  void PageFinished(uint8_t length) override {
    current_.length = length;
    pages.push_back(current_);
    current_ = Page{};
  }

 private:
  Page current_;
};

std::vector<Page> Printed(const std::string& run, size_t chunk = 0) {
  Recorder recorder;
  PrintInterpreter printer(recorder);
  printer.Reset();
  const auto* bytes = reinterpret_cast<const uint8_t*>(run.data());
  if (chunk == 0) chunk = run.size();
  for (size_t at = 0; at < run.size(); at += chunk) {
    printer.Feed(bytes + at, run.size() - at < chunk ? run.size() - at : chunk);
  }
  printer.Finish();
  return recorder.pages;
}

std::string Header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + ".\r\n\r\n\r\n\r\n\r\n\r\n";
}

const std::string kEsc = "\x1B";

TEST(PrintInterpreterTest, PagesOfARunWithHeadersAndTheFillOfTheLastPage) {
  // Page length 13: a header, one line of text and the form feed; the fill at the end
  // runs over the last page's length and makes no sheet of its own.
  std::string run = kEsc + "C\x0D";
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) run += "\f";
    run += Header(page) + "Line " + std::to_string(page) + "\r\n";
  }
  for (int i = 0; i < 53; ++i) run += "\r\n";
  // Whatever the pieces the run arrives in.
  for (const size_t chunk : {size_t{0}, size_t{1}, size_t{2}, size_t{7}}) {
    const std::vector<Page> pages = Printed(run, chunk);
    ASSERT_EQ(pages.size(), 3u) << "in pieces of " << chunk;
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(pages[n].length, 13);
      const std::string number = std::to_string(n + 1);
      const std::vector<std::string> lines = {std::string(73 - number.size(), ' ') + number + ".",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "",
                                              "Line " + number};
      EXPECT_EQ(pages[n].lines, lines) << "page " << n + 1 << " in pieces of " << chunk;
    }
  }
}

TEST(PrintInterpreterTest, PageLength) {
  EXPECT_EQ(Printed("A\r\n")[0].length, 66) << "the default";
  // ESC C sets it for the page it is on too.
  const std::vector<Page> pages = Printed("A\r\n" + kEsc + "C\x14" + "B\fC");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].length, 20);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(pages[1].length, 20);
  EXPECT_EQ(pages[1].lines, std::vector<std::string>{"C"}) << "a form feed returns the head too";
  // Line feeds past the length go on to the next page.
  std::string run = kEsc + "C\x0D";
  for (int i = 0; i < 13; ++i) run += "A\r\n";
  const std::vector<Page> overflow = Printed(run + "B\r\n");
  ASSERT_EQ(overflow.size(), 2u);
  EXPECT_EQ(overflow[0].lines.size(), 13u);
  EXPECT_EQ(overflow[1].lines, std::vector<std::string>{"B"});
  // ESC C 0 n gives inches, which are not taken; the n is no character.
  const std::vector<Page> inches = Printed(kEsc + std::string("C\0\x0B", 3) + "x");
  EXPECT_EQ(inches[0].length, 66);
  EXPECT_EQ(inches[0].lines, std::vector<std::string>{"x"});
}

TEST(PrintInterpreterTest, Looks) {
  const std::vector<Page> pages = Printed("a" + kEsc + "Eb" + kEsc + "-\x01" + "c" + kEsc + "4d" +
                                          kEsc + "F" + kEsc + std::string("-\0", 2) + kEsc +
                                          "5e\r\n" + kEsc + "-1f" + kEsc + "-0g" + kEsc + "-\x05h");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"abcde", "fgh"}));
  EXPECT_EQ(pages[0].looks, (std::vector<std::string>{".b[bu][bui].", "u.."}));
}

TEST(PrintInterpreterTest, ColumnsTabsAndLineEnds) {
  struct Case {
    std::string run;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Tab stops every eight columns; what a tab skips is not printed.
      {"a\tb\t\tc\r\n", {"a       b               c"}},
      // Past 80 columns the line goes on below.
      {std::string(85, 'x') + "\r\n", {std::string(80, 'x'), "xxxxx"}},
      // A tab to the margin, then a character: the next line.
      {std::string(79, 'x') + "\tz", {std::string(79, 'x'), "z"}},
      // A lone line feed keeps the column; a lone carriage return goes back, and what
      // is printed over a character leaves the first.
      {"ab\ncd\rxy\r\n", {"ab", "xycd"}},
      // Unknown commands go with the byte after them; NUL prints nothing.
      {"a" + kEsc + "@b" + kEsc + "x" + std::string("\0c", 2), {"abc"}},
  };
  for (const Case& c : cases) {
    const std::vector<Page> pages = Printed(c.run);
    ASSERT_EQ(pages.size(), 1u) << c.run;
    EXPECT_EQ(pages[0].lines, c.lines) << c.run;
  }
}

TEST(PrintInterpreterTest, ControlCodesAndTheUpperHalfPrintAsTheScreenShowsThem) {
  // The smiley, the bell's bullet, the paragraph sign, the house, a letter and a line.
  const std::vector<Page> pages = Printed("\x01\x07\x14\x7F\x82\xC4\r\n");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].lines, std::vector<std::string>{"\x01\x07\x14\x7F\x82\xC4"});
}

TEST(PrintInterpreterTest, WhatMakesASheet) {
  EXPECT_TRUE(Printed("").empty());
  EXPECT_TRUE(Printed(kEsc).empty()) << "a run cut off inside a command";
  EXPECT_TRUE(Printed("\r\n\r\n").empty()) << "line feeds alone";
  EXPECT_EQ(Printed("\f").size(), 1u) << "a form feed ejects a page, printed or not";
  EXPECT_EQ(Printed("a\f\fb").size(), 3u);
  // A new run after Reset starts from the defaults.
  Recorder recorder;
  PrintInterpreter printer(recorder);
  const std::string first = kEsc + "C\x14" + kEsc + "Ea";
  printer.Feed(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  printer.Finish();
  printer.Reset();
  printer.Feed(reinterpret_cast<const uint8_t*>("b"), 1);
  printer.Finish();
  ASSERT_EQ(recorder.pages.size(), 2u);
  EXPECT_EQ(recorder.pages[1].length, 66);
  EXPECT_EQ(recorder.pages[1].looks, std::vector<std::string>{"."});
}

}  // namespace
}  // namespace selfdoc

/*
 * Presses menu digits in small generated documents and checks which line comes to the top of the
 * page, or that the jump is refused with a bell and a timed message. Doc builds the text with
 * Entry strings in chosen lines, a ReaderRun plays the queued keys, and the results are read back
 * from the screen rows, the bells and the recorded waits. Keys have to be queued before Run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

const std::string kMark = "\x0F";
const std::string kEmphasisOn = "\x06";
const std::string kEmphasisOff = "\x05";
const std::string kItalicOff = "\x11";

// A menu entry: the digit, the hidden mark and the target's digits.
std::string Entry(char digit, const std::string& target) {
  return std::string(1, digit) + kMark + target;
}

// Body lines "Line k", with the lines named in `special` replaced by their text.
std::string Doc(int lines, const std::map<int, std::string>& special) {
  std::string text;
  for (int k = 1; k <= lines; ++k) {
    const auto it = special.find(k);
    text += (it != special.end() ? it->second : "Line " + std::to_string(k)) + "\r";
  }
  return text;
}

// Reads columns 76..79 of the status row. stoi skips the leading blanks of "  62" but throws if
// the field holds no number.
int LastShown(const ReaderRun& run) {
  return std::stoi(run.Row(25).substr(75, 4));
}

struct JumpCase {
  const char* name;
  int lines;
  std::map<int, std::string> special;
  int page_downs;    // before the digits
  const char* keys;  // digits pressed
  int top;           // the top line afterwards
  bool invalid;      // bell and "Invalid line number"
};

TEST(MenuJump, FindsTheEntryOnThePageAndJumpsOrRefuses) {
  const JumpCase cases[] = {
      {"first of two entries on a line",
       40,
       {{1, kEmphasisOn + Entry('4', "30") + "." + kEmphasisOff + " or " + Entry('4', "20")}},
       0,
       "4",
       30,
       false},
      {"upper line before a line further left",
       40,
       {{1, "                    " + Entry('4', "30")}, {2, Entry('4', "20")}},
       0,
       "4",
       30,
       false},
      {"digit in ordinary text before the entry",
       40,
       {{1, "In 1994, see 4 or " + Entry('4', "30")}},
       0,
       "4",
       30,
       false},
      {"doubled digit: the second is the entry", 40, {{1, "44" + kMark + "7"}}, 0, "4", 7, false},
      {"codes between digit and mark",
       40,
       {{1, kEmphasisOn + "4" + kItalicOff + kMark + "9"}},
       0,
       "4",
       9,
       false},
      {"entry on the bottom line of the page", 40, {{23, Entry('4', "30")}}, 0, "4", 30, false},
      {"entry just below the page", 40, {{24, Entry('4', "30")}}, 0, "4", 1, false},
      {"bottom line ending with the digit",
       40,
       {{23, "Chapter 4"}, {24, Entry('4', "30")}},
       0,
       "4",
       1,
       false},
      {"scan starts at the top line of the page",
       60,
       {{2, Entry('4', "10")}, {30, Entry('4', "50")}},
       1,
       "4",
       50,
       false},
      {"no entry for the digit", 40, {{1, Entry('4', "30")}}, 0, "5", 1, false},
      {"page running past the end", 40, {{1, Entry('4', "40")}}, 0, "44", 40, false},
      {"short document", 3, {{1, "Version 4"}}, 0, "4", 1, false},
      {"five digits: the fifth is dropped", 40, {{1, Entry('4', "00035")}}, 0, "4", 3, false},
      {"hidden number 0", 40, {{1, Entry('4', "0")}}, 0, "4", 1, true},
      {"empty hidden number", 40, {{1, Entry('4', "") + ". Next"}}, 0, "4", 1, true},
      {"number past the last line", 40, {{1, Entry('4', "41")}}, 0, "4", 1, true},
      {"five digits that would pass 65535", 40, {{1, Entry('4', "65537")}}, 0, "4", 1, true},
      {"an invalid entry ends the scan",
       40,
       {{1, Entry('4', "0")}, {2, Entry('4', "30")}},
       0,
       "4",
       1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run(Doc(c.lines, c.special));
    for (int i = 0; i < c.page_downs; ++i) run.pc.Press(scan::kPgDn);
    run.pc.Type(c.keys);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(LastShown(run) - 22, c.top);
    // A top line replaced through `special` does not read "Line k", so its text is not compared.
    if (c.special.count(c.top) == 0) {
      EXPECT_EQ(run.Trimmed(2), "Line " + std::to_string(c.top));
    }
    if (c.invalid) {
      EXPECT_EQ(run.pc.Bells(), 1);
      ASSERT_EQ(run.pc.Waits().size(), 1u);
      const auto& wait = run.pc.Waits()[0];
      EXPECT_EQ(wait.ms, 2000);
      EXPECT_EQ(wait.bells, 1);  // the bell comes before the message
      EXPECT_EQ(TestPc::RowText(wait.cells, 25).substr(0, 20), "Invalid line number ");
      // Cells are indexed from 0, so 24 * 80 is row 25, column 1. The message has 19 characters
      // and one blank, which makes index 19 the last cell in its attribute and index 20 the first
      // outside it.
      EXPECT_EQ(wait.cells[24 * 80] >> 8, 0xF0);
      EXPECT_EQ(wait.cells[24 * 80 + 19] >> 8, 0xF0);  // the blank after the message
      EXPECT_NE(wait.cells[24 * 80 + 20] >> 8, 0xF0);
      // Then the key help is back.
      EXPECT_EQ(run.Row(25).substr(17, 6), "\"F\"ind");
    } else {
      EXPECT_EQ(run.pc.Bells(), 0);
      EXPECT_TRUE(run.pc.Waits().empty());
    }
  }
}

TEST(MenuJump, ToTheLastLineShowsItAloneAtTheTop) {
  ReaderRun run(Doc(40, {{1, Entry('4', "40")}}));
  run.pc.Type("4");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Line 40");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(run.Trimmed(row), "") << row;
  EXPECT_EQ(run.Row(25).substr(0, 7), " End   ");
  EXPECT_EQ(run.Row(25).substr(75, 4), "  62");
}

TEST(MenuJump, NothingPastTheEndOfTheTextIsRead) {
  // The entry's mark and digit lie in the block just after the last text byte, the digit.
  auto block = MakeBlock("Menu " + Entry('4', "2") + "\r");
  // The length is stored low byte first, 7 + 0 * 256. It has to be changed before the block is
  // moved into the run, as `block` must not be used after that.
  block->DocLengthBytes[0] = 7;  // TextEnd at the digit 4
  block->DocLengthBytes[1] = 0;
  ReaderRun run(std::move(block));
  run.pc.Type("4");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.pc.Bells(), 0);
  EXPECT_TRUE(run.pc.Waits().empty());
}

}  // namespace
}  // namespace selfdoc

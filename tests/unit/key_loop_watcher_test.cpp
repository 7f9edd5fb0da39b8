/*
 * Checks when the key loop tells its watcher that it waits, and which screen cells MenuDigitAt
 * reports as menu digits. A RecordingWatcher hangs on a ReaderRun; at each wait it copies row 25
 * and probes the cells of the page, and once Run has returned the tests compare the stored waits
 * with the scripted keys. Both links, the watcher's pc and the run's watcher, must be set before
 * Run, because AwaitingCommand reads the screen through pc.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "commands/menu_jump.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

const std::string kMark = "\x0F";
const std::string kEmphasisOn = "\x06";
const std::string kEmphasisOff = "\x05";

// Records, at every wait of the key loop, the screen's row 25 and where the page shows
// menu digits.
struct RecordingWatcher : KeyLoopWatcher {
  struct Wait {
    std::string status;
    std::map<std::pair<int, int>, char> digits;  // (column, row) -> digit
  };
  std::vector<Wait> waits;
  // Equals the number of stored waits each time a new wait begins. The wait that ends a run gets
  // no read, so a finished run has one wait more than reads.
  int reads = 0;
  const TestPc* pc = nullptr;

  void AwaitingCommand(const Viewer& v) override {
    EXPECT_EQ(static_cast<int>(waits.size()), reads) << "a wait without a read before it";
    Wait wait{pc->RowText(25), {}};
    // Goes one cell beyond the 80 by 25 screen on each side. A digit wrongly reported for column 0
    // or 81, or for row 0 or 26, lands in the map and breaks the exact comparisons in the tests.
    for (int row = 0; row <= 26; ++row) {
      for (int column = 0; column <= 81; ++column) {
        const uint8_t digit =
            MenuDigitAt(v, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
        if (digit != 0) wait.digits[{column, row}] = static_cast<char>(digit);
      }
    }
    waits.push_back(wait);
  }
  void CommandRead() override { ++reads; }
};

// Lines count from 1, and a key in `special` above `lines` is ignored. A CR follows the last line
// too.
std::string Body(int lines, const std::map<int, std::string>& special) {
  std::string text;
  for (int k = 1; k <= lines; ++k) {
    const auto it = special.find(k);
    text += (it != special.end() ? it->second : "Line " + std::to_string(k)) + "\r";
  }
  return text;
}

TEST(KeyLoopWatcher, ToldOnlyWhereTheLoopWaitsForACommand) {
  ReaderRun run(Body(60, {}));
  RecordingWatcher watcher;
  watcher.pc = &run.pc;
  run.watcher = &watcher;
  // Down; Find with its field (x, Enter); the help box and the key that closes it; Down.
  run.pc.Press(scan::kDown);
  // Seven keys are scripted but only four are commands: Down, f, ? and Down. Find takes x and
  // Enter, and the help box takes q, so none of those three may count as a read.
  run.pc.Type("fx\r?q");
  run.pc.Press(scan::kDown);
  EXPECT_FALSE(run.Run());
  // The first page, after Down, after Find, after the help box, after the last Down.
  ASSERT_EQ(watcher.waits.size(), 5u);
  EXPECT_EQ(watcher.reads, 4);
  for (const auto& wait : watcher.waits) {
    EXPECT_EQ(wait.status.substr(0, 7), " More..") << wait.status;
  }
}

TEST(KeyLoopWatcher, MenuDigitsAreTheCellsThatShowAnEntrysDigit) {
  const std::string entry4 = kEmphasisOn + "4" + kMark + "30" + "." + kEmphasisOff;
  struct Case {
    const char* name;
    std::map<int, std::string> special;
    int page_downs;
    std::map<std::pair<int, int>, char> digits;
  };
  const Case cases[] = {
      {"an entry at the start of the top line", {{1, entry4 + " Four"}}, 0, {{{1, 2}, '4'}}},
      {"after a tab, a code and another entry's hidden number",
       {{3, "\t" + kEmphasisOn + "1" + kMark + "12 " + "2" + kMark + "9"}},
       0,
       {{{9, 4}, '1'}, {{11, 4}, '2'}}},
      {"digits of the text are no entries",
       {{1, "In 1994, see 4 or " + entry4}},
       0,
       {{{19, 2}, '4'}}},
      {"a digit with codes before its mark",
       {{2, "7" + kEmphasisOff + kMark + "5"}},
       0,
       {{{1, 3}, '7'}}},
      {"0 is no menu key", {{1, "0" + kMark + "5"}}, 0, {}},
      {"an entry past column 80 is not on the screen",
       {{1, std::string(79, '-') + "x" + "5" + kMark + "3"},
        {2, std::string(79, '-') + "6" + kMark + "3"}},
       0,
       {{{80, 3}, '6'}}},
      {"after PgDn, the lines of the page shown",
       {{2, "3" + kMark + "1"}, {40, "5" + kMark + "1"}},
       1,
       {{{1, 19}, '5'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run(Body(60, c.special));
    RecordingWatcher watcher;
    watcher.pc = &run.pc;
    run.watcher = &watcher;
    for (int i = 0; i < c.page_downs; ++i) run.pc.Press(scan::kPgDn);
    EXPECT_FALSE(run.Run());
    ASSERT_FALSE(watcher.waits.empty());
    const auto& digits = watcher.waits.back().digits;
    EXPECT_EQ(digits, c.digits);
    // Ties the lookup to the drawing: the reported cell must hold that very character on the
    // screen.
    for (const auto& [cell, digit] : digits) {
      EXPECT_EQ(run.Char(cell.first, cell.second), digit) << "the screen shows the digit";
    }
  }
}

TEST(KeyLoopWatcher, RowsPastTheEndOfTheDocumentHoldNoEntries) {
  // A jump to the last line leaves rows 3..24 blank; the entry on line 1 is off the page.
  ReaderRun run(
      Body(40, {{1, "4" + kMark + "40"}, {40, "Last " + std::string("2") + kMark + "1"}}));
  RecordingWatcher watcher;
  watcher.pc = &run.pc;
  run.watcher = &watcher;
  run.pc.Type("4");
  EXPECT_FALSE(run.Run());
  ASSERT_EQ(watcher.waits.size(), 2u);
  EXPECT_EQ(watcher.waits[0].digits.size(), 1u);
  const std::map<std::pair<int, int>, char> last = {{{6, 2}, '2'}};
  EXPECT_EQ(watcher.waits[1].digits, last);
}

}  // namespace
}  // namespace selfdoc

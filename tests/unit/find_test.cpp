/*
 * Tests the text search at two levels: direct calls to the scan over a document's bytes, and whole
 * runs of the reader driven by typed keys. The scan's results, the position of a match's last
 * byte, are compared with fixed tables and with a slow second implementation of the same rules.
 * The reader tests put their keys in first, let the run end, then look at the cells left on the
 * screen and at the recorded waits, through which a failed search shows itself. Text positions,
 * columns and rows count from 1, which leaves 0 to mean no match.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/find.h"
#include "commands/search_scan.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// Kept apart from the digits that follow it in the tests: a hex escape takes in further hex
// digits, so a 12 written right after it in one literal would become part of the escape.
const std::string kMark = "\x0F";
const std::string kEmphasisOn = "\x06";
const std::string kEmphasisOff = "\x05";

String Str(const std::string& text) {
  String s;
  for (unsigned char c : text) s.Append(c);
  return s;
}

// ---- The scan ----------------------------------------------------------------------

struct ScanCase {
  const char* name;
  std::string text;
  const char* key;  // upper-cased, as FindText hands it over
  uint16_t first;
  uint16_t end;  // 0: no match
};

// The expected value counts raw bytes, codes included. With A, code, A, code, B and the key AB,
// the second A breaks the match begun by the first but begins one itself, and the B at byte 5
// completes it. A hidden sequence, tab, line end or tilde between A and B gives 0.
TEST(FindScan, FindsEveryOccurrenceByTheMatchingRules) {
  const ScanCase cases[] = {
      {"AB in AAB", "AAB", "AB", 1, 3},
      {"ABC in ABABC", "ABABC", "ABC", 1, 5},
      {"the byte that broke a match starts one", "AAC", "AC", 1, 3},
      {"a longer border", "AABAAAB", "AAAB", 1, 7},
      {"letters in either case", "xaBy", "AB", 1, 3},
      {"only a to z are upper-cased", "{", "[", 1, 0},
      {"other characters match themselves", "a}", "A}", 1, 2},
      {"a code between characters", "A" + kEmphasisOn + "B", "AB", 1, 3},
      {"a restart across codes", "A" + kEmphasisOn + "A" + kEmphasisOff + "B", "AB", 1, 5},
      {"a hidden sequence breaks a match", "A" + kMark + "12B", "AB", 1, 0},
      {"a restart does not pass a hidden sequence", "AA" + kMark + "5B", "AB", 1, 0},
      {"hidden digits are never found", "x" + kMark + "12y", "12", 1, 0},
      // Out of the format: the screen shows digits that follow codes after the mark.
      {"digits after codes after the mark are shown, and found", "x" + kMark + kEmphasisOn + "12y",
       "12", 1, 5},
      {"a code after the mark does not break a match", "x" + kMark + kEmphasisOn + "y", "Y", 1, 4},
      {"digits after the hidden sequence are found", kMark + "12a12", "12", 1, 6},
      {"a line end breaks a match", "A\rB", "AB", 1, 0},
      {"a tab breaks a match", "A\tB", "AB", 1, 0},
      {"a tilde breaks a match", "A~B", "AB", 1, 0},
      {"the scan begins at first", "ABAB", "AB", 2, 4},
      {"first past the end of the text", "AB", "AB", 3, 0},
      {"an empty text", "", "A", 1, 0},
      {"a match on the byte at TextEnd", "xA", "A", 1, 2},
      {"a hidden mark at TextEnd", "A" + kMark, "AB", 1, 0},
      {"accented letters in either case", "\x82tienne \x90TIENNE", "\x90TIENNE", 1, 7},
      {"an accented capital finds itself", "x\x90tienne", "\x90TIENNE", 1, 8},
      {"\xA4 finds \xA5, \x94 finds \x99", "A\xA5O \x99", "A\xA5O \x99", 1, 5},
      {"a letter without a partner finds only itself",
       "\x85"
       "A\x85",
       "\x85", 2, 3},
      {"an accented letter is not its plain one", "e", "\x90", 1, 0},
      {"a tilde finds a tilde", "a~~b", "~B", 1, 4},
      {"a code between accented letters", "\x82" + kEmphasisOn + "\x90", "\x90\x90", 1, 3},
      {"greek letters with both cases", "\xE5\xED", "\xE4\xE8", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig(c.text);
    rig.Prepare();
    EXPECT_EQ(ScanForKey(rig.v(), c.first, c.key), c.end);
  }
}

// The length is stored low byte first. Set to 4, it leaves the B outside the text although the
// buffer still holds it, so AB must fail, while XA ending at byte 3 shows that the last byte
// itself still counts.
TEST(FindScan, NeverLooksPastTextEnd) {
  auto block = MakeBlock("xxAB\r");
  block->DocLengthBytes[0] = 4;  // TextEnd at the A
  block->DocLengthBytes[1] = 0;
  ViewerRig rig(std::move(block));
  rig.Prepare();
  EXPECT_EQ(ScanForKey(rig.v(), 1, "AB"), 0);
  EXPECT_EQ(ScanForKey(rig.v(), 1, "XA"), 3);
}

// The matching rules spelt out directly: the text as a row of tokens (characters
// upper-cased, codes left out, a hidden sequence (the mark and the digits right after it)
// as one token that matches nothing), and
// the first run of tokens that spells the key.
uint16_t Reference(const std::string& text, uint16_t first, const std::string& key) {
  // Characters are held as 0 to 255, so the -1 of a hidden sequence equals no key byte and a run
  // of matches cannot cross it. That is also why its position can be 0: it is never returned.
  struct Token {
    int ch;  // -1: a hidden sequence
    uint16_t pos;
  };
  std::vector<Token> tokens;
  auto is_code = [](unsigned char b) {
    return b == 3 || b == 4 || b == 5 || b == 6 || b == 16 || b == 17;
  };
  for (size_t i = first - 1; i < text.size(); ++i) {
    const unsigned char b = text[i];
    if (b == 15) {
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
      tokens.push_back({-1, 0});
    } else if (!is_code(b)) {
      tokens.push_back({(b >= 'a' && b <= 'z') ? b - 32 : b, static_cast<uint16_t>(i + 1)});
    }
  }
  for (size_t start = 0; start + key.size() <= tokens.size(); ++start) {
    size_t k = 0;
    while (k < key.size() && tokens[start + k].ch == static_cast<unsigned char>(key[k])) ++k;
    // The key must have at least one character, or the index start + k - 1 would point before the
    // match. For A, code, B the tokens stand at 1 and 3, so the key AB returns 3.
    if (k == key.size()) return tokens[start + k - 1].pos;
  }
  return 0;
}

// The seed is fixed, so a failing round comes back on the next run. The small alphabets make
// matches, broken matches and hidden digits frequent, and the key's has no lower case because the
// scan expects an upper-cased key.
TEST(FindScan, AgreesWithTheRulesOnManyTexts) {
  std::mt19937 random(20240604);
  const std::string text_bytes = std::string("aAbB1 ~\r\x06\x0F", 10);
  const std::string key_bytes = "AB1 ";
  ViewerRig rig("");
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; ++i) text += text_bytes[random() % text_bytes.size()];
    std::string key;
    const int key_length = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < key_length; ++i) key += key_bytes[random() % key_bytes.size()];
    // Gives 1 to length + 1. The highest value lies just past the text, where the scan has to
    // return 0.
    const uint16_t first = static_cast<uint16_t>(1 + random() % (length + 1));
    *rig.block = *MakeBlock(text);
    rig.Prepare();
    const uint16_t expected = first <= text.size() ? Reference(text, first, key) : 0;
    ASSERT_EQ(ScanForKey(rig.v(), first, Str(key)), expected)
        << "text \"" << text << "\" key \"" << key << "\" from " << first;
  }
}

// All 256 bytes are checked, so folding a byte that has no partner is caught too. A lower-case
// letter goes to its partner and the partner stays as it is: 0x82 and 0x90 both give 0x90.
TEST(FindScan, CaseFoldingKnowsTheLetterPairsOfCodePage437) {
  // Lower case, upper case: every pair the code page holds.
  const std::pair<uint8_t, uint8_t> pairs[] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
      {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8},
  };
  uint8_t expected[256];
  for (int b = 0; b < 256; ++b)
    expected[b] = static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 32 : b);
  for (const auto& [lower, upper] : pairs) expected[lower] = upper;
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(SearchKeyOf(CharString(static_cast<uint8_t>(b))).Chars[0], expected[b]) << b;
  }
}

// ---- Find and Repeat in the running reader ------------------------------------------

void TypeSearch(TestPc& pc, const std::string& text) {
  pc.Type("f");
  pc.Type(text);
  pc.PressChar(13);
}

// The body cells drawn in the match attribute, as (column, row).
std::vector<std::pair<int, int>> MatchCells(const ReaderRun& run, uint8_t attr = 0x1A) {
  std::vector<std::pair<int, int>> cells;
  // Row 25 is left out because messages and the search field appear there. Cells are collected row
  // by row from left to right, the order in which Span builds its list, so the two can be compared
  // directly.
  for (int row = 2; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (run.Attr(column, row) == attr) cells.emplace_back(column, row);
    }
  }
  return cells;
}

std::vector<std::pair<int, int>> Span(int column, int row, int length) {
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < length; ++i) cells.emplace_back(column + i, row);
  return cells;
}

// Reads columns 76 to 79 of the bottom row. stoi skips blanks before the number but throws when
// there is no digit, which fails the test.
int LastShown(const ReaderRun& run) {
  return std::stoi(run.Row(25).substr(75, 4));
}

struct HighlightCase {
  const char* name;
  std::string text;
  const char* search;
  int column, row;
  const char* shown;  // the highlighted characters as the document has them
};

// Columns are places on the screen, not in the bytes. In the tab case the tab fills columns 1 to
// 8, the A stands in 9, the blank, 1, point, blank, tilde and blank fill 10 to 15, and the match
// starts in 16. The codes, the mark and the hidden 30 take no column.
TEST(Find, HighlightsTheMatchWhereTheLineShowsIt) {
  const HighlightCase cases[] = {
      {"lower case, at the first body byte", "#Title\rHello world\r", "hello", 1, 2, "Hello"},
      {"upper case finds mixed case", "one\rsay HeLLo\r", "HELLO", 5, 3, "HeLLo"},
      {"ending before the final line end", "one\rlast words\r", "words", 6, 3, "words"},
      {"one character at a line start", "abc\rxbz\r", "x", 1, 3, "x"},
      {"after a tab, codes, a menu entry and a tilde",
       "\t" + kEmphasisOn + "A" + kEmphasisOff + " 1" + kMark + "30. ~ target here\r", "target", 16,
       2, "target"},
      {"a code inside the match", "see ta" + kEmphasisOn + "rg" + kEmphasisOff + "et now\r",
       "target", 5, 2, "target"},
      {"AB in AAB", "xAAB\r", "ab", 3, 2, "AB"},
      {"ABC in ABABC", "ABABC\r", "abc", 3, 2, "ABC"},
      // Out of the format: a code between the mark and digits leaves the digits shown.
      {"after digits shown behind a code after the mark", "A" + kMark + kEmphasisOff + "12 B\r",
       "b", 5, 2, "B"},
      {"digits shown behind a code after the mark", "A" + kMark + kEmphasisOff + "12 B\r", "12", 2,
       2, "12"},
      {"an accented word typed in lower case", "#T\rsee \x90tienne\r", "\x82tienne", 5, 2,
       "\x90tienne"},
      {"an accented word typed in upper case", "so \x82tienne\r", "\x90TIENNE", 4, 2, "\x82tienne"},
      {"a tilde in the search text", "a ~/x\r", "~/", 3, 2, "~/"},
      {"box drawing matches itself", "|\xC9\xCD\r", "\xC9\xCD", 2, 2, "\xC9\xCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run(c.text);
    TypeSearch(run.pc, c.search);
    EXPECT_FALSE(run.Run());
    // Measured on the shown characters because codes take no cell: the match with two codes inside
    // it is eight bytes long but covers six cells.
    const int length = static_cast<int>(std::string(c.shown).size());
    EXPECT_EQ(MatchCells(run), Span(c.column, c.row, length));
    EXPECT_EQ(run.Row(c.row).substr(c.column - 1, length), c.shown);
    EXPECT_TRUE(run.pc.Waits().empty());
    EXPECT_EQ(run.Row(25).substr(0, 23), " End   " + std::string(10, ' ') + "\"F\"ind");
  }
}

struct PlacementCase {
  const char* search;
  int top;  // the page's top line
  int row;  // the match's row
};

TEST(Find, PlacesTheMatchLineOnRow12OrNearerTheTop) {
  const PlacementCase cases[] = {
      {"Line 5", 1, 6},    {"Line 11", 1, 12},  {"Line 12", 2, 12},
      {"Line 40", 30, 12}, {"Line 59", 49, 12},  // rows past the end of 60 lines stay blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    ReaderRun run(NumberedLines(60));
    TypeSearch(run.pc, c.search);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Trimmed(2), "Line " + std::to_string(c.top));
    EXPECT_EQ(LastShown(run), c.top + 22);
    EXPECT_EQ(MatchCells(run), Span(1, c.row, static_cast<int>(std::string(c.search).size())));
  }
}

// The second search fails although its two characters stand side by side on the screen, because
// the hidden sequence between them in the bytes breaks the match.
TEST(Find, NeverFindsHiddenNumbers) {
  // "30" is hidden; "4." is what the screen shows across the entry.
  for (const char* search : {"30", "4."}) {
    SCOPED_TRACE(search);
    ReaderRun run(NumberedLines(2) + "Menu 4" + kMark + "30. Thirty\r");
    TypeSearch(run.pc, search);
    EXPECT_FALSE(run.Run());
    EXPECT_TRUE(MatchCells(run).empty());
    ASSERT_EQ(run.pc.Waits().size(), 1u);
    const auto& wait = run.pc.Waits()[0];
    EXPECT_EQ(wait.ms, 2000);
    EXPECT_EQ(TestPc::RowText(wait.cells, 25).substr(0, 17), "    NOT FOUND    ");
    // Index 24 * 80 is column 1 of row 25, and the high byte of a cell is its attribute. The
    // message attribute covers columns 1 to 16; column 17 already has a different one.
    EXPECT_EQ(wait.cells[24 * 80] >> 8, 0xF0);
    EXPECT_EQ(wait.cells[24 * 80 + 15] >> 8, 0xF0);
    EXPECT_NE(wait.cells[24 * 80 + 16] >> 8, 0xF0);
    EXPECT_EQ(run.pc.Bells(), 0);
  }
}

struct WalkStep {
  const char* keys;  // "f" is followed by the search text and Enter
  std::vector<std::pair<int, int>> cells;
  size_t not_found;  // messages so far
};

// In the second line the a in column 4 starts a match that the A breaks. The A starts a new one,
// which the b completes, so columns 5 and 6 are marked.
TEST(Find, RepeatWalksThroughEveryOccurrenceAndStopsAtTheEnd) {
  const std::string text = "ab AB\rxx aAb\r";
  // The entry steps[n - 1] describes the screen after the first n keys. Its string labels the
  // failure trace and is not typed.
  const std::vector<std::string> keys = {"f", "r", "r", "r", "r", "F"};
  const WalkStep steps[] = {
      {"F", Span(1, 2, 2), 0},
      {"R", Span(4, 2, 2), 0},
      {"R, an occurrence inside a broken partial match", Span(5, 3, 2), 0},
      {"R at the end", Span(5, 3, 2), 1},  // the page stays as it was
      {"R after NOT FOUND", Span(5, 3, 2), 2},
      {"F with the same text starts again at the top", Span(1, 2, 2), 2},
  };
  // Each prefix of the keys gets a fresh reader, since the checks look at the screen a run leaves
  // behind. The message count therefore covers the whole prefix.
  for (size_t n = 1; n <= keys.size(); ++n) {
    SCOPED_TRACE(steps[n - 1].keys);
    ReaderRun run(text);
    for (size_t i = 0; i < n; ++i) {
      if (keys[i] == "f") {
        TypeSearch(run.pc, "ab");
      } else if (keys[i] == "F") {
        run.pc.Type("f");
        run.pc.PressChar(13);  // Enter first: the proposed text is kept
      } else {
        run.pc.Type(keys[i]);
      }
    }
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(MatchCells(run), steps[n - 1].cells);
    EXPECT_EQ(run.pc.Waits().size(), steps[n - 1].not_found);
  }
}

TEST(Find, RepeatDoesNothingAfterAFieldLeftWithEsc) {
  const std::string text = NumberedLines(40);
  {
    ReaderRun run(text);
    TypeSearch(run.pc, "line 3");
    run.pc.Type("r");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Trimmed(2), "Line 20");  // R went on to "Line 30"
  }
  ReaderRun run(text);
  TypeSearch(run.pc, "line 3");
  run.pc.Type("f");
  run.pc.Type("xyz");
  run.pc.PressChar(27);
  run.pc.Type("r");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Line 1");
  EXPECT_EQ(MatchCells(run), Span(1, 4, 6));
  EXPECT_TRUE(run.pc.Waits().empty());
  EXPECT_EQ(run.Row(25).substr(17, 6), "\"F\"ind");
}

// The title line takes bytes 1 to 4 and the body starts at 5. A repeat that simply went on from
// MatchEnd 0 would stop at 3, inside the title; the match in the body ends at 7.
TEST(Find, RepeatBeforeAnySuccessLooksOnlyInTheBody) {
  ViewerRig rig("#AB\rxAB\r");
  rig.Prepare();
  Viewer& v = rig.v();
  v.SearchText = "ab";
  v.EditAccepted = 1;
  v.State.MatchEnd = 0;  // not a match: before the body
  FindText(v, 'R');
  EXPECT_EQ(v.State.MatchEnd, 7);
  EXPECT_EQ(v.State.MatchLine, 1);
}

TEST(Find, EmptySearchTextAndRepeatAtStartDoNothing) {
  ReaderRun run(NumberedLines(40));
  run.pc.Type("r");
  run.pc.Type("f");
  run.pc.PressChar(13);
  run.pc.Type("r");
  EXPECT_FALSE(run.Run());
  EXPECT_TRUE(MatchCells(run).empty());
  EXPECT_TRUE(run.pc.Waits().empty());
  EXPECT_EQ(run.Trimmed(2), "Line 1");
}

// The keys run out inside the second field, which leaves it on the screen. The label takes columns
// 1 to 6 and the field the 28 columns 7 to 34; the cursor stands behind the three proposed
// letters, at 6 + 3 + 1 = 10.
TEST(Find, AsksOnRow25WithTheLastSearchTextProposed) {
  ReaderRun run("some text\r");
  TypeSearch(run.pc, "tex");
  run.pc.Type("f");
  EXPECT_FALSE(run.Run());  // waiting in the field
  const std::string row = run.Row(25);
  EXPECT_EQ(row.substr(0, 6), "Find: ");
  EXPECT_EQ(row.substr(6, 28), "tex" + std::string(25, ' '));
  EXPECT_EQ(run.Attr(1, 25), 0x1E);
  EXPECT_EQ(run.Attr(6, 25), 0x1E);
  EXPECT_EQ(run.Attr(7, 25), 0x1F);
  EXPECT_EQ(run.Attr(34, 25), 0x1F);
  EXPECT_EQ(run.Attr(35, 25), 0x70);  // the key help beyond the field
  EXPECT_TRUE(run.pc.CursorVisible());
  EXPECT_EQ(run.pc.CursorColumn(), 10);
  EXPECT_EQ(run.pc.CursorRow(), 25);
}

struct AdapterCase {
  Adapter adapter;
  std::vector<std::string> args;
  uint8_t attr;
};

// The monochrome adapters mark a match with 0x70 and the colour ones with 0x1A; a start argument
// changes neither. The blanks in columns 4 and 9 show that the mark stops at the word's edges.
TEST(Find, MatchAttributeFollowsTheAdapterNotTheScheme) {
  const AdapterCase cases[] = {
      {Adapter::kMda, {}, 0x70},     {Adapter::kHercules, {}, 0x70}, {Adapter::kMda, {"3"}, 0x70},
      {Adapter::kCga, {}, 0x1A},     {Adapter::kEga, {}, 0x1A},      {Adapter::kVga, {"3"}, 0x1A},
      {Adapter::kVga, {"18"}, 0x1A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    ReaderRun run("the word here\r", c.adapter, c.args);
    TypeSearch(run.pc, "word");
    EXPECT_FALSE(run.Run());
    for (int column = 5; column <= 8; ++column) EXPECT_EQ(run.Attr(column, 2), c.attr);
    EXPECT_NE(run.Attr(4, 2), c.attr);
    EXPECT_NE(run.Attr(9, 2), c.attr);
  }
}

// The match starts in column 79, so c and d have no cell on this row. Cells follow one another row
// by row: a highlight that ran on would mark the start of row 3, and MatchCells would report it.
TEST(Find, HighlightWritesNothingPastColumn80) {
  ReaderRun run(std::string(78, 'x') + "abcd\rnext\r");
  TypeSearch(run.pc, "abcd");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(MatchCells(run), Span(79, 2, 2));
  EXPECT_EQ(run.Row(2).substr(78, 2), "ab");
  EXPECT_EQ(run.Trimmed(3), "next");
}

// The same shortened text as in the scan test, now searched from the keyboard: one message and no
// highlight.
TEST(Find, NothingPastTextEndIsSearched) {
  auto block = MakeBlock("xxAB\r");
  block->DocLengthBytes[0] = 4;  // TextEnd at the A
  block->DocLengthBytes[1] = 0;
  ReaderRun run(std::move(block));
  TypeSearch(run.pc, "ab");
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.pc.Waits().size(), 1u);
  EXPECT_TRUE(MatchCells(run).empty());
}

}  // namespace
}  // namespace selfdoc

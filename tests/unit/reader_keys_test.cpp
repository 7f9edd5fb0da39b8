// The keys beyond the command and movement tables: Q, /, N, the pager keys, Backspace
// with its history of pages, and the help box of ? and F1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

constexpr Key kEsc = Plain(27), kEnter = Plain(13), kBackspace = Plain(8);
const Key kEnd = Ext(scan::kEnd), kHome = Ext(scan::kHome), kPgDn = Ext(scan::kPgDn),
          kDown = Ext(scan::kDown), kUp = Ext(scan::kUp), kPgUp = Ext(scan::kPgUp);

std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (unsigned char c : text) keys.push_back(Plain(c));
  return keys;
}

std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

// What a run left: the screen, the cursor, and whether and how it ended.
struct Outcome {
  std::vector<uint16_t> cells;
  bool ended;
  int exit_code;
  int cursor_column, cursor_row;
  bool cursor_visible, blink;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome RunKeys(const std::string& text, const std::vector<Key>& keys) {
  ReaderRun run(text);
  run.pc.Script(keys);
  const bool ended = run.Run();
  return {run.pc.Cells(),       ended,
          run.ExitCode(),       run.pc.CursorColumn(),
          run.pc.CursorRow(),   run.pc.CursorVisible(),
          run.pc.BlinkEnabled()};
}

// A body of numbered lines with "apple" on lines 5, 40 and 70, and a menu on line 1.
std::string Orchard() {
  std::string body;
  for (int n = 1; n <= 100; ++n) {
    std::string line = "Line " + std::to_string(n);
    if (n == 1)
      line +=
          " menu 4\x0F"
          "60.";
    if (n == 5 || n == 40 || n == 70) line += " apple";
    body += line + "\r";
  }
  return "#Orchard\r" + body;
}

TEST(ReaderKeys, EachNewKeyActsAsTheKeyItStandsFor) {
  struct Case {
    const char* name;
    std::vector<Key> with_new_key, with_old_key;
  };
  const auto find = [](char key) { return Join({{Plain(key)}, Typed("apple"), {kEnter}}); };
  const Case cases[] = {
      {"Q leaves like Esc", {kPgDn, Plain('Q')}, {kPgDn, kEsc}},
      {"q leaves like Esc", {Plain('q')}, {kEsc}},
      {"/ finds like F", find('/'), find('F')},
      {"n repeats like R", Join({find('f'), {Plain('n')}}), Join({find('f'), {Plain('r')}})},
      {"N repeats like R to NOT FOUND", Join({find('F'), {Plain('N'), Plain('N'), Plain('N')}}),
       Join({find('F'), {Plain('R'), Plain('R'), Plain('R')}})},
      {"/ left with Esc does nothing, like F",
       {Plain('/'), Plain('x'), kEsc, Plain('N')},
       {Plain('F'), Plain('x'), kEsc, Plain('R')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunKeys(Orchard(), c.with_new_key), RunKeys(Orchard(), c.with_old_key));
  }
  // Q really ends the program, with the screen cleared.
  const Outcome q = RunKeys(Orchard(), {Plain('Q')});
  EXPECT_TRUE(q.ended);
  EXPECT_EQ(q.exit_code, 0);
  EXPECT_EQ(q.cells, std::vector<uint16_t>(80 * 25, 0x0720));
}

// A document whose last lines hold the pager keys, for the prompts to find them.
std::string PagerDocument(char flag = '#') {
  return std::string(1, flag) + "Pager\r" + NumberedLines(99) + "keys jkbgG<> here\r";
}

TEST(ReaderKeys, EachPagerKeyActsAsTheMovementKeyItStandsFor) {
  struct Case {
    const char* name;
    std::vector<Key> with_pager_key, with_movement_key;
  };
  const Case cases[] = {
      {"j is Down", {Plain('j'), Plain('j')}, {kDown, kDown}},
      {"Enter is Down", {kEnter, kEnter, kEnter}, {kDown, kDown, kDown}},
      {"k is Up", {kPgDn, kPgDn, Plain('k')}, {kPgDn, kPgDn, kUp}},
      {"k at the top does nothing", {Plain('k')}, {kUp}},
      {"b is PgUp", {kEnd, Plain('b'), Plain('b')}, {kEnd, kPgUp, kPgUp}},
      {"b from a page near the top is the first page",
       {kDown, kDown, Plain('b')},
       {kDown, kDown, kPgUp}},
      {"< is Home", {kEnd, Plain('<')}, {kEnd, kHome}},
      {"> is End", {kPgDn, Plain('>')}, {kPgDn, kEnd}},
      {"j at the end does nothing", {Plain('>'), Plain('j')}, {kEnd, kDown}},
      {"the help box closes on a pager key, which does nothing else", {Plain('?'), Plain('>')}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunKeys(Orchard(), c.with_pager_key), RunKeys(Orchard(), c.with_movement_key));
  }
  // After a jump to the last line the rows below lie past the end; k, like Up, still
  // brings the real line in at row 2.
  const std::string jump_to_the_end =
      "#Short\r1\x0F"
      "30 leads to the end\r" +
      NumberedLines(29);
  const Outcome with_k = RunKeys(jump_to_the_end, {Plain('1'), Plain('k'), Plain('k')});
  EXPECT_EQ(with_k, RunKeys(jump_to_the_end, {Plain('1'), kUp, kUp}));
  EXPECT_NE(with_k, RunKeys(jump_to_the_end, {Plain('1')}));
}

TEST(ReaderKeys, PagerKeysInOtherCasesAndOtherKeysDoNothing) {
  const Outcome untouched = RunKeys(Orchard(), {kPgDn});
  for (const char key : {'J', 'K', 'B', 'g', 'G', 'h', 'l', 'd', 'u', 'e', 'y', ',', '.'}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(RunKeys(Orchard(), {kPgDn, Plain(static_cast<uint8_t>(key))}), untouched);
  }
}

TEST(ReaderKeys, PagerKeysAreLettersInTheFieldsAndQuestions) {
  const std::vector<Key> pager_keys = Join({Typed("jkbgG<>"), {kEnter}});
  {  // typed into the Find field, and found
    const std::vector<Key> find = Join({{Plain('f')}, Typed("jkbgG<>")});
    ReaderRun typing(PagerDocument());
    typing.pc.Script(find);
    EXPECT_FALSE(typing.Run());
    EXPECT_EQ(typing.Row(25).substr(0, 13), "Find: jkbgG<>");
    ReaderRun found(PagerDocument());
    found.pc.Script(Join({find, {kEnter}}));
    EXPECT_FALSE(found.Run());
    EXPECT_EQ(found.Trimmed(12), "keys jkbgG<> here");  // the match line on row 12
  }
  {  // the question where the output goes keeps asking
    ReaderRun run(PagerDocument('f'));
    run.pc.Script(Join({{Plain('p')}, pager_keys}));
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25).substr(0, 28), "Send to \"P\"rinter or \"F\"ile ");
    EXPECT_EQ(run.Trimmed(2), "Line 1");
  }
  {  // the Yes/No question keeps asking
    ReaderRun run(PagerDocument('p'));
    run.pc.Script(Join({{Plain('p'), kEnter}, pager_keys}));
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25).substr(0, 30), "Pause after each page ? (Y/N) ");
    EXPECT_EQ(run.Trimmed(2), "Line 1");
  }
}

// The page that the keys leave: its top line and the line number on row 25.
struct Page {
  int top;
  int last_shown;
};

Page PageAfter(const std::string& text, const std::vector<Key>& keys) {
  ReaderRun run(text);
  run.pc.Script(keys);
  EXPECT_FALSE(run.Run());
  const std::string top = run.Trimmed(2);
  const std::string row25 = run.Trimmed(25);
  return {std::stoi(top.substr(5)), std::stoi(row25.substr(row25.rfind(' ') + 1))};
}

TEST(ReaderKeys, BackspaceGoesBackThroughThePagesJumpsLeft) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int top;
  };
  const auto find = Join({{Plain('f')}, Typed("apple"), {kEnter}});
  const Case cases[] = {
      {"no history: nothing", {kBackspace}, 1},
      {"line and page moves make no history", {kPgDn, kDown, kDown, kUp, kBackspace}, 24},
      {"back from End", {kPgDn, kEnd, kBackspace}, 23},
      {"back from Home", {kPgDn, kPgDn, kHome, kBackspace}, 45},
      {"back from Ctrl-PgDn and Ctrl-PgUp",
       {Ext(scan::kCtrlPgDn), Ext(scan::kCtrlPgUp), kBackspace},
       78},
      {"back from a menu jump", {Plain('4'), kBackspace}, 1},
      {"back from Find", Join({{kPgDn}, find, {kBackspace}}), 23},
      {"back from Repeat", Join({find, {Plain('r'), kBackspace}}), 1},
      {"back from the second Repeat", Join({find, {Plain('r'), Plain('r'), kBackspace}}), 30},
      {"back twice", Join({find, {Plain('r'), Plain('r'), kBackspace, kBackspace}}), 1},
      {"more Backspaces than pages", {kPgDn, kEnd, kBackspace, kBackspace, kBackspace}, 23},
      {"the moves after a jump are not kept", {kEnd, kUp, kUp, kBackspace}, 1},
      {"a jump that leaves the page as it was is not kept",
       {kHome, kEnd, kEnd, kBackspace, kBackspace},
       1},
      {"a search that finds nothing is not kept",
       Join({{kEnd}, {Plain('f')}, Typed("pear"), {kEnter, kBackspace}}), 1},
      {"a match on the page shown is not kept",
       Join({find, {Plain('r'), Plain('f')}, Typed("line 40 apple"), {kEnter, kBackspace}}), 1},
      {"going back is not kept", {kEnd, kBackspace, kBackspace}, 1},
      {"back from >", {kPgDn, Plain('>'), kBackspace}, 23},
      {"back from <", {kPgDn, kPgDn, Plain('<'), kBackspace}, 45},
      {"j, k, Enter and b make no history",
       {kPgDn, Plain('j'), kEnter, Plain('k'), Plain('b'), kBackspace},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Page page = PageAfter(Orchard(), c.keys);
    EXPECT_EQ(page.top, c.top);
    EXPECT_EQ(page.last_shown, c.top + 22);
  }
}

TEST(ReaderKeys, TheHistoryKeepsTheLatest32Pages) {
  // 40 menu jumps, each to the next line: pages from lines 1..40, the latest on top.
  std::string body;
  for (int n = 1; n <= 100; ++n) {
    body += "Line " + std::to_string(n) + " 1\x0F" + std::to_string(n + 1) + "\r";
  }
  std::vector<Key> keys(40, Plain('1'));
  for (int back = 1; back <= 33; ++back) {
    keys.push_back(kBackspace);
    const int expected = back <= 32 ? 41 - back : 9;  // the 33rd finds nothing more
    EXPECT_EQ(PageAfter(body, keys).top, expected) << back << " back";
  }
}

TEST(ReaderKeys, TheHelpBoxShowsTheKeysOverThePage) {
  for (const Key key : {Plain('?'), Ext(scan::kF1)}) {
    ReaderRun run(Orchard());
    run.pc.Script({kPgDn, key});
    EXPECT_FALSE(run.Run());
    const std::string top = run.Row(5), bottom = run.Row(19);
    EXPECT_EQ(top.substr(17, 9), "\xDA\xC4 Keys \xC4");
    EXPECT_EQ(top[62], '\xBF');
    EXPECT_EQ(bottom.substr(17, 46), "\xC0" + std::string(44, '\xC4') + "\xD9");
    std::string box;
    for (int row = 6; row <= 18; ++row) box += run.Row(row).substr(18, 44) + "\n";
    for (const char* entry : {"F or /", "R or N", "Backspace", "? or F1", "Esc or Q", "1 to 9",
                              "Any key closes this help."}) {
      EXPECT_NE(box.find(entry), std::string::npos) << entry;
    }
    EXPECT_EQ(box.find("print"), std::string::npos);  // the document may not be printed
    EXPECT_EQ(run.Attr(18, 5), run.Attr(2, 25));      // in the status row's colours
    // The page around the box is untouched.
    EXPECT_EQ(run.Trimmed(2), "Line 23");
    EXPECT_EQ(run.Row(6).substr(0, 17), "Line 27" + std::string(10, ' '));
    EXPECT_EQ(run.Trimmed(20), "Line 41");
  }
  ReaderRun printable("p" + Orchard().substr(1));
  printable.pc.Script({Plain('?')});
  EXPECT_FALSE(printable.Run());
  EXPECT_NE(printable.Row(15).find("print, or write to a file"), std::string::npos);
  EXPECT_EQ(printable.Row(20).substr(17, 1), "\xC0");
}

TEST(ReaderKeys, AnyKeyClosesTheHelpBoxAndNothingElse) {
  const auto find = Join({{Plain('f')}, Typed("apple"), {kEnter}});
  // What the screen shows before the box, with a match highlighted and a menu jump made.
  const std::vector<Key> before = Join({{Plain('4'), kBackspace}, find, {Plain('r')}});
  for (const Key closing :
       {Plain('x'), kEsc, Plain('q'), kPgDn, kBackspace, Plain('?'), Ext(scan::kF1), kEnter}) {
    SCOPED_TRACE(testing::Message() << closing.extended << " " << int(closing.code));
    EXPECT_EQ(RunKeys(Orchard(), Join({before, {Plain('?'), closing}})),
              RunKeys(Orchard(), before));
  }
  // The history is as it was: Backspace after the box goes back from the Repeat.
  EXPECT_EQ(PageAfter(Orchard(), Join({before, {Plain('?'), kEsc, kBackspace}})).top, 1);
}

}  // namespace
}  // namespace selfdoc

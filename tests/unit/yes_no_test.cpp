#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"
#include "prompts/yes_no.h"

namespace selfdoc {
namespace {

struct AnswerCase {
  const char* name;
  std::vector<Key> keys;
  bool answer;
};

TEST(AskYesNo, WaitsForYOrNInEitherCase) {
  const AnswerCase cases[] = {
      {"y", {Plain('y')}, true},
      {"Y", {Plain('Y')}, true},
      {"n", {Plain('n')}, false},
      {"N", {Plain('N')}, false},
      {"other keys are ignored",
       {Plain(13), Plain(27), Plain('x'), Plain(' '), Plain('1'), Ext(scan::kF1), Ext(scan::kUp),
        Plain('n')},
       false},
      // A key without a character never answers, whatever its code: Alt-2 (79h, "y"),
      // Shift-F6 (59h, "Y"), Alt-N (31h), and the codes of N and n.
      {"Alt-2 and then n", {Ext(0x79), Plain('n')}, false},
      {"Shift-F6 and then n", {Ext(0x59), Plain('n')}, false},
      {"the codes 78 and 110 and then y", {Ext(78), Ext(110), Plain('y')}, true},
      {"Alt-N and then y", {Ext(0x31), Plain('y')}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig("");
    rig.pc.Script(c.keys);
    rig.pc.Script({Plain('y')});  // never read: the first answer ends the question
    EXPECT_EQ(AskYesNo(rig.v(), "Pause after each page"), c.answer);
    EXPECT_EQ(rig.v().State.KeyCode, c.answer ? 'Y' : 'N');
    EXPECT_EQ(rig.pc.ScriptLeft(), 1u);
  }
}

TEST(AskYesNo, AsksOnRow25AndGivesTheKeyHelpBack) {
  ViewerRig rig("");
  Viewer& v = rig.v();
  FastWrite(rig.kit, 1, 25, 0x70, FillString('#', 80));
  MoveCursor(rig.kit, 5, 3);
  const bool cursor_visible = rig.pc.CursorVisible();
  const std::string question = "Continue with next page ? (Y/N) ";
  // The script is empty: the question waits for its first key.
  EXPECT_THROW(AskYesNo(v, "Continue with next page"), KeysExhausted);
  const std::string row = rig.pc.RowText(25);
  EXPECT_EQ(row.substr(0, question.size()), question);
  EXPECT_EQ(row.substr(question.size()), std::string(80 - question.size(), '#'));
  EXPECT_EQ(rig.pc.Cell(1, 25) >> 8, 0x1E);
  EXPECT_EQ(rig.pc.Cell(question.size(), 25) >> 8, 0x1E);
  EXPECT_EQ(rig.pc.Cell(question.size() + 1, 25) >> 8, 0x70);
  EXPECT_EQ(rig.pc.CursorColumn(), 5);  // the cursor neither moves nor shows
  EXPECT_EQ(rig.pc.CursorRow(), 3);
  EXPECT_EQ(rig.pc.CursorVisible(), cursor_visible);

  rig.pc.Type("n");
  EXPECT_FALSE(AskYesNo(v, "Continue with next page"));
  EXPECT_EQ(rig.pc.RowText(25).substr(0, 23), std::string(17, ' ') + "\"F\"ind");
  EXPECT_EQ(rig.pc.Cell(1, 25) >> 8, v.StatusAttr);
}

}  // namespace
}  // namespace selfdoc

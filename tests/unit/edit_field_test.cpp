/*
 * Runs EditField on keys queued beforehand and checks what it returns, whether the text was
 * accepted, and what it leaves on the screen. The main table covers the first-key rule, insert and
 * overwrite, the limits of the cursor and the keys that are ignored. The later tests cover the
 * wider character set, the cursor and colour during and after editing, and the insert mode that
 * the Viewer carries from one field to the next. A script has to end with a key that ends the
 * field, or the wait for the next key throws KeysExhausted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/test/harness.h"
#include "prompts/edit_field.h"

namespace selfdoc {
namespace {

// Plain keys come with a character code, Ext keys with a scan code and no character.
constexpr Key kEnter = Plain(13), kEsc = Plain(27), kBackspace = Plain(8), kTab = Plain(9);
constexpr Key kLeft = Ext(scan::kLeft), kRight = Ext(scan::kRight), kHome = Ext(scan::kHome),
              kEnd = Ext(scan::kEnd), kDel = Ext(scan::kDel), kIns = Ext(scan::kIns);

// Goes by the stored length and keeps the bytes as they are, so codes above 127 can be compared
// too.
std::string Text(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.Chars), s.Length);
}

std::string Padded(const std::string& text, size_t width) {
  // The text must not be longer than the width: the subtraction is unsigned and would wrap to a
  // huge count.
  return text + std::string(width - text.size(), ' ');
}

// The field covers columns 7 to 14, counted from 1. Every cursor column in the table is 7 plus the
// position in the text, and none goes beyond 14.
constexpr uint8_t kColumn = 7;
constexpr uint8_t kRow = 25;
constexpr uint8_t kWidth = 8;

// Accepted is 1 after Enter and 0 after Esc. The cells differ from the result only when Esc gives
// the proposal back, since the edited text is still on the screen then.
struct FieldCase {
  const char* name;
  const char* initial;
  bool insert_mode;
  std::vector<Key> keys;
  const char* result;
  int16_t accepted;
  int cursor_column;  // when the last key came
  const char* shown;  // the field's cells, when they differ from the result
};

TEST(EditField, EditsTheProposedText) {
  // The cursor starts after the proposal, at 14 for OUTFILE; Left and X then put the X before the
  // E. In a full field it stands on the last character instead: End in ABCDEFGH is column 14, on
  // the H, so Backspace takes the G and leaves ABCDEFH with the cursor at 13. That is also why two
  // keys typed there in overwrite mode replace the same cell.
  const FieldCase cases[] = {
      {"a printable first key replaces the proposal",
       "OUTFILE",
       true,
       {Plain('A'), kEnter},
       "A",
       1,
       8,
       nullptr},
      {"later printable keys do not clear it",
       "OUTFILE",
       true,
       {Plain('A'), Plain('B'), kEnter},
       "AB",
       1,
       9,
       nullptr},
      {"an editing first key keeps it",
       "OUTFILE",
       true,
       {kLeft, Plain('X'), kEnter},
       "OUTFILXE",
       1,
       14,
       nullptr},
      {"backspace as first key keeps it",
       "OUTFILE",
       true,
       {kBackspace, Plain('S'), kEnter},
       "OUTFILS",
       1,
       14,
       nullptr},
      {"a first key without a character keeps it though its code is printable",
       "AB",
       true,
       {Ext(scan::kF1), Plain('C'), kEnter},
       "ABC",
       1,
       10,
       nullptr},
      {"a first key outside the field's characters ends the first-key rule",
       "AB",
       true,
       {Plain('~'), Plain('C'), kEnter},
       "ABC",
       1,
       10,
       nullptr},
      {"enter first returns the proposal", "OUTFILE", true, {kEnter}, "OUTFILE", 1, 14, nullptr},
      {"esc after edits returns the proposal",
       "OUTFILE",
       true,
       {kBackspace, kBackspace, Plain('X'), kEsc},
       "OUTFILE",
       0,
       13,
       "OUTFIX"},
      {"an empty proposal", "", true, {Plain('a'), Plain('b'), kEnter}, "ab", 1, 9, nullptr},
      {"insert in the middle", "AC", true, {kLeft, Plain('B'), kEnter}, "ABC", 1, 9, nullptr},
      {"insert into a full field is ignored",
       "ABCDEFGH",
       true,
       {kHome, Plain('X'), kEnter},
       "ABCDEFGH",
       1,
       7,
       nullptr},
      {"insert with one cell left appends and stays",
       "ABCDEFG",
       true,
       {kEnd, Plain('H'), Plain('I'), kEnter},
       "ABCDEFGH",
       1,
       14,
       nullptr},
      {"overwrite at the last cell replaces the last character",
       "ABCDEFGH",
       false,
       {kEnd, Plain('X'), Plain('Y'), kEnter},
       "ABCDEFGY",
       1,
       14,
       nullptr},
      {"overwrite past the end grows the text",
       "AB",
       false,
       {kHome, Plain('X'), Plain('Y'), Plain('Z'), kEnter},
       "XYZ",
       1,
       10,
       nullptr},
      {"ins switches to overwrite",
       "AB",
       true,
       {kHome, kIns, Plain('X'), kEnter},
       "XB",
       1,
       8,
       nullptr},
      {"right stops after the text",
       "AB",
       true,
       {kHome, kRight, kRight, kRight, kRight, Plain('X'), kEnter},
       "ABX",
       1,
       10,
       nullptr},
      {"right stops at the last cell",
       "ABCDEFGH",
       true,
       {kHome, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kRight, kDel,
        kEnter},
       "ABCDEFG",
       1,
       14,
       nullptr},
      {"end in a full field stands on the last character",
       "ABCDEFGH",
       true,
       {kHome, kEnd, kBackspace, kEnter},
       "ABCDEFH",
       1,
       13,
       nullptr},
      {"end in a partial field stands after the text",
       "AB",
       true,
       {kHome, kEnd, Plain('X'), kEnter},
       "ABX",
       1,
       10,
       nullptr},
      {"left stops at the first cell",
       "AB",
       true,
       {kHome, kLeft, Plain('X'), kEnter},
       "XAB",
       1,
       8,
       nullptr},
      {"backspace at the first position does nothing",
       "AB",
       true,
       {kHome, kBackspace, kEnter},
       "AB",
       1,
       7,
       nullptr},
      {"del past the end changes nothing",
       "AB",
       true,
       {kDel, kBackspace, kEnter},
       "A",
       1,
       8,
       nullptr},
      {"del under the cursor", "ABC", true, {kHome, kDel, kEnter}, "BC", 1, 7, nullptr},
      {"tilde, tab, 127 and bytes above 127 are ignored",
       "AB",
       true,
       {kEnd, Plain('~'), kTab, Plain(127), Plain(128), Plain(200), Plain(255), Plain('C'), kEnter},
       "ABC",
       1,
       10,
       nullptr},
      {"a key without a character whose code is 13 ends as Enter",
       "AB",
       true,
       {Ext(13)},
       "AB",
       1,
       9,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig("");
    Viewer& v = rig.v();
    // Set for each case, as typing in the middle of a text depends on it.
    v.InsertMode = c.insert_mode;
    // Fills the whole row with a mark in another attribute, so that a cell written outside the
    // field, or one inside it that was missed, shows up below.
    FastWrite(rig.kit, 1, kRow, 0x70, FillString('#', 80));
    rig.pc.Script(c.keys);
    // Neither of the two values the field gives, so a result that was never set is noticed.
    int16_t accepted = -1;
    const String result = EditField(v, kColumn, kRow, c.initial, kWidth, accepted);
    EXPECT_EQ(Text(result), c.result);
    EXPECT_EQ(accepted, c.accepted);
    // The cursor is still where the last key found it, as returning from the field does not move
    // it.
    EXPECT_EQ(rig.pc.CursorColumn(), c.cursor_column);
    EXPECT_EQ(rig.pc.CursorRow(), kRow);
    const std::string row = rig.pc.RowText(kRow);
    EXPECT_EQ(row.substr(kColumn - 1, kWidth), Padded(c.shown ? c.shown : c.result, kWidth));
    EXPECT_EQ(row.substr(0, kColumn - 1), "######");  // outside the field: untouched
    // The 66 cells to the right of the field, columns 15 to 80.
    EXPECT_EQ(row.substr(kColumn - 1 + kWidth), std::string(80 - 6 - kWidth, '#'));
    for (int col = kColumn; col < kColumn + kWidth; ++col) {
      // The high byte of a cell is its attribute. The blanks after the text must have the field's
      // attribute as well, not only the characters.
      EXPECT_EQ(rig.pc.Cell(col, kRow) >> 8, 0x1F) << col;
    }
  }
}

// With kText the tilde belongs to the field, so as a first key it replaces the proposal. In the
// default set it is ignored and merely ends the first-key rule, which keeps the proposal.
TEST(EditField, ATextFieldAlsoTakesTheTildeAndTheUpperHalf) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* result;
  };
  // In the last case 0x82 replaces AB and 0x84 follows it; Left puts the cursor between the two,
  // and Backspace removes the 0x82.
  const Case cases[] = {
      {"the tilde and 128..254",
       {Plain('~'), Plain(128), Plain(0x82), Plain(0xE0), Plain(254), kEnter},
       "~\x80\x82\xE0\xFE"},
      {"127, 255 and control codes are still ignored",
       {Plain('a'), Plain(127), Plain(255), kTab, Plain(1), Plain(0x1F), kEnter},
       "a"},
      {"an accented first key replaces the proposal", {Plain(0x90), kEnter}, "\x90"},
      {"edited like any character", {Plain(0x82), Plain(0x84), kLeft, kBackspace, kEnter}, "\x84"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewerRig rig("");
    rig.pc.Script(c.keys);
    int16_t accepted = -1;
    const String result =
        EditField(rig.v(), kColumn, kRow, "AB", kWidth, accepted, FieldChars::kText);
    EXPECT_EQ(Text(result), c.result);
    EXPECT_EQ(rig.pc.RowText(kRow).substr(kColumn - 1, kWidth), Padded(c.result, kWidth));
  }
}

TEST(EditField, ShowsTheCursorWhileEditingAndHidesItAfter) {
  ViewerRig rig("");
  Viewer& v = rig.v();
  // A value other than the field's own, so that the change to 0x1F can be seen.
  CurrentAttr(v) = 0x07;
  rig.pc.Script({Plain('7')});
  int16_t accepted = -1;
  // The script runs out while the field waits for its second key.
  EXPECT_THROW(EditField(v, 24, kRow, "66", 5, accepted), KeysExhausted);
  EXPECT_TRUE(rig.pc.CursorVisible());
  // The 7 has replaced 66 in the field's first cell, column 24, so the cursor stands one cell
  // further.
  EXPECT_EQ(rig.pc.CursorColumn(), 25);
  EXPECT_EQ(CurrentAttr(v), 0x1F);
  EXPECT_EQ(rig.pc.RowText(kRow).substr(23, 5), "7    ");

  // A new call begins with the proposal and the first-key rule again: the 7 clears 66 and the 2 is
  // added to it.
  rig.pc.Script({Plain('7'), Plain('2'), kEnter});
  const String result = EditField(v, 24, kRow, "66", 5, accepted);
  EXPECT_EQ(Text(result), "72");
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(rig.pc.CursorVisible());
  // Leaving the field sets the current attribute to the viewer's normal one, so later writes do
  // not take on the field's colours.
  EXPECT_EQ(CurrentAttr(v), v.NormalAttr);
}

TEST(EditField, InsCarriesOverToTheNextField) {
  ViewerRig rig("");
  Viewer& v = rig.v();
  int16_t accepted = -1;
  // Esc gives up the text but not the mode: the switch made by Ins stays in the Viewer.
  rig.pc.Script({kIns, kEsc});
  EditField(v, kColumn, kRow, "AB", kWidth, accepted);
  EXPECT_FALSE(v.InsertMode);
  EXPECT_EQ(rig.pc.RowText(kRow).substr(kColumn - 1, kWidth), Padded("AB", kWidth));

  // Still in overwrite mode from the field before, so the X takes the place of the A; inserting
  // would give XAB.
  rig.pc.Script({kHome, Plain('X'), kEnter});
  EXPECT_EQ(Text(EditField(v, kColumn, kRow, "AB", kWidth, accepted)), "XB");

  // Ins as the first key keeps the proposal and turns inserting back on, so the Y goes in before
  // the A.
  rig.pc.Script({kIns, kHome, Plain('Y'), kEnter});
  EXPECT_EQ(Text(EditField(v, kColumn, kRow, "AB", kWidth, accepted)), "YAB");
  EXPECT_TRUE(v.InsertMode);
}

}  // namespace
}  // namespace selfdoc

/*
 * Shows the list of keys in a framed box over the page and waits for one key. The cells under the
 * box are read first, then the box is drawn row by row in the status attribute, and after the key
 * the saved cells are written back. Whether printing or export is allowed decides if the print
 * line appears, and so how tall the box is.
 */
#include "commands/help_box.h"

#include "prompts/keyboard.h"

namespace selfdoc {

namespace {

constexpr uint8_t kBoxWidth = 46;  // the frame included
// Centres the box: (80 - 46) / 2 + 1 = 18, so it covers the 1-based columns 18 to 63.
constexpr uint8_t kBoxLeft = (kScreenColumns - kBoxWidth) / 2 + 1;
constexpr uint8_t kBoxTop = 5;

// Code page 437's single-line frame.
constexpr uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9,
                  kHorizontal = 0xC4, kVertical = 0xB3;

struct HelpLine {
  const char* Text;
  bool PrintOnly;  // shown only when the document may be printed or exported
};

// Codes 24 and 25 are the arrow glyphs.
constexpr HelpLine kHelpLines[] = {
    {"\x19 Space j Enter  one line down", false},
    {"\x18 k              one line up", false},
    {"PgDn, PgUp b     a page down, a page up", false},
    {"Home <           the top", false},
    {"End >            the end", false},
    {"1 to 9           jump from a menu entry", false},
    {"F or /           find a text", false},
    {"R or N           find it again", false},
    {"Backspace        back before the last jump", false},
    {"P                print, or write to a file", true},
    {"? or F1          this help", false},
    {"Esc or Q         leave the reader", false},
    {"", false},
    {"Any key closes this help.", false},
};
// The 14 help lines plus the top and bottom frame make 16 rows, the most that can need saving.
constexpr uint8_t kMaxBoxRows = sizeof kHelpLines / sizeof kHelpLines[0] + 2;

// One row of the box: `left`, `fill` up to the width with `text` over it from the
// third cell on, `right`.
void DrawBoxRow(Viewer& v, uint8_t row, uint8_t left, const String& text, uint8_t fill,
                uint8_t right) {
  String cells = FillString(fill, kBoxWidth);
  cells.Chars[0] = left;
  cells.Chars[kBoxWidth - 1] = right;
  // Text fills cells 2 to 44 at most, so anything past 43 characters is cut off and the right
  // frame in cell 45 survives.
  for (uint8_t i = 0; i < text.Length && i + 2 < kBoxWidth - 1; ++i) {
    cells.Chars[i + 2] = text.Chars[i];
  }
  FastWrite(v.Kit, kBoxLeft, row, v.StatusAttr, cells);
}

// Must count by the same test that DrawBox draws by: a row drawn but not counted would not be
// saved, and would stay on the page after the box closes. Without the print line the height is 15.
uint8_t BoxHeight(bool offer_print) {
  uint8_t height = 2;
  for (const HelpLine& line : kHelpLines) {
    if (offer_print || !line.PrintOnly) ++height;
  }
  return height;
}

void DrawBox(Viewer& v, bool offer_print) {
  uint8_t row = kBoxTop;
  DrawBoxRow(v, row++, kTopLeft, " Keys ", kHorizontal, kTopRight);
  for (const HelpLine& line : kHelpLines) {
    if (offer_print || !line.PrintOnly) DrawBoxRow(v, row++, kVertical, line.Text, ' ', kVertical);
  }
  DrawBoxRow(v, row, kBottomLeft, "", kHorizontal, kBottomRight);
}

}  // namespace

void ShowHelpBox(Viewer& v) {
  const bool offer_print = v.PrintAllowed || v.FileAllowed;
  const uint8_t height = BoxHeight(offer_print);
  uint16_t saved[kMaxBoxRows][kBoxWidth];
  for (uint8_t r = 0; r < height; ++r) {
    for (uint8_t c = 0; c < kBoxWidth; ++c) {
      saved[r][c] =
          ReadCell(v.Kit, static_cast<uint8_t>(kBoxLeft + c), static_cast<uint8_t>(kBoxTop + r));
    }
  }
  DrawBox(v, offer_print);
  ReadKeyCode(v);
  for (uint8_t r = 0; r < height; ++r) {
    for (uint8_t c = 0; c < kBoxWidth; ++c) {
      WriteCell(v.Kit, static_cast<uint8_t>(kBoxLeft + c), static_cast<uint8_t>(kBoxTop + r),
                saved[r][c]);
    }
  }
}

}  // namespace selfdoc

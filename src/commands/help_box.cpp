#include "commands/help_box.h"

#include "commands/key_table.h"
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

constexpr uint8_t kKeysWidth = 17;  // the column of keys, before what they do

// The closing line, below an empty one.
constexpr const char* kClosingLine = "Any key closes this help.";

bool InBox(const KeyBinding& keys, bool offer_print) {
  return keys.Brief != nullptr && (offer_print || !keys.PrintOnly);
}

constexpr uint8_t BoxLines() {
  uint8_t lines = 2;
  for (const KeyBinding& keys : kKeyBindings) lines += keys.Brief != nullptr ? 1 : 0;
  return lines;
}
constexpr uint8_t kMaxBoxRows = BoxLines() + 2;

// The keys that the box shows of `keys`, then what they do.
String BoxLine(const KeyBinding& keys) {
  String text;
  for (const KeyName& key : keys.Keys) {
    if (key.Name == nullptr || key.BoxName == nullptr) continue;
    if (text.Length > 0) text.Append(keys.Between);
    text.Append(key.BoxName);
  }
  while (text.Length < kKeysWidth) text.Append(' ');
  text.Append(keys.Brief);
  return text;
}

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

uint8_t BoxHeight(bool offer_print) {
  uint8_t height = 4;
  for (const KeyBinding& keys : kKeyBindings) {
    if (InBox(keys, offer_print)) ++height;
  }
  return height;
}

void DrawBox(Viewer& v, bool offer_print) {
  uint8_t row = kBoxTop;
  DrawBoxRow(v, row++, kTopLeft, " Keys ", kHorizontal, kTopRight);
  for (const KeyBinding& keys : kKeyBindings) {
    if (InBox(keys, offer_print)) DrawBoxRow(v, row++, kVertical, BoxLine(keys), ' ', kVertical);
  }
  DrawBoxRow(v, row++, kVertical, "", ' ', kVertical);
  DrawBoxRow(v, row++, kVertical, kClosingLine, ' ', kVertical);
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

// The text-screen toolkit: where screen memory lies, direct writes into it (waiting for
// retraces on a CGA), attributes, blink control, cursor shapes and the mouse reset.
#pragma once

#include <cstdint>

#include "common/screen_geometry.h"
#include "common/string.h"
#include "pc/pc.h"
#include "screen/console/console.h"

namespace selfdoc {

inline constexpr uint16_t kMonochromeSegment = 0xB000;
inline constexpr uint16_t kColourSegment = 0xB800;

// Video classes.
inline constexpr uint8_t kMonochromeClass = 1;
inline constexpr uint8_t kCgaClass = 2;
inline constexpr uint8_t kEgaVgaClass = 3;

struct Toolkit {
  Pc& ThePc;  // the PC that screen memory and the BIOS calls belong to
  Console& Con;
  uint16_t VideoSegment = kColourSegment;
  uint8_t SnowCheck = 0;
  uint8_t NormalCursorStart = 6;
};

// Video detection and direct screen writing.
void DetectVideo(Toolkit& kit);
bool IsColourAdapter(const Toolkit& kit);
bool IsEgaOrVga(Toolkit& kit);
constexpr uint8_t MakeAttr(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>((background << 4) | foreground);
}
// Writes `text` from (column, row) on, one cell per character, without clipping: a text
// that runs past column 80 continues on the next row. Stores past the last cell of the
// screen are dropped, so nothing outside screen memory is ever written.
void FastWrite(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, const String& text);
// The same stores as FastWrite of a text holding the `count` characters of `chars`, or
// `count` copies of `ch`, without building the text.
void FastWriteBytes(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute,
                    const uint8_t* chars, uint16_t count);
void FastWriteRun(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, uint8_t ch,
                  uint16_t count);
void FastWriteChars(Toolkit& kit, uint8_t column, uint8_t row, const String& text);
void FastWriteAttrs(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, uint16_t count);
// One cell as character (low byte) and attribute (high byte), read and written back.
uint16_t ReadCell(Toolkit& kit, uint8_t column, uint8_t row);
void WriteCell(Toolkit& kit, uint8_t column, uint8_t row, uint16_t cell);
String FillString(uint8_t ch, uint8_t count);
String UpperString(const String& text);
void BlinkOff(Toolkit& kit, uint8_t video_class);
void BlinkOn(Toolkit& kit, uint8_t video_class);

// Cursor services and the mouse reset.
void ResetMouse(Toolkit& kit);
void StartCursor(Toolkit& kit);
void SetCursorShape(Toolkit& kit, uint8_t start, uint8_t end);
void CursorOn(Toolkit& kit);
void CursorOff(Toolkit& kit);
inline void MoveCursor(Toolkit& kit, uint8_t column, uint8_t row) {
  kit.Con.ConsoleMoveCursor(column, row);
}
inline uint8_t CursorColumn(Toolkit& kit) {
  return kit.Con.ConsoleCursorColumn();
}
inline uint8_t CursorRow(Toolkit& kit) {
  return kit.Con.ConsoleCursorRow();
}

}  // namespace selfdoc

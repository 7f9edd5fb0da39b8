#include "display/page_drawing.h"

namespace selfdoc {

namespace {

// The cells of `count` columns from DrawColumn on that lie within the row, and the column
// after them. Past the row the column only needs to stay past it; capping it keeps a very
// wide line from wrapping the counter back onto the screen.
uint8_t CellsInRow(Viewer& v, uint16_t count) {
  uint16_t& column = v.State.DrawColumn;
  uint16_t cells = 0;
  if (column <= kScreenColumns) {
    const uint16_t room = static_cast<uint16_t>(kScreenColumns + 1 - column);
    cells = count < room ? count : room;
  }
  const uint16_t next = static_cast<uint16_t>(column + count);
  column = next > kScreenColumns + 1 ? kScreenColumns + 1 : next;
  return static_cast<uint8_t>(cells);
}

// Writes `count` copies of `ch` from DrawColumn on, keeping within the row: cells beyond
// column 80 are not written.
void PutRun(Viewer& v, uint8_t row, uint8_t ch, uint16_t count, uint8_t attr) {
  const uint8_t column = static_cast<uint8_t>(v.State.DrawColumn);
  const uint8_t cells = CellsInRow(v, count);
  if (cells > 0) FastWriteRun(v.Kit, column, row, attr, ch, cells);
}

// Writes the `count` bytes of the text from `p` on as characters, as PutRun does.
void PutText(Viewer& v, uint8_t row, uint16_t p, uint16_t count, uint8_t attr) {
  const uint8_t column = static_cast<uint8_t>(v.State.DrawColumn);
  const uint8_t cells = CellsInRow(v, count);
  if (cells > 0) FastWriteBytes(v.Kit, column, row, attr, v.Block.DocText + p - 1, cells);
}

void FillRestOfRow(Viewer& v, uint8_t row, uint8_t attr) {
  if (v.State.DrawColumn <= kScreenColumns) {
    PutRun(v, row, ' ', static_cast<uint16_t>(kScreenColumns + 1 - v.State.DrawColumn), attr);
  }
}

// A byte that shows as its own character, one column wide: every byte from the blank
// up, and the control bytes that are no tab, code, hidden mark or line end.
static_assert(kHiddenMark < ' ' && kEmphasisOn < ' ' && kEmphasisOff < ' ' && kUnderlineOn < ' ' &&
              kUnderlineOff < ' ' && kItalicOn < ' ' && kItalicOff < ' ');
bool IsPlainByte(uint8_t b) {
  return b >= ' ' || (b != kCarriageReturn && b != kTab && b != kHiddenMark && !IsControlCode(b));
}

// One step of a body line: a run of plain bytes, or one tab, code or hidden number, as
// the text format says.
void DrawBodyStep(Viewer& v, uint8_t row) {
  ViewerState& s = v.State;
  const uint8_t b = DocByte(v, s.ScanPos);
  if (IsPlainByte(b)) {
    // TextEnd lies within DocText.
    const uint8_t* const text = v.Block.DocText;
    uint16_t end = static_cast<uint16_t>(s.ScanPos + 1);
    while (end < s.TextEnd && IsPlainByte(text[end - 1])) ++end;
    PutText(v, row, s.ScanPos, static_cast<uint16_t>(end - s.ScanPos), CurrentAttr(v));
    s.ScanPos = end;
    return;
  }
  ++s.ScanPos;
  if (b == kTab) {
    PutRun(v, row, ' ', kTabColumns, CurrentAttr(v));
  } else if (b == kHiddenMark) {
    s.ScanPos = HiddenDigitsEnd(DocBytes{v}, s.ScanPos, s.TextEnd);
  } else {
    CurrentAttr(v) = IsHighlightOnCode(b) ? v.HighlightAttr : v.NormalAttr;
  }
}

}  // namespace

void DrawLine(Viewer& v, uint8_t row) {
  ViewerState& s = v.State;
  s.DrawColumn = 1;
  if (row == kBodyTop) CurrentAttr(v) = v.NormalAttr;
  const bool past_end = static_cast<uint16_t>(s.LastShownLine + 1) > s.LineCount;
  if (past_end && s.KeyCode != kUpKey) {
    PutRun(v, row, ' ', kScreenColumns, CurrentAttr(v));
  } else {
    while (s.ScanPos < s.TextEnd && DocByte(v, s.ScanPos) != kCarriageReturn) {
      DrawBodyStep(v, row);
    }
    FillRestOfRow(v, row, CurrentAttr(v));
    ++s.ScanPos;  // over the CR, or over the byte at TextEnd
  }
  ++s.LastShownLine;
}

void DrawPage(Viewer& v) {
  for (uint8_t row = kBodyTop; row <= kBodyBottom; ++row) DrawLine(v, row);
}

void ScrollBody(Viewer& v, uint8_t direction) {
  v.Con.ConsoleWindow(1, kBodyTop, kScreenColumns, kBodyBottom);
  MoveCursor(v.Kit, 1, 1);
  if (direction == kScrollUp) {
    v.Con.ConsoleDeleteLine();
  } else {
    v.Con.ConsoleInsertLine();
  }
  v.Con.ConsoleWindow(1, 1, kScreenColumns, kScreenRows);
}

void DrawTitle(Viewer& v) {
  ViewerState& s = v.State;
  s.DrawColumn = 1;
  // The title's bytes lie from 2 to the byte before its CR, and never past TextEnd.
  const uint16_t last = static_cast<uint16_t>(s.BodyStart - 2);
  for (uint16_t j = 2; j <= last && j <= s.TextEnd; ++j) {
    const uint8_t b = DocByte(v, j);
    PutRun(v, kTitleRow, b == kTab ? ' ' : b, TitleByteColumns(b), v.StatusAttr);
  }
  FillRestOfRow(v, kTitleRow, v.StatusAttr);
  FastWrite(v.Kit, kScreenColumns, kTitleRow, v.StatusAttr, " ");
}

}  // namespace selfdoc

#include "commands/menu_jump.h"

#include "commands/movements.h"
#include "display/status_row.h"

namespace selfdoc {

namespace {

// Reads the hidden number that starts at `p` and jumps to the line it names, or rings the
// bell and says that there is no such line.
void JumpToTarget(Viewer& v, uint16_t p) {
  ViewerState& s = v.State;
  const uint16_t target = HiddenTarget(DocBytes{v}, p, s.TextEnd);
  if (target == 0 || target > s.LineCount) {
    v.Con.ConsoleWriteChar(kBell);
    ShowError(v, "Invalid line number");
    return;
  }
  ShowPageFrom(v, target);
}

// The position of the hidden mark that follows the byte at `p`, past any attribute codes,
// or 0 when none does: the mark that makes that byte a menu key.
uint16_t MarkAfter(const Viewer& v, uint16_t p) {
  const uint16_t end = v.State.TextEnd;
  ++p;
  while (p <= end && IsControlCode(DocByte(v, p))) ++p;
  return p <= end && DocByte(v, p) == kHiddenMark ? p : 0;
}

// Whether the byte at `p` is a menu key: a digit 1..9 with the hidden mark after it.
bool IsMenuKeyAt(const Viewer& v, uint16_t p) {
  const uint8_t b = DocByte(v, p);
  return b >= '1' && b <= '9' && MarkAfter(v, p) != 0;
}

}  // namespace

uint8_t MenuDigitAt(const Viewer& v, uint8_t column, uint8_t row) {
  const ViewerState& s = v.State;
  if (row < kBodyTop || row > kBodyBottom || column < 1 || column > kScreenColumns) return 0;
  const uint16_t line = static_cast<uint16_t>(s.LastShownLine - kBodyBottom + row);
  if (line == 0 || line > s.LineCount) return 0;
  // The cells of the line as the page draws them.
  uint16_t p = s.LineStart[line];
  uint16_t at = 1;
  while (p < s.TextEnd && at <= column && DocByte(v, p) != kCarriageReturn) {
    uint8_t columns = 0;
    const uint16_t next = BodyStep(DocBytes{v}, p, s.TextEnd, columns);
    if (columns == 1 && at == column) return IsMenuKeyAt(v, p) ? DocByte(v, p) : 0;
    at = static_cast<uint16_t>(at + columns);
    p = next;
  }
  return 0;
}

void JumpToMenuLine(Viewer& v) {
  const ViewerState& s = v.State;
  const uint16_t top = static_cast<uint16_t>(s.LastShownLine - (kPageLines - 1));
  // A page whose top line lies past the document shows no entry.
  if (top == 0 || top > s.LineCount) return;
  const uint8_t key = s.KeyCode;
  uint16_t p = s.LineStart[top];
  uint8_t line_ends = 0;
  while (p <= s.TextEnd) {
    const uint8_t b = DocByte(v, p);
    if (b == kCarriageReturn) {
      if (++line_ends == kPageLines) return;  // the end of the page's bottom line
      ++p;
    } else {
      // Attribute codes after a digit that is not an entry are neither line ends nor keys.
      const uint16_t mark = b == key ? MarkAfter(v, p) : 0;
      if (mark != 0) {
        JumpToTarget(v, static_cast<uint16_t>(mark + 1));
        return;
      }
      ++p;
    }
  }
}

}  // namespace selfdoc

#include "commands/menu_jump.h"

#include "commands/movements.h"
#include "display/status_row.h"

namespace selfdoc {

namespace {

constexpr uint8_t kPageLines = 23;
constexpr uint8_t kTargetDigits = 4;  // later digits of a hidden number are dropped

// Reads the hidden number that starts at `p` and jumps to the line it names, or rings the
// bell and says that there is no such line.
void JumpToTarget(Viewer& v, uint16_t p) {
  ViewerState& s = v.State;
  String digits;
  for (; p <= s.TextEnd && IsDigit(DocByte(v, p)); ++p) {
    if (digits.Length < kTargetDigits) digits.Append(DocByte(v, p));
  }
  int32_t value = 0;
  const uint16_t error = Console::TextToNumber(digits, value);
  const uint16_t target = static_cast<uint16_t>(value);
  if (error != 0 || target == 0 || target > s.LineCount) {
    v.Con.ConsoleWriteChar(kBell);
    ShowError(v, "Invalid line number");
    return;
  }
  ShowPageFrom(v, target);
}

// Whether the byte at `p` is a menu key: a digit 1..9 with the hidden mark after it,
// past any attribute codes.
bool IsMenuKeyAt(const Viewer& v, uint16_t p) {
  const uint16_t end = v.State.TextEnd;
  const uint8_t b = DocByte(v, p);
  if (b < '1' || b > '9') return false;
  ++p;
  while (p <= end && IsControlCode(DocByte(v, p))) ++p;
  return p <= end && DocByte(v, p) == kHiddenMark;
}

}  // namespace

uint8_t MenuDigitAt(const Viewer& v, uint8_t column, uint8_t row) {
  const ViewerState& s = v.State;
  if (row < kBodyTop || row > kBodyBottom || column < 1 || column > kScreenColumns) return 0;
  const uint16_t line = static_cast<uint16_t>(s.LastShownLine - kBodyBottom + row);
  if (line == 0 || line > s.LineCount) return 0;
  // The cells of the line as the page draws them: a tab takes eight, attribute codes and
  // hidden numbers none.
  uint16_t p = s.LineStart[line];
  uint16_t at = 1;
  while (p < s.TextEnd && at <= column) {
    const uint8_t b = DocByte(v, p);
    if (b == kCarriageReturn) return 0;
    if (b == kTab) {
      at = static_cast<uint16_t>(at + 8);
    } else if (b == kHiddenMark) {
      while (p + 1 <= s.TextEnd && IsDigit(DocByte(v, static_cast<uint16_t>(p + 1)))) ++p;
    } else if (!IsControlCode(b)) {
      if (at == column) return IsMenuKeyAt(v, p) ? b : 0;
      ++at;
    }
    ++p;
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
    } else if (b == key) {
      ++p;
      while (p <= s.TextEnd && IsControlCode(DocByte(v, p))) ++p;
      if (p <= s.TextEnd && DocByte(v, p) == kHiddenMark) {
        JumpToTarget(v, static_cast<uint16_t>(p + 1));
        return;
      }
      // Not an entry: the byte reached is examined like any other.
    } else {
      ++p;
    }
  }
}

}  // namespace selfdoc

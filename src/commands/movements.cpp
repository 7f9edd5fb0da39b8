#include "commands/movements.h"

#include "display/page_drawing.h"
#include "viewer/key_codes.h"

namespace selfdoc {

namespace {

// From a page's top line to its bottom line: a page move keeps one line in view.
constexpr uint16_t kTopToBottom = kPageLines - 1;

}  // namespace

void ShowPageFrom(Viewer& v, uint16_t first) {
  v.State.ScanPos = v.State.LineStart[first];
  v.State.LastShownLine = static_cast<uint16_t>(first - 1);
  DrawPage(v);
}

void LineDown(Viewer& v) {
  ViewerState& s = v.State;
  if (!(s.LastShownLine < s.LineCount)) return;
  ScrollBody(v, kScrollUp);
  s.ScanPos = s.LineStart[s.LastShownLine + 1];
  DrawLine(v, kBodyBottom);
}

void LineUp(Viewer& v) {
  ViewerState& s = v.State;
  if (!(s.LastShownLine > kPageLines)) return;
  ScrollBody(v, kScrollDown);
  s.ScanPos = s.LineStart[s.LastShownLine - kPageLines];
  s.LastShownLine = static_cast<uint16_t>(s.LastShownLine - 2);
  DrawLine(v, kBodyTop);
}

void PageDown(Viewer& v) {
  const uint16_t last = v.State.LastShownLine;
  const uint16_t count = v.State.LineCount;
  if (!(last < count)) return;
  if (static_cast<uint16_t>(last + kTopToBottom) > count) {
    ShowPageFrom(v, static_cast<uint16_t>(count - kTopToBottom));
  } else {
    ShowPageFrom(v, last);
  }
}

void PageUp(Viewer& v) {
  const uint16_t last = v.State.LastShownLine;
  // The top line becomes the bottom line.
  ShowPageFrom(v, last > 2 * kTopToBottom + 1 ? static_cast<uint16_t>(last - 2 * kTopToBottom) : 1);
}

void GoToTop(Viewer& v) {
  ShowPageFrom(v, 1);
}

void GoToBottom(Viewer& v) {
  const uint16_t count = v.State.LineCount;
  if (count > kPageLines) ShowPageFrom(v, static_cast<uint16_t>(count - kTopToBottom));
}

void Move(Viewer& v, uint8_t key_code) {
  switch (key_code) {
    case kSpaceKey:
    case kDownKey:
      LineDown(v);
      break;
    case kUpKey:
      LineUp(v);
      break;
    case kPgDnKey:
      PageDown(v);
      break;
    case kPgUpKey:
      PageUp(v);
      break;
    case kHomeKey:
    case kCtrlPgUpKey:
      GoToTop(v);
      break;
    case kEndKey:
    case kCtrlPgDnUpperKey:
      GoToBottom(v);
      break;
    default:
      break;
  }
}

uint8_t PagerKeyMovement(uint8_t character) {
  switch (character) {
    case 'j':
    case kEnterKey:
      return kDownKey;
    case 'k':
      return kUpKey;
    case 'b':
      return kPgUpKey;
    // g and G stay plain letters: G's code is Home's scan code, and no plain letter moves
    // the page.
    case '<':
      return kHomeKey;
    case '>':
      return kEndKey;
    default:
      return 0;
  }
}

bool IsJumpMovement(uint8_t key_code) {
  return key_code == kHomeKey || key_code == kCtrlPgUpKey || key_code == kEndKey ||
         key_code == kCtrlPgDnUpperKey;
}

void GoBack(Viewer& v) {
  uint16_t last = 0;
  if (!v.History.Pop(last)) return;
  // Every page shown starts at a body line, so its bottom line is at least kPageLines.
  const uint16_t first = last > kPageLines ? static_cast<uint16_t>(last - kTopToBottom) : 1;
  if (first <= v.State.LineCount) ShowPageFrom(v, first);
}

}  // namespace selfdoc

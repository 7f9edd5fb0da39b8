#include "app/key_loop.h"

#include "app/run_viewer.h"
#include "commands/find.h"
#include "commands/help_box.h"
#include "commands/menu_jump.h"
#include "commands/movements.h"
#include "display/status_row.h"
#include "printing/print_run.h"

namespace selfdoc {

namespace {

// The commands of plain keys; letters arrive upper-cased. Besides the keys of the
// command table, Q leaves like Esc, / finds like F, N repeats like R, Backspace goes back
// and ? shows the keys. Returns true for a command whose page change Backspace undoes.
bool RunCommand(Viewer& v, uint8_t key_code) {
  if (key_code >= '1' && key_code <= '9') {
    JumpToMenuLine(v);
    return true;
  }
  switch (key_code) {
    case kEscKey:
    case 'Q':
      ExitViewer(v);
    case 'F':
    case '/':
      FindText(v, 'F');
      return true;
    case 'R':
    case 'N':
      FindText(v, 'R');
      return true;
    case 'P':
      if (v.PrintAllowed || v.FileAllowed) {
        PrintDocument(v);
        ShowKeyHelp(v);
      }
      return false;
    case kBackspaceKey:
      GoBack(v);
      return false;
    case '?':
      ShowHelpBox(v);
      return false;
    default:
      return false;
  }
}

// The movements of extended keys, the space bar and the pager keys, and F1, which shows the keys.
bool RunMovement(Viewer& v, uint8_t key_code) {
  if (v.ExtendedKey && key_code == kF1Key) {
    ShowHelpBox(v);
    return false;
  }
  Move(v, key_code);
  return IsJumpMovement(key_code);
}

}  // namespace

void HandleNextKey(Viewer& v) {
  ViewerState& s = v.State;
  ShowStatus(v);
  if (v.Watcher != nullptr) v.Watcher->AwaitingCommand(v);
  const uint8_t key = ReadKeyCode(v);
  if (v.Watcher != nullptr) v.Watcher->CommandRead();
  s.KeyCode = Console::UpperChar(key);
  // A pager key is handled as the movement key it stands for, KeyCode included, so that
  // it draws and counts in the history exactly as that key does.
  const uint8_t stands_for = v.ExtendedKey ? 0 : PagerKeyMovement(key);
  if (stands_for != 0) s.KeyCode = stands_for;
  const uint16_t page_before = s.LastShownLine;
  const bool movement = v.ExtendedKey || stands_for != 0 || s.KeyCode == kSpaceKey;
  const bool jump = movement ? RunMovement(v, s.KeyCode) : RunCommand(v, s.KeyCode);
  if (jump && s.LastShownLine != page_before) v.History.Push(page_before);
}

void RunKeyLoop(Viewer& v) {
  for (;;) HandleNextKey(v);
}

}  // namespace selfdoc

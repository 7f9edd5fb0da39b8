#include "app/key_loop.h"

#include "app/run_viewer.h"
#include "commands/find.h"
#include "commands/menu_jump.h"
#include "commands/movements.h"
#include "display/status_row.h"
#include "printing/print_run.h"

namespace selfdoc {

namespace {

// The commands of plain keys; letters arrive upper-cased.
void RunCommand(Viewer& v, uint8_t key_code) {
  if (key_code >= '1' && key_code <= '9') {
    JumpToMenuLine(v);
    return;
  }
  switch (key_code) {
    case kEscKey:
      ExitViewer(v);
    case 'F':
      FindText(v, 'F');
      break;
    case 'R':
      FindText(v, 'R');
      break;
    case 'P':
      if (v.PrintAllowed || v.FileAllowed) {
        PrintDocument(v);
        ShowKeyHelp(v);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void HandleNextKey(Viewer& v) {
  ShowStatus(v);
  v.State.KeyCode = Console::UpperChar(ReadKeyCode(v));
  if (v.ExtendedKey || v.State.KeyCode == kSpaceKey) {
    Move(v, v.State.KeyCode);
  } else {
    RunCommand(v, v.State.KeyCode);
  }
}

void RunKeyLoop(Viewer& v) {
  for (;;) HandleNextKey(v);
}

}  // namespace selfdoc

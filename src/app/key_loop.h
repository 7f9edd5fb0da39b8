// The key loop: read a key, carry out its movement or command, and start again.
#pragma once

#include <cstdint>

#include "prompts/keyboard.h"
#include "viewer/viewer.h"

namespace selfdoc {

// Never returns: the process ends through Esc or Ctrl-Break.
[[noreturn]] void RunKeyLoop(Viewer& v);

// One pass of the loop: the status, one key, its effect.
void HandleNextKey(Viewer& v);

}  // namespace selfdoc

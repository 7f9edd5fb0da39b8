// Jumps from a menu entry on the page to the line it names.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// KeyCode holds the digit pressed (1..9).
void JumpToMenuLine(Viewer& v);

}  // namespace selfdoc

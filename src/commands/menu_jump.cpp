#include "commands/menu_jump.h"

namespace selfdoc {

void JumpToMenuLine(Viewer& v) {
  (void)v;
}

}  // namespace selfdoc

/*
 * Folds the console's two reads, 0 then scan code, into one call.
 */
#include "prompts/keyboard.h"

namespace selfdoc {

uint8_t ReadKeyCode(Viewer& v) {
  uint8_t b = v.Con.ConsoleReadKey();
  if (b == 0) {
    b = v.Con.ConsoleReadKey();
    v.ExtendedKey = true;
  } else {
    v.ExtendedKey = false;
  }
  return b;
}

}  // namespace selfdoc

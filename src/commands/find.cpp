#include "commands/find.h"

namespace selfdoc {

void FindText(Viewer& v, uint8_t key) {
  (void)v;
  (void)key;
}

void HighlightMatch(Viewer& v, uint8_t attribute) {
  (void)v;
  (void)attribute;
}

}  // namespace selfdoc

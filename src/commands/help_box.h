// The box of keys that ? and F1 show over the page.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// Shows the keys in a box over the page until a key is pressed, then puts back every
// cell the box covered. The key that closes the box does nothing else.
void ShowHelpBox(Viewer& v);

}  // namespace selfdoc

// Jumps from a menu entry on the page to the line it names.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// KeyCode holds the digit pressed (1..9).
void JumpToMenuLine(Viewer& v);

// The digit (1..9) of the menu entry that the page shows in the cell at `column`, `row`,
// or 0 when the cell holds no entry's digit. Pressing that digit jumps from the page.
uint8_t MenuDigitAt(const Viewer& v, uint8_t column, uint8_t row);

}  // namespace selfdoc

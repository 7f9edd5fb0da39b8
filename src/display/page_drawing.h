// Drawing the document: the title row, one body line, a page, and the one-line scroll.
#pragma once

#include <cstdint>

#include "viewer/key_codes.h"
#include "viewer/viewer.h"

namespace selfdoc {

inline constexpr uint8_t kScrollUp = 0;    // the body moves up: a line comes in at row 24
inline constexpr uint8_t kScrollDown = 1;  // the body moves down: a line comes in at row 2

// Draws the line at ScanPos on `row` (2..24), or a blank row past the end; ScanPos moves to
// the next line and LastShownLine grows by one.
void DrawLine(Viewer& v, uint8_t row);
void DrawPage(Viewer& v);
void ScrollBody(Viewer& v, uint8_t direction);
void DrawTitle(Viewer& v);

}  // namespace selfdoc

// Moving through the document: line, page, top and bottom.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// Shows the page whose top line is `first`.
void ShowPageFrom(Viewer& v, uint16_t first);

void LineDown(Viewer& v);
void LineUp(Viewer& v);
void PageDown(Viewer& v);
void PageUp(Viewer& v);
void GoToTop(Viewer& v);
void GoToBottom(Viewer& v);

// Runs the movement of an extended key or the space bar; other codes do nothing.
void Move(Viewer& v, uint8_t key_code);

}  // namespace selfdoc

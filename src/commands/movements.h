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

// The keys readers know from pagers: the movement key each plain character stands for
// (j and Enter Down, k Up, b PgUp, < Home, > End), or 0 for any other character, the
// capitals J, K and B included.
uint8_t PagerKeyMovement(uint8_t character);

// Top and bottom: the movements that leave the page they move from in the history.
bool IsJumpMovement(uint8_t key_code);

// Shows the latest page of the history again and takes it out; with none, does nothing.
void GoBack(Viewer& v);

}  // namespace selfdoc

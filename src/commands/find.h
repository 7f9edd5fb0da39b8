// Find and Repeat: searching the body for a text and showing the match.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// `key` is 'F' (a new search) or 'R' (the last search continued).
void FindText(Viewer& v, uint8_t key);
void HighlightMatch(Viewer& v, uint8_t attribute);

}  // namespace selfdoc

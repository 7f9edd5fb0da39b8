// Find and Repeat: searching the body for a text and showing the match.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// `key` is 'F' (a new search) or 'R' (the last search continued).
void FindText(Viewer& v, uint8_t key);
void HighlightMatch(Viewer& v, uint8_t attribute);

// The attribute the match is drawn in: light green on blue on a colour adapter, black on
// light grey on a monochrome one, whatever the colour scheme.
inline constexpr uint8_t kColourMatchAttr = MakeAttr(10, 1);
inline constexpr uint8_t kMonochromeMatchAttr = MakeAttr(0, 7);
inline uint8_t MatchAttr(const Viewer& v) {
  return IsColourAdapter(v.Kit) ? kColourMatchAttr : kMonochromeMatchAttr;
}

}  // namespace selfdoc

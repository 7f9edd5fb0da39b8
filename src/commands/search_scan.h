// The scan of Find: where the next occurrence of the search key ends, and which body line
// holds a position.
#pragma once

#include <cstdint>

#include "viewer/viewer.h"

namespace selfdoc {

// The search text as the scan compares it: every letter in upper case (Cp437Upper).
String SearchKeyOf(const String& text);

// Looks for `key` (a SearchKeyOf) in the text from position `first` up to TextEnd.
// Letters match in either case, the accented ones of code page 437 too; codes of
// ControlCodes between characters neither match nor break a match; a hidden sequence
// (HiddenMark and the digits right after it, which the drawing leaves out) breaks a match
// and is never matched; every other byte matches only itself. Every occurrence is found,
// also one that begins inside a partial match that
// broke. Returns the position of the last character of the first occurrence, or 0 when
// there is none (or `key` is empty).
uint16_t ScanForKey(const Viewer& v, uint16_t first, const String& key);

// The largest body line whose start lies at or before `position` (1 when none does).
uint16_t LineOfPosition(const Viewer& v, uint16_t position);

}  // namespace selfdoc

#include "commands/search_scan.h"

#include "common/cp437_case.h"

namespace selfdoc {

namespace {

// Border[k] is the length of the longest proper prefix of the first k characters of the
// key that is also a suffix of them. When a partial match of k characters breaks, the
// occurrences that could still begin inside it are exactly those that the border keeps,
// so the scan carries on from the border instead of going back in the text: the result
// is the same as restarting at the byte after the one where the broken match began.
void BuildBorders(const String& key, uint8_t (&border)[String::kMaxLength + 1]) {
  border[0] = 0;
  if (key.Length == 0) return;
  border[1] = 0;
  uint8_t k = 0;
  for (uint16_t i = 1; i < key.Length; ++i) {
    while (k > 0 && key.Chars[i] != key.Chars[k]) k = border[k];
    if (key.Chars[i] == key.Chars[k]) ++k;
    border[i + 1] = k;
  }
}

}  // namespace

String SearchKeyOf(const String& text) {
  String key = text;
  for (uint8_t i = 0; i < key.Length; ++i) key.Chars[i] = Cp437Upper(key.Chars[i]);
  return key;
}

uint16_t ScanForKey(const Viewer& v, uint16_t first, const String& key) {
  const uint16_t text_end = v.State.TextEnd;
  if (key.Length == 0 || first == 0 || first > text_end) return 0;
  uint8_t border[String::kMaxLength + 1];
  BuildBorders(key, border);

  uint8_t matched = 0;  // characters of the key matched so far
  for (uint16_t i = first;; ++i) {
    const uint8_t b = DocByte(v, i);
    if (b == kHiddenMark) {
      matched = 0;
      // Stop on the last hidden digit, as the drawing hides them; none is compared.
      i = static_cast<uint16_t>(
          HiddenDigitsEnd(DocBytes{v}, static_cast<uint16_t>(i + 1), text_end) - 1);
    } else if (!IsControlCode(b)) {
      const uint8_t c = Cp437Upper(b);
      while (matched > 0 && key.Chars[matched] != c) matched = border[matched];
      if (key.Chars[matched] == c && ++matched == key.Length) return i;
    }
    if (i >= text_end) return 0;
  }
}

uint16_t LineOfPosition(const Viewer& v, uint16_t position) {
  const ViewerState& s = v.State;
  uint16_t line = 1;
  while (line < s.LineCount && s.LineStart[line + 1] <= position) ++line;
  return line;
}

}  // namespace selfdoc

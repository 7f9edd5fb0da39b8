#include "viewer/text_layout.h"

#include <cstddef>

namespace selfdoc {

namespace {

// DocLength − 1, kept within DocText: an empty text (DocLength 0 or 1) ends at 0 and a
// length beyond the block ends at its last byte.
uint16_t ComputeTextEnd(const DocumentBlock& block) {
  const uint16_t length = block.DocLength();
  if (length <= 1) return 0;
  if (length > kDocCapacity + 1) return kDocCapacity;
  return static_cast<uint16_t>(length - 1);
}

}  // namespace

void ScanTitle(Viewer& v) {
  ViewerState& s = v.State;
  s.BodyStart = 1;
  const uint16_t text_end = ComputeTextEnd(v.Block);
  if (text_end == 0 || !IsTitleFlag(DocByte(v, 1))) return;
  // The title runs up to its CR; without one, the whole text is the title and the body is
  // empty (BodyStart lies past TextEnd either way).
  uint16_t p = 1;
  while (p <= text_end && DocByte(v, p) != kCarriageReturn) ++p;
  s.BodyStart = static_cast<uint16_t>(p + 1);
  const uint8_t flag = DocByte(v, 1);
  v.FileAllowed = flag == 'f';
  v.PrintAllowed = flag == 'p';
}

void BuildLineIndex(Viewer& v) {
  ViewerState& s = v.State;
  s.TextEnd = ComputeTextEnd(v.Block);
  uint16_t k = 1;
  s.LineStart[1] = s.BodyStart;
  if (s.BodyStart > s.TextEnd) {
    s.LineCount = 0;
    return;
  }
  // Each line end is found by the platform's own search for a byte (on the 386 one
  // string instruction): indexing the lines is most of the start-up's work.
  const uint8_t* const text = v.Block.DocText;
  const uint8_t* const end = text + s.TextEnd;  // just past position TextEnd
  for (const uint8_t* p = text + s.BodyStart - 1; p < end;) {
    const auto* line_end = static_cast<const uint8_t*>(
        __builtin_memchr(p, kCarriageReturn, static_cast<size_t>(end - p)));
    if (line_end == nullptr) break;
    p = line_end + 1;
    ++k;
    s.LineStart[k] = static_cast<uint16_t>(p - text + 1);
    // The table holds the start after line 6999 as its last entry. The text ends there
    // for the whole reader: what lies beyond could be searched and printed but never
    // shown.
    if (k == kMaxLines) {
      s.TextEnd = static_cast<uint16_t>(line_end - text + 1);
      s.LineCount = static_cast<uint16_t>(k - 1);
      return;
    }
  }
  if (DocByte(v, s.TextEnd) != kCarriageReturn) {
    ++k;
    s.LineStart[k] = static_cast<uint16_t>(s.TextEnd + 1);
  }
  s.LineCount = static_cast<uint16_t>(k - 1);
}

}  // namespace selfdoc

#include "viewer/text_layout.h"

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

// Eight text bytes from index i, the first in the lowest byte.
uint64_t LoadEight(const uint8_t* text, uint16_t i) {
  const uint8_t* b = text + i;
  return static_cast<uint64_t>(b[0]) | static_cast<uint64_t>(b[1]) << 8 |
         static_cast<uint64_t>(b[2]) << 16 | static_cast<uint64_t>(b[3]) << 24 |
         static_cast<uint64_t>(b[4]) << 32 | static_cast<uint64_t>(b[5]) << 40 |
         static_cast<uint64_t>(b[6]) << 48 | static_cast<uint64_t>(b[7]) << 56;
}

// The position of the first CR in from..to (positions within DocText), or to + 1 if there
// is none. Eight bytes are tested at a time: indexing the lines is most of the start-up's
// work.
uint16_t NextLineEnd(const uint8_t* text, uint16_t from, uint16_t to) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  constexpr uint64_t kLineEnds = kOnes * kCarriageReturn;
  uint16_t p = from;
  while (p + 7 <= to) {
    const uint64_t x = LoadEight(text, static_cast<uint16_t>(p - 1)) ^ kLineEnds;
    if (((x - kOnes) & ~x & kHighs) != 0) break;  // some byte of the eight is a CR
    p = static_cast<uint16_t>(p + 8);
  }
  while (p <= to && text[p - 1] != kCarriageReturn) ++p;
  return p;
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
  for (uint16_t j = NextLineEnd(v.Block.DocText, s.BodyStart, s.TextEnd); j <= s.TextEnd;
       j = NextLineEnd(v.Block.DocText, static_cast<uint16_t>(j + 1), s.TextEnd)) {
    ++k;
    s.LineStart[k] = static_cast<uint16_t>(j + 1);
    // The table holds the start after line 6999 as its last entry. The text ends there
    // for the whole reader: what lies beyond could be searched and printed but never
    // shown.
    if (k == kMaxLines) {
      s.TextEnd = j;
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

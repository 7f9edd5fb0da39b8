// The rules of a document's text that the reader shows and the packer checks: the
// limits, the columns a byte takes and the hidden numbers of menu targets. Written once,
// over any byte source and position type, so that the reader keeps its 16-bit positions
// and the packer its indexes of a text of any length.
#pragma once

#include <cstdint>

#include "document/document_block.h"

namespace selfdoc {

// The most body lines a reader indexes; the title line is not counted.
inline constexpr uint16_t kMaxBodyLines = 6999;
// The columns of a line on screen; the title row shows one less, its last cell a blank.
inline constexpr uint8_t kLineColumns = 80;
inline constexpr uint8_t kTitleColumns = kLineColumns - 1;
inline constexpr uint8_t kTabColumns = 8;
// The digits of a hidden number that name a menu target; later ones are dropped.
inline constexpr uint8_t kTargetDigits = 4;

// Columns a title byte takes: the title shows codes as glyphs.
constexpr uint8_t TitleByteColumns(uint8_t b) {
  return b == kTab ? kTabColumns : 1;
}

// Columns a byte of a body line takes, other than a hidden number's: codes take none.
constexpr uint8_t BodyByteColumns(uint8_t b) {
  if (b == kTab) return kTabColumns;
  return IsControlCode(b) ? 0 : 1;
}

// A hidden number is HiddenMark and the digits right after it; the reader never shows
// them. Returns the position after the digits that begin at `first`, reading no byte
// past `last`. `byte_at(p)` is the byte at position p.
template <typename ByteAt, typename Position>
constexpr Position HiddenDigitsEnd(const ByteAt& byte_at, Position first, Position last) {
  while (first <= last && IsDigit(byte_at(first))) ++first;
  return first;
}

// The line number that the digits from `first` (up to `last`) name: the first
// kTargetDigits of them in decimal; 0 when there is none.
template <typename ByteAt, typename Position>
constexpr uint16_t HiddenTarget(const ByteAt& byte_at, Position first, Position last) {
  uint16_t value = 0;
  uint8_t digits = 0;
  for (Position p = first; p <= last && IsDigit(byte_at(p)) && digits < kTargetDigits; ++p) {
    value = static_cast<uint16_t>(value * 10 + (byte_at(p) - '0'));
    ++digits;
  }
  return value;
}

// One step along a body line: over the byte at `p`, and over the digits after it when it
// is HiddenMark, reading no byte past `last`. Returns the position after the step;
// `columns` becomes the columns the step takes on screen.
template <typename ByteAt, typename Position>
constexpr Position BodyStep(const ByteAt& byte_at, Position p, Position last, uint8_t& columns) {
  const uint8_t b = byte_at(p);
  ++p;
  if (b == kHiddenMark) {
    columns = 0;
    return HiddenDigitsEnd(byte_at, p, last);
  }
  columns = BodyByteColumns(b);
  return p;
}

}  // namespace selfdoc

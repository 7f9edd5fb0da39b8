// The document block: the one document a reader carries, in its own initialised data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selfdoc {

inline constexpr uint16_t kDocCapacity = 30000;
// The block marker: its length byte and as many letters.
inline constexpr uint8_t kBlockMarkerLetters = 5;
inline constexpr uint8_t kBlockMarkerLetter = 'Z';
inline constexpr uint8_t kBlockMarkerLength = 1 + kBlockMarkerLetters;
inline constexpr uint8_t kBlockMarker[kBlockMarkerLength] = {5, 'Z', 'Z', 'Z', 'Z', 'Z'};

// Layout, byte for byte, with no gaps (30011 bytes):
//   0      2  DocLength (little-endian): text length + 1
//   2      6  BlockMarker: length byte 5 and "ZZZZZ", how the packer finds the block
//   8  30000  DocText: the text from position 1; the rest is filler
//   30008  1  DefaultStatusAttr
//   30009  1  DefaultNormalAttr
//   30010  1  DefaultHighlightAttr
struct DocumentBlock {
  uint8_t DocLengthBytes[2];
  uint8_t BlockMarker[6];
  uint8_t DocText[kDocCapacity];
  uint8_t DefaultStatusAttr;
  uint8_t DefaultNormalAttr;
  uint8_t DefaultHighlightAttr;

  constexpr uint16_t DocLength() const {
    return static_cast<uint16_t>(DocLengthBytes[0] | (DocLengthBytes[1] << 8));
  }
};

static_assert(sizeof(DocumentBlock) == 30011, "the block must be packed");

inline constexpr uint16_t kDocLengthOffset = 0;
inline constexpr uint16_t kBlockMarkerOffset = 2;
inline constexpr uint16_t kDocTextOffset = 8;
inline constexpr uint16_t kDefaultAttrsOffset = 30008;
inline constexpr uint16_t kDocumentBlockSize = 30011;
static_assert(offsetof(DocumentBlock, DocLengthBytes) == kDocLengthOffset &&
                  offsetof(DocumentBlock, BlockMarker) == kBlockMarkerOffset &&
                  offsetof(DocumentBlock, DocText) == kDocTextOffset &&
                  offsetof(DocumentBlock, DefaultStatusAttr) == kDefaultAttrsOffset &&
                  sizeof(DocumentBlock) == kDocumentBlockSize,
              "the offsets are the block's fields");

// The delivered defaults: status black on light grey, text yellow on blue, highlight
// white on blue.
inline constexpr uint8_t kDeliveredStatusAttr = 0x70;
inline constexpr uint8_t kDeliveredNormalAttr = 0x1E;
inline constexpr uint8_t kDeliveredHighlightAttr = 0x1F;

// Bytes of the text format.
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kHiddenMark = 15;
inline constexpr uint8_t kUnderlineOn = 3;
inline constexpr uint8_t kUnderlineOff = 4;
inline constexpr uint8_t kEmphasisOff = 5;
inline constexpr uint8_t kEmphasisOn = 6;
inline constexpr uint8_t kItalicOn = 16;
inline constexpr uint8_t kItalicOff = 17;

// Whether the kBlockMarkerLength bytes from `bytes` are a block marker. Compared with
// the marker's parts, so that a program that looks for markers holds none of its own.
constexpr bool IsBlockMarkerAt(const uint8_t* bytes) {
  if (bytes[0] != kBlockMarkerLetters) return false;
  for (uint8_t k = 1; k <= kBlockMarkerLetters; ++k) {
    if (bytes[k] != kBlockMarkerLetter) return false;
  }
  return true;
}

// ControlCodes: the six attribute codes.
constexpr bool IsControlCode(uint8_t b) {
  return b == kUnderlineOn || b == kUnderlineOff || b == kEmphasisOn || b == kEmphasisOff ||
         b == kItalicOn || b == kItalicOff;
}

// An on code selects the highlight, an off code the normal attribute.
constexpr bool IsHighlightOnCode(uint8_t b) {
  return b == kUnderlineOn || b == kEmphasisOn || b == kItalicOn;
}

constexpr bool IsDigit(uint8_t b) {
  return b >= '0' && b <= '9';
}

// The three title flags, compared exactly.
constexpr bool IsTitleFlag(uint8_t b) {
  return b == '#' || b == 'f' || b == 'p';
}

}  // namespace selfdoc

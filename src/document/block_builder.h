// Builds a document block from a text, at compile time or at run time: for the stub
// platform and for tests.
#pragma once

#include <cstdint>

#include "document/document_block.h"

namespace selfdoc {

// Text bytes beyond the capacity are dropped; the filler after the text is blanks.
constexpr DocumentBlock MakeDocumentBlock(const uint8_t* text, uint16_t length,
                                          uint8_t status_attr = kDeliveredStatusAttr,
                                          uint8_t normal_attr = kDeliveredNormalAttr,
                                          uint8_t highlight_attr = kDeliveredHighlightAttr) {
  DocumentBlock block{};
  if (length > kDocCapacity) length = kDocCapacity;
  const uint16_t doc_length = static_cast<uint16_t>(length + 1);
  block.DocLengthBytes[0] = static_cast<uint8_t>(doc_length & 0xFF);
  block.DocLengthBytes[1] = static_cast<uint8_t>(doc_length >> 8);
  for (int i = 0; i < 6; ++i) block.BlockMarker[i] = kBlockMarker[i];
  for (uint16_t i = 0; i < kDocCapacity; ++i) block.DocText[i] = i < length ? text[i] : ' ';
  block.DefaultStatusAttr = status_attr;
  block.DefaultNormalAttr = normal_attr;
  block.DefaultHighlightAttr = highlight_attr;
  return block;
}

}  // namespace selfdoc

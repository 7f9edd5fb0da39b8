// The document block's encoding, both ways: a block built from a text (at compile time
// or at run time: for the packer, the stub platform and the tests), and a block's text
// and attributes read back (for the packer).
#pragma once

#include <cstdint>

#include "document/document_block.h"

namespace selfdoc {

// Fills `block` with `text`: the length, the marker, the text, blanks up to the capacity
// and the default attributes. Text bytes beyond the capacity are dropped.
constexpr void EncodeDocumentBlock(DocumentBlock& block, const uint8_t* text, uint16_t length,
                                   uint8_t status_attr, uint8_t normal_attr,
                                   uint8_t highlight_attr) {
  if (length > kDocCapacity) length = kDocCapacity;
  const uint16_t doc_length = static_cast<uint16_t>(length + 1);
  block.DocLengthBytes[0] = static_cast<uint8_t>(doc_length & 0xFF);
  block.DocLengthBytes[1] = static_cast<uint8_t>(doc_length >> 8);
  // Written from the marker's parts, so that a program that writes blocks holds no
  // marker of its own.
  block.BlockMarker[0] = kBlockMarkerLetters;
  for (int i = 1; i <= kBlockMarkerLetters; ++i) block.BlockMarker[i] = kBlockMarkerLetter;
  for (uint16_t i = 0; i < kDocCapacity; ++i) block.DocText[i] = i < length ? text[i] : ' ';
  block.DefaultStatusAttr = status_attr;
  block.DefaultNormalAttr = normal_attr;
  block.DefaultHighlightAttr = highlight_attr;
}

constexpr DocumentBlock MakeDocumentBlock(const uint8_t* text, uint16_t length,
                                          uint8_t status_attr = kDeliveredStatusAttr,
                                          uint8_t normal_attr = kDeliveredNormalAttr,
                                          uint8_t highlight_attr = kDeliveredHighlightAttr) {
  DocumentBlock block{};
  EncodeDocumentBlock(block, text, length, status_attr, normal_attr, highlight_attr);
  return block;
}

// What a block holds, read back: its text and its default attributes.
struct DocumentBlockContents {
  const uint8_t* Text = nullptr;  // inside the block's DocText
  uint16_t TextLength = 0;
  uint8_t StatusAttr = 0, NormalAttr = 0, HighlightAttr = 0;
};

// The smallest and largest length field of a usable block: text length + 1.
inline constexpr uint16_t kMinDocLength = 1;
inline constexpr uint16_t kMaxDocLength = kDocCapacity + 1;

// Reads `block` into `contents`; false when its length field lies outside
// kMinDocLength..kMaxDocLength, so that the block holds no document.
constexpr bool DecodeDocumentBlock(const DocumentBlock& block, DocumentBlockContents& contents) {
  const uint16_t doc_length = block.DocLength();
  if (doc_length < kMinDocLength || doc_length > kMaxDocLength) return false;
  contents.Text = block.DocText;
  contents.TextLength = static_cast<uint16_t>(doc_length - 1);
  contents.StatusAttr = block.DefaultStatusAttr;
  contents.NormalAttr = block.DefaultNormalAttr;
  contents.HighlightAttr = block.DefaultHighlightAttr;
  return true;
}

}  // namespace selfdoc

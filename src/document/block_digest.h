// A digest of a whole document block, to tell one block from another without a second
// copy of either: 64-bit FNV-1a over its 30011 bytes.
#pragma once

#include <cstdint>

#include "document/document_block.h"

namespace selfdoc {

constexpr uint64_t BlockDigest(const uint8_t* bytes, uint16_t length) {
  uint64_t digest = 0xCBF29CE484222325u;
  for (uint16_t i = 0; i < length; ++i) {
    digest ^= bytes[i];
    digest *= 0x100000001B3u;
  }
  return digest;
}

inline uint64_t BlockDigest(const DocumentBlock& block) {
  return BlockDigest(reinterpret_cast<const uint8_t*>(&block), kDocumentBlockSize);
}

}  // namespace selfdoc

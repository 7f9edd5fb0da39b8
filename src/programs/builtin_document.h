// The document this reader carries. Defined in its own translation unit (generated at
// build time from the manual's source text), so that no read of it can be folded into
// the code: the packer rewrites the block inside a copy of the executable.
#pragma once

#include <cstdint>

#include "document/document_block.h"

namespace selfdoc {

extern const DocumentBlock kBuiltInDocument;

// BlockDigest of the block as built: a reader whose block has another digest carries a
// document that selfdoc-pack put in its place.
extern const uint64_t kBuiltInDocumentDigest;

}  // namespace selfdoc

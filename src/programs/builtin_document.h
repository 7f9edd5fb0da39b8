// The document this reader carries. Defined in its own translation unit (generated at
// build time from the manual's source text), so that no read of it can be folded into
// the code: the packer rewrites the block inside a copy of the executable.
#pragma once

#include "document/document_block.h"

namespace selfdoc {

extern const DocumentBlock kBuiltInDocument;

}  // namespace selfdoc

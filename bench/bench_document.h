// The benchmarks' document: 700 lines of made-up prose, about 30000 bytes.
#pragma once

#include <string>

namespace selfdoc::bench {

inline constexpr int kDocumentLines = 700;

// Its source text, one line a document line, each ended by a line feed.
std::string DocumentText();

}  // namespace selfdoc::bench

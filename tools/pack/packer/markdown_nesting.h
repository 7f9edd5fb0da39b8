// Nesting deeper than kMaxNesting: found before the parse for lines that stack block
// quotes and list markers, and named in one message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selfdoc::pack {

// The message for `what` ("block quotes and lists") nested too deep.
std::string NestingMessage(const char* what);

// The first line (from 1) that opens more than kMaxNesting block quotes and list items at
// its start ("> > > ...", "- - - ...", "1. 1. ..."), if any; a thematic break ("- - -")
// is not one.
std::optional<uint32_t> DeeplyNestedLine(std::string_view text);

}  // namespace selfdoc::pack

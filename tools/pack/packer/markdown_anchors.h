// The anchors of a text's headings, as links to them write them ("#getting-started"):
// the heading's text in lower case, blanks as hyphens, other punctuation left out, a
// second heading of the same text "-1", and so on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct cmark_node;

namespace selfdoc::pack {

// The anchor of every heading under `doc`, with the heading's number (from 1, in order).
std::map<std::string, uint32_t> HeadingAnchors(cmark_node* doc);

// `text` as an anchor: of a heading's text (`from_heading`), or of a link's address
// after its '#', whose %XX escapes are read first.
std::string AnchorOf(std::string_view text, bool from_heading = false);

}  // namespace selfdoc::pack

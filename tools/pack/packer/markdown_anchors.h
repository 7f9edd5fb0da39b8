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

// The anchors of headings, gathered from the pieces of a text in order.
struct HeadingAnchorList {
  std::map<std::string, uint32_t> anchors;  // with the heading's number, from 1
  std::map<std::string, int> seen;          // how often each heading's anchor came
  uint32_t headings = 0;
};

// Adds the anchor of every heading under `doc`, numbered on from those in `list`.
void AddHeadingAnchors(cmark_node* doc, HeadingAnchorList& list);

// The anchor of every heading under `doc`, with the heading's number (from 1, in order).
std::map<std::string, uint32_t> HeadingAnchors(cmark_node* doc);

// `text` as an anchor: of a heading's text (`from_heading`), or of a link's address
// after its '#', whose %XX escapes are read first.
std::string AnchorOf(std::string_view text, bool from_heading = false);

}  // namespace selfdoc::pack

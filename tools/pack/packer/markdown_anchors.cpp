/*
 * Brings headings and link addresses to one anchor form, so that a link's anchor can be looked up
 * in the map. HeadingAnchors walks the parsed tree once, joins each heading's text and code
 * literals and passes them to AnchorOf; for a link's address, AnchorOf runs with `from_heading`
 * false.
 */
#include "packer/markdown_anchors.h"

#include <cmark-gfm.h>

#include <cctype>

namespace selfdoc::pack {

std::map<std::string, uint32_t> HeadingAnchors(cmark_node* doc) {
  std::map<std::string, uint32_t> anchors;
  std::map<std::string, int> seen;
  uint32_t label = 0;
  cmark_iter* iter = cmark_iter_new(doc);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (ev != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_HEADING) continue;
    // Counted before the anchor is built, so a heading without usable text still takes a number.
    ++label;
    std::string text;
    cmark_iter* inner = cmark_iter_new(node);
    for (cmark_event_type e; (e = cmark_iter_next(inner)) != CMARK_EVENT_DONE;) {
      cmark_node* n = cmark_iter_get_node(inner);
      if (e == CMARK_EVENT_ENTER && (cmark_node_get_type(n) == CMARK_NODE_TEXT ||
                                     cmark_node_get_type(n) == CMARK_NODE_CODE)) {
        text += cmark_node_get_literal(n);
      }
    }
    cmark_iter_free(inner);
    std::string anchor = AnchorOf(text, true);
    // Counted on the bare anchor: three headings "Setup" give setup, setup-1 and setup-2.
    const int count = seen[anchor]++;
    if (count > 0) anchor += "-" + std::to_string(count);
    // emplace keeps an entry that is already there, so an anchor stays with the first heading that
    // got it.
    anchors.emplace(anchor, label);
  }
  cmark_iter_free(iter);
  return anchors;
}

std::string AnchorOf(std::string_view text, bool from_heading) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits behind it stays as it is; "a%20b" becomes "a b".
    if (!from_heading && text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  if (!from_heading) {
    for (char& c : decoded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return decoded;
  }
  std::string anchor;
  for (unsigned char c : decoded) {
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 characters whole; "What's New?" gives
    // "whats-new".
    if (c >= 0x80 || std::isalnum(c) || c == '_' || c == '-') {
      anchor += static_cast<char>(c >= 0x80 ? c : std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

}  // namespace selfdoc::pack

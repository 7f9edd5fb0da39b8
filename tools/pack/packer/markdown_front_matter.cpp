/*
 * Finds a closed front matter block at the start of a text and takes the title and language from
 * it, with the source place of each character. The first loop looks for the two fence lines and
 * sets `front.lines` only at the closing one, so an unclosed block counts as no front matter. The
 * second loop reads the lines between the fences.
 */
#include "packer/markdown_front_matter.h"

namespace selfdoc::pack {

FrontMatter ReadFrontMatter(std::string_view text) {
  FrontMatter front;
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    // This test and the next stop at a first line that is no fence, so an ordinary text is not
    // split to its end.
    if (lines.size() == 1 && lines[0].find_first_not_of(' ', 3) != std::string_view::npos) break;
    if (lines.size() == 1 && lines[0].substr(0, 3) != "---") break;
    if (lines.size() > 1 &&
        (lines.back().substr(0, 3) == "---" || lines.back().substr(0, 3) == "...") &&
        lines.back().find_first_not_of(' ', 3) == std::string_view::npos) {
      front.lines = lines.size();
      break;
    }
  }
  if (front.lines == 0) return front;
  for (size_t k = 1; k + 1 < front.lines; ++k) {
    const std::string_view line = lines[k];
    const size_t colon = line.find(':');
    // An indented line gets an empty key, so a nested "title" is not taken for the text's own.
    const std::string_view key = colon == std::string_view::npos || line.empty() || line[0] == ' '
                                     ? ""
                                     : line.substr(0, colon);
    if (key != "title" && key != "lang" && key != "language") {
      if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
        front.other_lines.push_back(static_cast<uint32_t>(k + 1));
      }
      continue;
    }
    size_t from = line.find_first_not_of(' ', colon + 1);
    if (from == std::string_view::npos) continue;
    size_t to = line.find_last_not_of(' ') + 1;
    // For the line title: "My Doc" the value is bytes 7 to 15 with its quotes and 8 to 14 without.
    if (to - from >= 2 && (line[from] == '"' || line[from] == '\'') && line[to - 1] == line[from]) {
      ++from;
      --to;
    }
    FrontMatter::Value value;
    uint32_t column = 1;
    for (size_t i = 0; i < line.size(); ++i) {
      // UTF-8 continuation bytes go into the text but move neither `pos` nor the column, so `pos`
      // has one entry per character.
      const bool lead = (static_cast<uint8_t>(line[i]) & 0xC0) != 0x80;
      if (i >= from && i < to) {
        value.text += line[i];
        if (lead) value.pos.push_back({static_cast<uint32_t>(k + 1), column});
      }
      if (lead) ++column;
    }
    (key == "title" ? front.title : front.lang) = std::move(value);
  }
  return front;
}

}  // namespace selfdoc::pack

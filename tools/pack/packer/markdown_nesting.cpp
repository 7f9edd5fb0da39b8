/*
 * Guards the Markdown parse against lines that stack too many block quotes and list markers.
 * DeeplyNestedLine scans the text line by line, counts the markers at the start of each and
 * returns the number of the first line above kMaxNesting. NestingMessage words the complaint; its
 * `what` must be a plural, since "are" follows it.
 */
#include "packer/markdown_nesting.h"

#include "packer/markdown_layout.h"

namespace selfdoc::pack {

std::string NestingMessage(const char* what) {
  return std::string(what) + " are nested more than " + std::to_string(kMaxNesting) +
         " deep here, which no screen line has room for: nest them less deeply";
}

namespace {

bool IsBlankByte(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::optional<uint32_t> DeeplyNestedLine(std::string_view text) {
  uint32_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    size_t markers = 0;
    size_t i = 0;
    // Stops at one marker above the limit, so a very long row of marks costs no more to judge.
    while (i < line.size() && markers <= kMaxNesting) {
      while (i < line.size() && IsBlankByte(line[i])) ++i;
      if (i >= line.size()) break;
      const char c = line[i];
      if (c == '>') {
        ++i;
      } else if ((c == '-' || c == '+' || c == '*') && i + 1 < line.size() &&
                 IsBlankByte(line[i + 1])) {
        i += 2;
      } else {
        size_t digits = 0;
        while (i + digits < line.size() && digits < 10 && line[i + digits] >= '0' &&
               line[i + digits] <= '9') {
          ++digits;
        }
        // A number counts with 1 to 9 digits, then . or ) and a blank: "12. x" has two digits and
        // moves i on by 4.
        if (digits == 0 || digits > 9 || i + digits + 1 >= line.size() ||
            (line[i + digits] != '.' && line[i + digits] != ')') ||
            !IsBlankByte(line[i + digits + 1])) {
          break;
        }
        i += digits + 2;
      }
      ++markers;
    }
    if (markers <= kMaxNesting) continue;
    const size_t first = line.find_first_not_of(" \t");
    // Too many markers imply a non-blank byte, so `first` is valid here.
    const bool rule = line.find_first_not_of(std::string(" \t") + line[first]) == line.npos &&
                      (line[first] == '-' || line[first] == '*' || line[first] == '_');
    if (!rule) return number;
  }
  return std::nullopt;
}

}  // namespace selfdoc::pack

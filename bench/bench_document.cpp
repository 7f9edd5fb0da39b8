#include "bench_document.h"

#include <cstdint>

namespace selfdoc::bench {

// Paragraphs of made-up prose, lines of 30 to 64 columns with a blank line between
// paragraphs: text that changes from line to line, as a document's does, and 700 lines
// that fit the 30000 bytes a reader holds.
std::string DocumentText() {
  static const char* const kWords[] = {
      "the",    "reader",     "shows",  "one",     "document", "on",      "a",         "screen",
      "of",     "text",       "with",   "lines",   "that",     "scroll",  "page",      "by",
      "and",    "keys",       "move",   "through", "it",       "printer", "file",      "colour",
      "menu",   "entry",      "jumps",  "to",      "line",     "number",  "search",    "finds",
      "words",  "in",         "either", "case",    "status",   "row",     "shows",     "position",
      "end",    "more",       "title",  "flag",    "allows",   "export",  "attribute", "codes",
      "bright", "background", "cursor", "hidden",  "while",    "reading", "every",     "key",
  };
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  // The first line must not begin with a title flag character.
  std::string text = "The benchmark document\n";
  int lines = 1;
  while (lines < kDocumentLines) {
    const int paragraph_lines = 2 + static_cast<int>(next(6));
    for (int i = 0; i < paragraph_lines && lines < kDocumentLines; ++i) {
      std::string line;
      const size_t width = 30 + next(27);
      while (line.size() < width) {
        const std::string word = kWords[next(kWordCount)];
        if (line.size() + word.size() + 1 > 64) break;
        if (!line.empty()) line += ' ';
        line += word;
      }
      text += line + '\n';
      ++lines;
    }
    if (lines < kDocumentLines) {
      text += '\n';
      ++lines;
    }
  }
  return text;
}

}  // namespace selfdoc::bench

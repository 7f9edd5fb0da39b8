/*
 * Wraps a line of tokens by measuring it in screen columns and, if it is too wide, walking it as
 * alternating runs of blanks and words. Blanks are held back until the next word shows whether it
 * still fits; each finished line goes to `put` and the next starts with the indent from
 * ContinuationIndent. DropFormFeeds is a separate step that edits the tokens in place.
 */
#include "packer/line_wrap.h"

#include <algorithm>

#include "document/text_format.h"

namespace selfdoc::pack {
namespace {

size_t WidthOf(const Token& t) {
  // A tab has the same width wherever it stands; it is not measured to the next tab stop.
  return t.ch == U'\t' ? kTabColumns : 1;
}

bool IsBreakBlank(const Token& t) {
  return t.ch == U' ' || t.ch == U'\t';
}

// The blanks that continue a wrapped line: the line's own indent, and under a list
// item's marker ("* ", "- ", "1. ") as many blanks as the marker takes.
std::vector<Token> ContinuationIndent(const std::vector<Token>& line) {
  size_t i = 0;
  size_t width = 0;
  while (i < line.size() && IsBreakBlank(line[i])) width += WidthOf(line[i++]);
  std::vector<Token> indent(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(i));
  size_t marker = i;
  if (marker < line.size() && (line[marker].ch == U'*' || line[marker].ch == U'-' ||
                               line[marker].ch == U'+' || line[marker].ch == U'\u2022')) {
    ++marker;
  } else {
    while (marker < line.size() && line[marker].ch >= U'0' && line[marker].ch <= U'9') ++marker;
    // At least one digit is required, so a line that starts with a bare full stop has no marker.
    if (marker > i && marker < line.size() &&
        (line[marker].ch == U'.' || line[marker].ch == U')')) {
      ++marker;
    } else {
      marker = i;
    }
  }
  // A marker counts only with a space after it, so "-5" or "3.14" adds nothing. For "  10. text"
  // the marker and its space take 4 columns, which with the indent of 2 makes 6.
  if (marker > i && marker < line.size() && line[marker].ch == U' ') {
    while (marker < line.size() && line[marker].ch == U' ') ++marker;
    const uint32_t column = line[i].column;
    for (size_t k = i; k < marker; ++k) indent.push_back(Token::Char(U' ', column));
    width += marker - i;
  }
  // Past the middle of the screen an indent leaves too little room.
  if (width > kLineColumns / 2) indent.clear();
  return indent;
}

}  // namespace

size_t WrapLine(const std::vector<Token>& line,
                const std::function<void(const std::vector<Token>&)>& put) {
  size_t total = 0;
  for (const Token& t : line) total += WidthOf(t);
  // A line of exactly kLineColumns passes unchanged, trailing blanks included, and an empty line
  // is still given once.
  if (total <= kLineColumns) {
    put(line);
    return 1;
  }

  const std::vector<Token> indent = ContinuationIndent(line);
  size_t indent_width = 0;
  for (const Token& t : indent) indent_width += WidthOf(t);

  size_t lines = 0;
  std::vector<Token> current;
  size_t width = 0;
  bool has_word = false;  // the current line holds more than its indent
  auto next_line = [&] {
    put(current);
    ++lines;
    current = indent;
    width = indent_width;
    has_word = false;
  };
  size_t pending_begin = 0, pending_end = 0, pending_width = 0;  // blanks before a word
  size_t i = 0;
  while (i < line.size()) {
    const bool blanks = IsBreakBlank(line[i]);
    size_t end = i;
    size_t run_width = 0;
    while (end < line.size() && IsBreakBlank(line[end]) == blanks)
      run_width += WidthOf(line[end++]);
    if (blanks && lines == 0 && !has_word) {
      // The first line's own indent.
      for (size_t k = i; k < end && width + WidthOf(line[k]) <= kLineColumns; ++k) {
        current.push_back(line[k]);
        width += WidthOf(line[k]);
      }
    } else if (blanks) {
      // Blanks at the end of the line are never followed by a word, so they are left out.
      pending_begin = i, pending_end = end, pending_width = run_width;
    } else {
      // With 70 columns used and one blank pending, a word of 9 makes 80 and stays, while a word
      // of 10 makes 81 and moves to the next line without the blank.
      if (has_word && width + pending_width + run_width > kLineColumns) {
        next_line();
      } else if (has_word) {
        current.insert(current.end(), line.begin() + static_cast<std::ptrdiff_t>(pending_begin),
                       line.begin() + static_cast<std::ptrdiff_t>(pending_end));
        width += pending_width;
      }
      pending_begin = pending_end = pending_width = 0;
      for (size_t k = i; k < end; ++k) {
        // This cuts a word wider than the room left. After an indent of 4, a word of 100 gives 76
        // characters to one line and 24 to the next. The indent is at most half the screen, so one
        // new line always makes room.
        if (width + WidthOf(line[k]) > kLineColumns) next_line();
        current.push_back(line[k]);
        width += WidthOf(line[k]);
        has_word = true;
      }
    }
    i = end;
  }
  // The last line is still in `current`, and next_line has not counted it, hence the added one.
  put(current);
  return lines + 1;
}

size_t DropFormFeeds(std::vector<Token>& tokens) {
  const auto is_form_feed = [](const Token& t) { return t.ch == U'\f'; };
  const size_t before = tokens.size();
  tokens.erase(std::remove_if(tokens.begin(), tokens.end(), is_form_feed), tokens.end());
  return before - tokens.size();
}

}  // namespace selfdoc::pack

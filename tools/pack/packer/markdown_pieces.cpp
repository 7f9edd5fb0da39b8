#include "packer/markdown_pieces.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <utility>

namespace selfdoc::pack {
namespace {

size_t IndentOf(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The opening of fenced code (``` or ~~~, three or more): its character and length.
bool FenceOpening(std::string_view rest, char& ch, size_t& length) {
  if (rest.empty() || (rest[0] != '`' && rest[0] != '~')) return false;
  size_t n = 0;
  while (n < rest.size() && rest[n] == rest[0]) ++n;
  if (n < 3) return false;
  if (rest[0] == '`' && rest.find('`', n) != std::string_view::npos) return false;
  ch = rest[0];
  length = n;
  return true;
}

bool FenceClosing(std::string_view rest, char ch, size_t length) {
  size_t n = 0;
  while (n < rest.size() && rest[n] == ch) ++n;
  return n >= length && IsBlank(rest.substr(n));
}

// Whether the line may open raw HTML that a cut could split: an HTML block at its start,
// or anywhere a comment, processing instruction, declaration, CDATA section or a script,
// pre, style or textarea element, which may run on past an empty line.
bool MayOpenRawHtml(std::string_view line) {
  const size_t indent = IndentOf(line);
  if (indent <= 3 && indent + 1 < line.size() && line[indent] == '<') {
    const unsigned char next = static_cast<unsigned char>(line[indent + 1]);
    if (std::isalpha(next) || next == '/' || next == '!' || next == '?') return true;
  }
  for (size_t at = line.find('<'); at != std::string_view::npos; at = line.find('<', at + 1)) {
    const std::string lower = Lower(line.substr(at, 10));
    if (lower.compare(0, 2, "<!") == 0 || lower.compare(0, 2, "<?") == 0) return true;
    for (const char* tag : {"<script", "<pre", "<style", "<textarea"}) {
      const size_t n = std::char_traits<char>::length(tag);
      if (lower.compare(0, n, tag) != 0) continue;
      const char after = lower.size() > n ? lower[n] : ' ';
      if (after == ' ' || after == '\t' || after == '>' || after == '\r') return true;
    }
  }
  return false;
}

// A line of a table's header rule ("|---|:--:|", "--- | ---").
bool TableRule(std::string_view line) {
  return line.find('|') != std::string_view::npos && line.find('-') != std::string_view::npos &&
         line.find_first_not_of(" \t\r|:-") == std::string_view::npos;
}

// A thematic break in the first column: three or more of one of - * _, blanks between.
// A piece may start after it, or after a heading in the first column, whatever follows.
// Nothing stays open past it: a list or a quote before it ends, a paragraph before it
// ends (as a heading when it is a line of -), and no line after it can be taken in.
bool RuleInFirstColumn(std::string_view line) {
  if (line.empty() || (line[0] != '-' && line[0] != '*' && line[0] != '_')) return false;
  size_t marks = 0;
  for (char c : line) {
    if (c == line[0]) {
      ++marks;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return false;
    }
  }
  return marks >= 3;
}

// A heading of # marks in the first column: one line, which ends every block before it.
bool HeadingInFirstColumn(std::string_view line) {
  size_t marks = 0;
  while (marks < line.size() && line[marks] == '#') ++marks;
  return marks >= 1 && marks <= 6 &&
         (marks == line.size() || line[marks] == ' ' || line[marks] == '\t' || line[marks] == '\r');
}

// The marks that open a list item: -, + or * and a blank, or 1 to 9 digits and . or )
// and a blank (or the line's end); their length, 0 for none.
size_t ListMarkerLength(std::string_view rest) {
  const auto ends = [&](size_t n) {
    return n == rest.size() || rest[n] == ' ' || rest[n] == '\t' || rest[n] == '\r';
  };
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+' || rest[0] == '*') && ends(1)) return 1;
  size_t digits = 0;
  while (digits < rest.size() && digits < 10 &&
         std::isdigit(static_cast<unsigned char>(rest[digits]))) {
    ++digits;
  }
  if (digits >= 1 && digits <= 9 && digits < rest.size() &&
      (rest[digits] == '.' || rest[digits] == ')') && ends(digits + 1)) {
    return digits + 1;
  }
  return 0;
}

}  // namespace

size_t MarkdownLineElements(std::string_view line) {
  if (IsBlank(line)) return 0;
  size_t elements = 2;  // the text and the line end
  size_t i = 0;
  for (;;) {  // the quotes and list items that the line opens
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '>') {
      elements += 1;
      ++i;
      continue;
    }
    const size_t marker = ListMarkerLength(line.substr(i));
    if (marker == 0) break;
    elements += 2;  // the item and its paragraph
    i += marker;
  }
  for (; i < line.size(); ++i) {
    const char c = line[i];
    switch (c) {
      case '*':
      case '_':
      case '`': {  // a run of marks
        size_t end = i;
        while (end + 1 < line.size() && line[end + 1] == c) ++end;
        elements += c == '*' ? 3 : c == '_' ? 2 : 1;
        i = end;
        break;
      }
      case '[':
      case '&':
      case '<':
      case '|':
        elements += 2;
        break;
      case ']':
      case '!':
      case '\\':
        elements += 1;
        break;
      default:
        break;
    }
  }
  return elements;
}

bool MarkdownWhole(std::string_view text) {
  if (text.find("]:") != std::string_view::npos) return true;
  // A text with a table or with raw HTML is one piece: a table's rows may take in lines
  // that would open other blocks and the parser tells the places of its header from
  // where its parse began; where raw HTML ends is not always known without the parse.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = text.substr(at, end - at);
    if (TableRule(line) || MayOpenRawHtml(line)) return true;
    at = end + 1;
  }
  return false;
}

std::vector<size_t> MarkdownPieceStarts(std::string_view text, size_t least) {
  std::vector<size_t> starts;
  for (const MarkdownPiece& p : MarkdownPieces(text, least, SIZE_MAX)) starts.push_back(p.start);
  return starts;
}

std::vector<MarkdownPiece> MarkdownPieces(std::string_view text, size_t least,
                                          size_t least_elements) {
  std::vector<MarkdownPiece> pieces{{0, 0}};
  if (MarkdownWhole(text)) {
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      end = end == std::string_view::npos ? text.size() : end;
      pieces[0].elements += MarkdownLineElements(text.substr(at, end - at));
      at = end + 1;
    }
    return pieces;
  }
  bool in_fence = false;
  char fence_ch = 0;
  size_t fence_length = 0;
  size_t opened_at = 0;  // the indent of the open fence
  bool after_blank = false;
  bool after_rule = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const size_t indent = IndentOf(line);
    const std::string_view rest = line.substr(indent);
    const bool blank = IsBlank(line);
    char ch = 0;
    size_t length = 0;
    const bool fence_like = indent <= 3 && FenceOpening(rest, ch, length);
    // At a line less indented than the open fenced code, which may have been in a list
    // item that this line ends, or not, where the blocks stand is no longer known for
    // sure: the rest is one piece.
    const size_t line_elements = MarkdownLineElements(line);
    if (in_fence && !blank && indent < opened_at) {
      pieces.back().elements += line_elements;  // and the rest of the text
      for (at = end; at < text.size();) {
        size_t next = text.find('\n', at);
        next = next == std::string_view::npos ? text.size() : next;
        pieces.back().elements += MarkdownLineElements(text.substr(at, next - at));
        at = next + 1;
      }
      return pieces;
    }
    if (in_fence) {
      if (indent <= 3 && FenceClosing(rest, fence_ch, fence_length)) in_fence = false;
    } else {
      if ((after_blank || after_rule) && !blank && indent == 0 &&
          (at - pieces.back().start >= least || pieces.back().elements >= least_elements)) {
        const unsigned char c = static_cast<unsigned char>(line[0]);
        if (after_rule ||
            (c != '\t' && c != '-' && c != '+' && c != '*' && c != '|' && !std::isdigit(c))) {
          pieces.push_back({at, 0});
        }
      }
      if (fence_like) {
        in_fence = true;
        fence_ch = ch;
        fence_length = length;
        opened_at = indent;
      }
    }
    after_rule =
        !in_fence && !fence_like && (RuleInFirstColumn(line) || HeadingInFirstColumn(line));
    after_blank = blank && !in_fence;
    pieces.back().elements += line_elements;
    at = end;
  }
  return pieces;
}

}  // namespace selfdoc::pack

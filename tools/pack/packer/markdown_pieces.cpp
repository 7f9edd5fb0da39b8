#include "packer/markdown_pieces.h"

#include <cctype>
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

// The end mark of raw HTML that an empty line does not end (scripts, comments and the
// like), for a line that opens it; empty for any other line.
std::string HtmlEndMark(std::string_view rest) {
  if (rest.empty() || rest[0] != '<') return "";
  const std::string lower = Lower(rest.substr(0, 12));
  static const std::pair<std::string_view, const char*> kRawTags[] = {{"<script", "</script>"},
                                                                      {"<pre", "</pre>"},
                                                                      {"<style", "</style>"},
                                                                      {"<textarea", "</textarea>"}};
  for (const auto& [open, close] : kRawTags) {
    if (lower.compare(0, open.size(), open) != 0) continue;
    const char next = lower.size() > open.size() ? lower[open.size()] : ' ';
    if (next == ' ' || next == '\t' || next == '>' || next == '\r' || next == '\n') return close;
  }
  if (lower.compare(0, 4, "<!--") == 0) return "-->";
  if (lower.compare(0, 9, "<![cdata[") == 0) return "]]>";
  if (lower.compare(0, 2, "<?") == 0) return "?>";
  if (lower.size() > 2 && lower[1] == '!' && std::isalpha(static_cast<unsigned char>(lower[2]))) {
    return ">";
  }
  return "";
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

}  // namespace

std::vector<size_t> MarkdownPieceStarts(std::string_view text, size_t least) {
  std::vector<size_t> starts{0};
  if (text.find("]:") != std::string_view::npos) return starts;
  // Outside fenced code and raw HTML; in fenced code; in raw HTML that ends at its end
  // mark; in what may be raw HTML that ends at an empty line.
  enum class State { kBlocks, kFence, kHtml, kHtmlToBlank } state = State::kBlocks;
  char fence_ch = 0;
  size_t fence_length = 0;
  size_t opened_at = 0;  // the indent of the open fence or HTML
  std::string html_end;
  bool after_blank = false;
  bool after_rule = false;
  // Cuts after rules and headings only in a text without tables and without lines that
  // may open raw HTML: where a table is, the parser tells the places of its header
  // from where its parse began; and whether raw HTML has ended is not always known here,
  // which the cuts after an empty line stand, these not.
  bool cut_after_rules = true;
  for (size_t at = 0; at < text.size() && cut_after_rules;) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = text.substr(at, end - at);
    const size_t indent = IndentOf(line);
    if (TableRule(line) || (indent <= 3 && indent < line.size() && line[indent] == '<')) {
      cut_after_rules = false;
    }
    at = end + 1;
  }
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
    // Where the blocks stand is no longer known for sure, and the rest is one piece:
    // - at a table, whose rows may take in lines that would open other blocks;
    // - at a line less indented than the fenced code or HTML open, which may have been
    //   in a list item that this line ends, or not;
    // - at what may open fenced code inside raw HTML, which may not be HTML after all.
    if (TableRule(line)) return starts;
    if (state != State::kBlocks && state != State::kHtmlToBlank && !blank && indent < opened_at) {
      return starts;
    }
    if ((state == State::kHtml || state == State::kHtmlToBlank) && fence_like) return starts;
    switch (state) {
      case State::kFence:
        if (indent <= 3 && FenceClosing(rest, fence_ch, fence_length)) state = State::kBlocks;
        break;
      case State::kHtml:
        if (Lower(line).find(html_end) != std::string::npos) state = State::kBlocks;
        break;
      case State::kHtmlToBlank:
        if (blank) state = State::kBlocks;
        break;
      case State::kBlocks: {
        if ((after_blank || after_rule) && !blank && indent == 0 && at - starts.back() >= least) {
          const unsigned char c = static_cast<unsigned char>(line[0]);
          if (after_rule ||
              (c != '\t' && c != '-' && c != '+' && c != '*' && c != '|' && !std::isdigit(c))) {
            starts.push_back(at);
          }
        }
        if (indent > 3) break;
        if (fence_like) {
          state = State::kFence;
          fence_ch = ch;
          fence_length = length;
          opened_at = indent;
        } else if (html_end = HtmlEndMark(rest); !html_end.empty()) {
          opened_at = indent;
          if (Lower(line).find(html_end) == std::string::npos) state = State::kHtml;
        } else if (!rest.empty() && rest[0] == '<') {
          state = State::kHtmlToBlank;
        }
        break;
      }
    }
    after_rule = cut_after_rules && state == State::kBlocks && !fence_like &&
                 (RuleInFirstColumn(line) || HeadingInFirstColumn(line));
    after_blank = blank && state == State::kBlocks;
    at = end;
  }
  return starts;
}

}  // namespace selfdoc::pack

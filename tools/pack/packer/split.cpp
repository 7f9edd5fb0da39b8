#include "packer/split.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "document/document_block.h"
#include "packer/cp437.h"
#include "packer/markdown.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// The number of parts is only known once the text is cut, and the titles and last lines
// that name it take room: the cut is made again until the number stays.
constexpr int kCutAttempts = 4;
constexpr size_t kDosNameLength = 8;

// A text as a row of pieces that a part starts and ends between, and how to convert a
// run of them.
struct Pieces {
  size_t count = 0;
  std::function<bool(size_t)> after_blank;  // piece i follows an empty line
  std::function<bool(size_t)> heading;      // piece i is a heading
  std::function<ConvertedText(size_t, size_t, const std::string&, const std::vector<std::string>&)>
      convert;
};

bool Fits(const ConvertedText& c) {
  return c.text.size() <= kDocCapacity && c.body_lines <= kMaxBodyLines;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "TITLE (2 of 3)", the title shortened where both would not fit the title row.
std::string PartTitle(const std::string& title, size_t number, size_t parts) {
  const std::string suffix = " (" + std::to_string(number) + " of " + std::to_string(parts) + ")";
  const std::vector<DecodedChar> chars = DecodeUtf8(title);
  if (chars.size() + suffix.size() <= kTitleColumns) return title + suffix;
  std::string shortened;
  const size_t keep = kTitleColumns - suffix.size() - 3;
  for (size_t i = 0; i < keep && i < chars.size(); ++i) {
    AppendUtf8(shortened, chars[i].bad ? U'?' : chars[i].ch);
  }
  return shortened + "..." + suffix;
}

// The last line of a part: which reader comes next.
std::vector<std::string> Closing(size_t number, size_t parts,
                                 const std::function<std::string(size_t)>& name_of) {
  if (number < parts) {
    return {"Continued in the next reader, " + BaseName(name_of(number + 1)) + " (" +
            std::to_string(number + 1) + " of " + std::to_string(parts) + ")."};
  }
  return {"The end: the last of " + std::to_string(parts) + " readers; the first is " +
          BaseName(name_of(1)) + "."};
}

// Where the parts begin and end, for `parts` parts; as many pairs as the cut gives.
std::vector<std::pair<size_t, size_t>> Cut(const Pieces& pieces, size_t parts,
                                           const std::string& title,
                                           const std::function<std::string(size_t)>& name_of) {
  std::vector<std::pair<size_t, size_t>> ranges;
  size_t start = 0;
  while (start < pieces.count) {
    const size_t number = ranges.size() + 1;
    const size_t of = std::max(parts, number);
    auto fits = [&](size_t end) {
      return Fits(pieces.convert(start, end, PartTitle(title, number, of),
                                 Closing(end == pieces.count ? of : number, of, name_of)));
    };
    if (fits(pieces.count)) {
      ranges.emplace_back(start, pieces.count);
      break;
    }
    // The most that fits; at least one piece, whatever it holds.
    size_t good = start + 1;
    size_t lo = start + 2, hi = pieces.count - 1;
    while (lo <= hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (fits(mid)) {
        good = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // Parts of about the same length: the pieces left shared among the parts left.
    const size_t parts_left = of > number ? of - number + 1 : 1;
    const size_t even = start + (pieces.count - start + parts_left - 1) / parts_left;
    if (parts_left > 1 && even > start && even < good) good = even;
    // Cut before a heading, else after an empty line, in the second half of that.
    const size_t half = start + (good - start) / 2;
    size_t cut = good;
    bool found = false;
    for (size_t c = good; c > half && !found; --c) {
      if (pieces.heading(c) && pieces.after_blank(c)) cut = c, found = true;
    }
    for (size_t c = good; c > half && !found; --c) {
      if (pieces.after_blank(c)) cut = c, found = true;
    }
    ranges.emplace_back(start, cut);
    start = cut;
  }
  return ranges;
}

std::string EscapedMarkup(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}' || c == '*' || c == '_' || c == '~') out += '\\';
    out += c;
  }
  return out;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

}  // namespace

std::string PartName(const std::string& output, size_t number, bool dos) {
  const size_t slash = output.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string base = output.substr(dir.size());
  const size_t dot = base.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string ext = stem.size() == base.size() ? "" : base.substr(dot);
  const std::string suffix = "-" + std::to_string(number);
  if (dos && stem.size() + suffix.size() > kDosNameLength) {
    stem.resize(kDosNameLength - std::min(kDosNameLength, suffix.size()));
  }
  return dir + stem + suffix + ext;
}

std::vector<SplitPart> ConvertSplit(const std::vector<uint8_t>& input, const std::string& file_name,
                                    const TextOptions& given, const std::string& title,
                                    const std::function<std::string(size_t)>& name_of) {
  const ConvertedText whole = ConvertInput(input, file_name, given, RawRules::kWarn);
  if (Fits(whole)) return {{"", whole}};

  const std::string_view source(reinterpret_cast<const char*>(input.data()), input.size());
  const TextOptions options = SettleKind(given, source);
  Pieces pieces;
  std::string base_title = options.title.value_or(title);
  std::optional<MarkdownLayout> layout;
  MarkdownOptions markdown;
  // The source lines (each with its line end), and the number of the first line of each.
  std::vector<std::string_view> lines;
  if (options.markdown) {
    markdown.output = options.output.value_or(TitleOutput::kNone);
    markdown.wrap = Wraps(options);
    markdown.translit = Transliterates(options);
    markdown.title = options.title;
    layout = LayOutMarkdown(source, file_name, markdown.wrap, markdown.translit);
    if (!options.title && layout->title) base_title = *layout->title;
    pieces.count = layout->lines.size();
    pieces.after_blank = [&](size_t i) { return i > 0 && layout->lines[i - 1].empty(); };
    pieces.heading = [&](size_t i) {
      return std::any_of(layout->headings.begin(), layout->headings.end(),
                         [i](const MarkdownHeading& h) { return h.line == i; });
    };
    pieces.convert = [&](size_t a, size_t b, const std::string& part_title,
                         const std::vector<std::string>& closing) {
      MarkdownOptions part = markdown;
      part.title = part_title;
      return ConvertMarkdownPart(*layout, a, b, part_title, closing, file_name, part);
    };
  } else {
    for (size_t start = 0; start < source.size();) {
      const size_t line_end = source.find('\n', start);
      const size_t end = line_end == std::string_view::npos ? source.size() : line_end + 1;
      lines.push_back(source.substr(start, end - start));
      start = end;
    }
    pieces.count = lines.size();
    pieces.after_blank = [&](size_t i) { return i > 0 && IsBlank(lines[i - 1]); };
    pieces.heading = [](size_t) { return false; };
    pieces.convert = [&](size_t a, size_t b, const std::string& part_title,
                         const std::vector<std::string>& closing) {
      while (b > a + 1 && IsBlank(lines[b - 1])) --b;  // one empty line before the last
      std::string text;
      for (size_t k = a; k < b; ++k) text += lines[k];
      if (!text.empty() && text.back() != '\n') text += '\n';
      text += '\n';
      for (const std::string& c : closing) text += (options.plain ? c : EscapedMarkup(c)) + "\n";
      TextOptions part = options;
      part.title = part_title;
      ConvertedText converted = ConvertInput(std::vector<uint8_t>(text.begin(), text.end()),
                                             file_name, part, RawRules::kWarn);
      for (Diagnostic& d : converted.diagnostics) {
        if (d.file == file_name) d.line += static_cast<uint32_t>(a);
      }
      converted.ShiftLines(static_cast<uint32_t>(a));
      return converted;
    };
  }

  size_t parts = (whole.text.size() + kDocCapacity - 1) / kDocCapacity;
  std::vector<std::pair<size_t, size_t>> ranges;
  for (int attempt = 0; attempt < kCutAttempts; ++attempt) {
    ranges = Cut(pieces, parts, base_title, name_of);
    if (ranges.size() == parts) break;
    parts = ranges.size();
  }
  parts = ranges.size();

  std::vector<SplitPart> out;
  for (size_t k = 0; k < parts; ++k) {
    const auto [a, b] = ranges[k];
    out.push_back({name_of(k + 1), pieces.convert(a, b, PartTitle(base_title, k + 1, parts),
                                                  Closing(k + 1, parts, name_of))});
  }
  if (layout) {
    ConvertedText& first = out.front().converted;
    first.diagnostics.insert(first.diagnostics.begin(), layout->diagnostics.begin(),
                             layout->diagnostics.end());
    first.form_feeds = layout->form_feeds;
    first.transliterated += layout->transliterated;
  }
  return out;
}

std::optional<std::string> OversizeNote(const ConvertedText& converted,
                                        const std::string& file_name) {
  std::string over;
  if (converted.text.size() > kDocCapacity) {
    const size_t bytes = converted.text.size() - kDocCapacity;
    over = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  }
  if (converted.body_lines > kMaxBodyLines) {
    const size_t lines = converted.body_lines - kMaxBodyLines;
    over +=
        (over.empty() ? "" : " and ") + std::to_string(lines) + (lines == 1 ? " line" : " lines");
  }
  if (over.empty()) return std::nullopt;
  return file_name + " is " + over + " over what one reader holds (" +
         std::to_string(kDocCapacity) + " bytes, " + std::to_string(kMaxBodyLines) +
         " lines); --split writes it as several readers";
}

}  // namespace selfdoc::pack

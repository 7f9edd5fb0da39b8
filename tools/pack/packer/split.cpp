#include "packer/split.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "document/document_block.h"
#include "packer/cp437.h"
#include "packer/markdown.h"
#include "packer/page_text.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// The number of parts is only known once the text is cut, and the titles and last lines
// that name it take room: the cut is made again until the number stays.
constexpr int kCutAttempts = 4;
constexpr size_t kDosNameLength = 8;
// A part ends before a heading or after an empty line found in the last 1/kCutSlack of the
// most it can hold, so parts stay within about that of the same length.
constexpr size_t kCutSlack = 8;
// The start of a text that gives the ratio of its bytes in a document to its least
// bytes, in percent of a reader; and how full a part is expected to be, in percent.
constexpr size_t kSampleShare = 80;
constexpr size_t kFill = 90;

// A text as a row of pieces that a part starts and ends between, and how to convert a
// run of them.
struct Pieces {
  size_t count = 0;
  std::function<bool(size_t)> after_blank;  // piece i follows an empty line
  std::vector<bool> heading;                // piece i is a heading; empty: none is
  // offset[i]: the bytes of the pieces before piece i in a document, at least (count + 1
  // of them). A run of pieces over a reader's capacity by this measure cannot fit, so no
  // run longer than a reader is ever converted.
  std::vector<size_t> offset;
  std::function<ConvertedText(size_t, size_t, const std::string&, const std::vector<std::string>&)>
      convert;
};

bool Fits(const ConvertedText& c) {
  return c.size() <= kDocCapacity && c.body_lines <= kMaxBodyLines;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "TITLE (2 of 3)", the title shortened where both would not fit the title row.
std::string PartTitle(const std::string& title, size_t number, size_t parts) {
  // " (2 of 3)" takes 9 columns and the dots 3, so a title too long for the row keeps its first
  // kTitleColumns - 12 characters. Length is counted in decoded characters, not UTF-8 bytes.
  const std::string suffix = " (" + std::to_string(number) + " of " + std::to_string(parts) + ")";
  const std::vector<DecodedChar> chars = DecodeUtf8(title);
  if (chars.size() + suffix.size() <= kTitleColumns) return title + suffix;
  std::string shortened;
  const size_t keep = kTitleColumns - suffix.size() - 3;
  for (size_t i = 0; i < keep && i < chars.size(); ++i) {
    // Bytes that do not decode become '?' only in a shortened title; one that fits is passed on
    // unchanged.
    AppendUtf8(shortened, chars[i].bad ? U'?' : chars[i].ch);
  }
  return shortened + "..." + suffix;
}

// The last line of a part: which reader comes next.
std::vector<std::string> Closing(size_t number, size_t parts,
                                 const std::function<std::string(size_t)>& name_of) {
  // Parts count from 1, and number == parts selects the ending, which points back to part 1.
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
    if (pieces.offset[pieces.count] - pieces.offset[start] <= kDocCapacity &&
        pieces.count - start <= kMaxBodyLines && fits(pieces.count)) {
      ranges.emplace_back(start, pieces.count);
      break;
    }
    // Past `limit` nothing can fit.
    size_t limit = start + 1;
    while (limit < pieces.count && limit - start < kMaxBodyLines &&
           pieces.offset[limit + 1] - pieces.offset[start] <= kDocCapacity) {
      ++limit;
    }
    // Parts of about the same length: the bytes left shared among the parts left. When
    // a share fits, it is the part; else the most that fits, at least one piece.
    const size_t parts_left = of > number ? of - number + 1 : 1;
    size_t good = start + 1;
    size_t hi = std::min(limit, pieces.count - 1);
    if (parts_left > 1) {
      const size_t share =
          pieces.offset[start] + (pieces.offset[pieces.count] - pieces.offset[start]) / parts_left;
      const size_t even = static_cast<size_t>(
          std::lower_bound(pieces.offset.begin() + static_cast<std::ptrdiff_t>(start + 1),
                           pieces.offset.begin() + static_cast<std::ptrdiff_t>(hi + 1), share) -
          pieces.offset.begin());
      if (even > start + 1 && even <= hi) {
        if (fits(even)) {
          good = even;
          hi = start;  // no search
        } else {
          hi = even - 1;
        }
      }
    }
    size_t lo = start + 2;
    while (lo <= hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (fits(mid)) {
        good = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    // Cut before a heading, else after an empty line, in the last eighth of that.
    const size_t half = good - (good - start) / kCutSlack;
    size_t cut = good;
    bool found = false;
    for (size_t c = good; c > half && !found; --c) {
      if (!pieces.heading.empty() && pieces.heading[c] && pieces.after_blank(c)) {
        cut = c, found = true;
      }
    }
    for (size_t c = good; c > half && !found; --c) {
      if (pieces.after_blank(c)) cut = c, found = true;
    }
    ranges.emplace_back(start, cut);
    start = cut;
  }
  return ranges;
}

// How many parts the text takes, from what the start of it gives in a document (its
// contents menu, codes and markup taken into account) against the least bytes it has.
size_t EstimatedParts(const Pieces& pieces, const std::string& title,
                      const std::function<std::string(size_t)>& name_of) {
  size_t end = 1;
  while (end < pieces.count && end < kMaxBodyLines &&
         pieces.offset[end + 1] <= kDocCapacity * kSampleShare / 100) {
    ++end;
  }
  const ConvertedText sample =
      pieces.convert(0, end, PartTitle(title, 1, 2), Closing(1, 2, name_of));
  const double ratio =
      std::max(1.0, static_cast<double>(sample.text.size()) /
                        static_cast<double>(std::max<size_t>(1, pieces.offset[end])));
  const double bytes = ratio * static_cast<double>(pieces.offset.back());
  const double lines_ratio =
      static_cast<double>(sample.body_lines) / static_cast<double>(std::max<size_t>(1, end));
  const double lines = lines_ratio * static_cast<double>(pieces.count);
  return std::max<size_t>(
      1, static_cast<size_t>(std::ceil(std::max(bytes / (kDocCapacity * kFill / 100),
                                                lines / (kMaxBodyLines * kFill / 100)))));
}

std::string EscapedMarkup(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Going byte by byte is enough, as no byte of a multibyte UTF-8 character equals one of these
    // ASCII characters.
    if (c == '\\' || c == '{' || c == '}' || c == '*' || c == '_' || c == '~') out += '\\';
    out += c;
  }
  return out;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t\r\n\f") == std::string_view::npos;
}

// The bytes a source line gives in a document at least: one a character and its line
// end; with markup, what stands in braces may give none, and an escape gives one byte
// for two characters.
size_t LeastBytes(std::string_view line, bool plain) {
  size_t chars = 0;
  int depth = 0;
  for (char c : line) {
    if (c == '\r' || c == '\n' || (static_cast<uint8_t>(c) & 0xC0) == 0x80) continue;
    if (!plain && c == '{') ++depth;
    if (depth == 0) ++chars;
    if (!plain && c == '}' && depth > 0) --depth;
  }
  return 1 + (plain ? chars : chars / 2);
}

// Messages that refuse a laid-out text whatever its cut: the layout's own errors, and
// characters that have no glyph (the lines that hold them converted alone for their
// messages, up to a number). None: nothing found.
constexpr size_t kEarlyLinesMost = 100;
std::optional<ConvertedText> EarlyErrors(const MarkdownLayout& layout, const std::string& file_name,
                                         const MarkdownOptions& options) {
  ConvertedText refused;
  refused.diagnostics = layout.diagnostics;
  size_t lines = 0;
  for (size_t k = 0; k < layout.lines.size() && lines < kEarlyLinesMost; ++k) {
    const bool no_glyph =
        std::any_of(layout.lines[k].begin(), layout.lines[k].end(), [](const LinePiece& p) {
          return p.kind == LinePiece::Kind::kGlyph && p.ch != U'\t' && !ByteOfChar(p.ch);
        });
    if (!no_glyph) continue;
    ++lines;
    MarkdownOptions one = options;
    one.title = std::nullopt;
    one.output = TitleOutput::kNone;
    const ConvertedText line = ConvertMarkdownPart(layout, k, k + 1, std::nullopt, {}, file_name,
                                                   one, MessageOrder::kByPlace);
    refused.diagnostics.AppendErrors(line.diagnostics);
  }
  if (!HasErrors(refused.diagnostics)) return std::nullopt;
  refused.diagnostics.StableSort(ByMarkdownPlace);
  return refused;
}

}  // namespace

// "out/manual.com" with number 2 gives "out/manual-2.com". A leading dot starts no extension, so
// ".notes" gives ".notes-2".
std::string PartName(const std::string& output, size_t number, bool dos) {
  const size_t slash = output.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  const std::string base = output.substr(dir.size());
  const size_t dot = base.rfind('.');
  std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string ext = stem.size() == base.size() ? "" : base.substr(dot);
  const std::string suffix = "-" + std::to_string(number);
  if (dos && stem.size() + suffix.size() > kDosNameLength) {
    // The stem gives way to the number: "handbook" becomes "handbo-2". The min keeps the unsigned
    // subtraction from wrapping when the suffix alone exceeds 8.
    stem.resize(kDosNameLength - std::min(kDosNameLength, suffix.size()));
  }
  return dir + stem + suffix + ext;
}

std::vector<SplitPart> ConvertSplit(const std::vector<uint8_t>& input, const std::string& file_name,
                                    const TextOptions& given, const std::string& title,
                                    const std::function<std::string(size_t)>& name_of) {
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
    markdown.translit = Transliterates(options);
    markdown.title = options.title;
    layout = LayOutMarkdown(source, file_name, markdown.translit);
    if (!options.title && layout->title) base_title = *layout->title;
    pieces.count = layout->lines.size();
    pieces.after_blank = [&](size_t i) { return i > 0 && layout->lines[i - 1].empty(); };
    pieces.heading.assign(pieces.count + 1, false);
    for (const MarkdownHeading& h : layout->headings) pieces.heading[h.line] = true;
    pieces.offset.push_back(0);
    for (const LaidOutLine& line : layout->lines) {
      pieces.offset.push_back(pieces.offset.back() + LeastBytes(line));
    }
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
    pieces.offset.push_back(0);
    for (std::string_view line : lines) {
      pieces.offset.push_back(pieces.offset.back() + LeastBytes(line, options.plain));
    }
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

  // A text that may fit one reader is converted whole first.
  if (pieces.offset.back() <= 2 * kDocCapacity && pieces.count <= 2 * kMaxBodyLines) {
    ConvertedText whole = ConvertInput(input, file_name, options, RawRules::kWarn);
    if (Fits(whole)) return {{"", std::move(whole)}};
  } else if (layout) {
    // Errors that the layout shows refuse the text before it is cut.
    if (std::optional<ConvertedText> refused = EarlyErrors(*layout, file_name, markdown)) {
      return {{"", std::move(*refused)}};
    }
  }

  size_t parts = EstimatedParts(pieces, base_title, name_of);
  std::vector<std::pair<size_t, size_t>> ranges;
  for (int attempt = 0; attempt < kCutAttempts; ++attempt) {
    ranges = Cut(pieces, parts, base_title, name_of);
    if (ranges.size() == parts) break;
    parts = ranges.size();
  }
  parts = ranges.size();
  // A last part much shorter than the rest: the shares were too large to fit, and one
  // part more makes them all about even.
  if (parts > 1) {
    const auto [a, b] = ranges.back();
    const size_t average = pieces.offset.back() / parts;
    if ((pieces.offset[b] - pieces.offset[a]) * 2 < average) {
      std::vector<std::pair<size_t, size_t>> more = Cut(pieces, parts + 1, base_title, name_of);
      if (more.size() == parts + 1) ranges = std::move(more), parts = ranges.size();
    }
  }

  std::vector<SplitPart> out;
  for (size_t k = 0; k < parts; ++k) {
    const auto [a, b] = ranges[k];
    out.push_back({name_of(k + 1), pieces.convert(a, b, PartTitle(base_title, k + 1, parts),
                                                  Closing(k + 1, parts, name_of))});
  }
  if (layout) {
    ConvertedText& first = out.front().converted;
    first.diagnostics.Prepend(layout->diagnostics);
    first.diagnostics.Append(MarkdownTitleWarnings(*layout, markdown, file_name));
    if (layout->lang && IsLanguageTag(*layout->lang)) first.lang = layout->lang;
    first.form_feeds = layout->form_feeds;
    first.transliterated += layout->transliterated;
  }
  return out;
}

std::optional<std::string> OversizeNote(const ConvertedText& converted,
                                        const std::string& file_name) {
  std::string over;
  if (converted.size() > kDocCapacity) {
    const size_t bytes = converted.size() - kDocCapacity;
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

#include "packer/source_text.h"

#include <algorithm>
#include <map>

#include "document/document_block.h"
#include "document/text_format.h"
#include "packer/char_converter.h"
#include "packer/cp437.h"
#include "packer/line_wrap.h"
#include "packer/source_parse.h"
#include "packer/suggestions.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// Where a byte of the text came from.
struct Origin {
  bool in_title;
  uint32_t line;
  uint32_t column;
};

// The origins of the bytes of a text, as runs: within a run each byte is as many columns
// on from the one before (one for a character, two for an escape, none for the digits of
// a target or the characters of a replacement), so that a long text costs a few of them
// a line, not one a byte.
class Origins {
 public:
  void Add(Origin o) {
    const uint32_t offset = size_++;
    if (!runs_.empty()) {
      Run& r = runs_.back();
      const uint32_t i = offset - r.offset;
      if (r.in_title == o.in_title && r.line == o.line) {
        if (!r.stepped && i == 1 && o.column >= r.column && o.column - r.column <= kMostStep) {
          r.step = static_cast<uint8_t>(o.column - r.column);
          r.stepped = true;
          return;
        }
        if (r.stepped && o.column == r.column + r.step * i) return;
      }
    }
    runs_.push_back({offset, o.line, o.column, 0, false, o.in_title});
  }

  // The origin of byte `offset`, one of those added; {false, 1, 1} when none was.
  Origin At(size_t offset) const {
    if (runs_.empty()) return {false, 1, 1};
    offset = std::min<size_t>(offset, size_ - 1);
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), offset,
                                        [](size_t o, const Run& r) { return o < r.offset; });
    const Run& r = *(after - 1);
    return {r.in_title, r.line, r.column + r.step * static_cast<uint32_t>(offset - r.offset)};
  }

  // A byte put in front of the others, of the same origin as the first.
  void InsertFront() {
    const Origin first = At(0);
    for (Run& r : runs_) ++r.offset;
    runs_.insert(runs_.begin(), {0, first.line, first.column, 0, false, first.in_title});
    ++size_;
  }

 private:
  static constexpr uint32_t kMostStep = 255;
  struct Run {
    uint32_t offset;  // of its first byte
    uint32_t line;
    uint32_t column;  // of its first byte
    uint8_t step;
    bool stepped;  // the step is known: the run has more than one byte
    bool in_title;
  };
  std::vector<Run> runs_;
  uint32_t size_ = 0;
};

class Emitter {
 public:
  Emitter(std::vector<uint8_t>& text, Origins& origins) : text_(text), origins_(origins) {}

  void Put(uint8_t byte, Origin origin) {
    text_.push_back(byte);
    origins_.Add(origin);
  }

 private:
  std::vector<uint8_t>& text_;
  Origins& origins_;
};

using LabelMap = std::map<std::string, uint32_t>;

// The labels of a source text, and how many more unknown ones get a suggestion: as
// many as are shown, so that a text full of them costs no more than that.
struct Labels {
  LabelMap lines;
  size_t suggestions_left = 50;
};

std::string UnknownLabelMessage(const std::string& name, Labels& labels) {
  if (labels.suggestions_left > 0) {
    --labels.suggestions_left;
    std::vector<std::string> names;
    for (const auto& entry : labels.lines) names.push_back(entry.first);
    if (const std::optional<std::string> near = NearestName(name, names)) {
      return "no line has the label '" + name + "'; there is '" + *near + "'";
    }
  }
  return "no line has the label '" + name + "' (a line gets it with {#" + name + "})";
}

// Line `line` with every character that has no glyph replaced where the converter does
// so; the characters of a replacement keep the column of what they stand for.
void ExpandChars(std::vector<Token>& tokens, uint32_t line, CharConverter& chars) {
  if (std::none_of(tokens.begin(), tokens.end(), [&](const Token& t) {
        return t.kind == Token::Kind::kChar && chars.Replaces(t.ch, false);
      })) {
    return;
  }
  std::vector<Token> out;
  out.reserve(tokens.size());
  size_t i = 0;
  while (i < tokens.size()) {
    if (tokens[i].kind != Token::Kind::kChar) {
      out.push_back(tokens[i++]);
      continue;
    }
    std::u32string run;
    size_t end = i;
    while (end < tokens.size() && tokens[end].kind == Token::Kind::kChar) run += tokens[end++].ch;
    for (const ReplacedChar& r : chars.Expand(run, false, line)) {
      out.push_back(Token::Char(r.ch, tokens[i + r.from].column));
    }
    i = end;
  }
  tokens = std::move(out);
}

// The bytes of one parsed line, its CR not included; `names` are those its targets carry.
void EmitLine(uint32_t line_number, const std::vector<Token>& tokens,
              const std::vector<std::string>& names, Labels& labels, CharConverter& chars,
              Emitter& emit, Messages& messages) {
  bool after_target = false;
  for (const Token& t : tokens) {
    const Origin origin{false, line_number, t.column};
    switch (t.kind) {
      case Token::Kind::kChar: {
        std::string why;
        const std::optional<uint8_t> byte =
            t.ch == U'\t' ? std::optional<uint8_t>(kTab) : chars.Byte(t.ch, false, why);
        if (!byte) {
          messages.Error(line_number, t.column, why);
          break;
        }
        if (after_target && IsDigit(*byte)) {
          messages.Error(line_number, t.column,
                         "a digit right after a menu target would be read as part of its "
                         "hidden line number; put a blank or a code between them");
        }
        emit.Put(*byte, origin);
        break;
      }
      case Token::Kind::kCode:
        emit.Put(t.code, origin);
        break;
      case Token::Kind::kTarget: {
        emit.Put(kHiddenMark, origin);
        const std::string& name = names[t.ch];
        std::string digits;
        if (IsAllDigits(name)) {
          digits = name;
        } else if (auto it = labels.lines.find(name); it != labels.lines.end()) {
          digits = std::to_string(it->second);
        } else {
          messages.Error(line_number, t.column, UnknownLabelMessage(name, labels));
          digits = "1";  // a stand-in, so that the rules of targets report nothing more
        }
        for (char d : digits) emit.Put(static_cast<uint8_t>(d), origin);
        break;
      }
      case Token::Kind::kLabel:
        continue;  // gives no byte, so it cannot end a hidden number
    }
    after_target = t.kind == Token::Kind::kTarget;
  }
}

// With `echoes`, the title repeats a body line's characters: a character that the body
// refuses with the same message, unreplaced in both, is said there alone.
void EmitTitle(const std::string& title, TitleOutput output, bool echoes, CharConverter& chars,
               Emitter& emit, Messages& messages) {
  emit.Put(TitleFlagByte(output), {true, 1, 1});
  const std::vector<DecodedChar> decoded = DecodeUtf8(title);
  std::u32string kept;
  std::vector<uint32_t> columns;
  uint32_t column = 0;
  for (const DecodedChar& c : decoded) {
    ++column;
    if (c.bad) {
      messages.Title(column, Severity::kError,
                     "not valid UTF-8 (byte " + ByteName(c.bad_byte) + ")");
      continue;
    }
    if (c.ch == U'\n' || c.ch == U'\r') {
      messages.Title(column, Severity::kError, "the title is one line: it cannot hold a line end");
      continue;
    }
    kept += c.ch;
    columns.push_back(column);
  }
  // In the title the codes are not interpreted: the reader shows their glyphs.
  for (const ReplacedChar& r : chars.Expand(kept, true, 0)) {
    std::string why;
    const std::optional<uint8_t> byte =
        r.ch == U'\t' ? std::optional<uint8_t>(kTab) : chars.Byte(r.ch, true, why);
    if (!byte) {
      const char32_t ch = kept[r.from];
      std::string body_why;
      if (!echoes || r.ch != ch || chars.Replaces(ch, false) || chars.Replaces(ch, true) ||
          chars.Byte(ch, false, body_why) || body_why != why) {
        messages.Title(columns[r.from], Severity::kError, why);
      }
      continue;
    }
    emit.Put(*byte, {true, 1, columns[r.from]});
  }
  emit.Put(kCarriageReturn, {true, 1, column + 1});
}

bool Before(const Diagnostic& a, const Diagnostic& b) {
  const bool a_title = a.file == kTitleFileName;
  const bool b_title = b.file == kTitleFileName;
  if (a_title != b_title) return a_title;
  if (a.line != b.line) return a.line < b.line;
  return a.column < b.column;
}

// How a broken rule is reported: what cannot be carried is always an error; with
// `format_errors` false, a text that breaks the format is only warned of.
Severity SeverityOf(Breach breach, bool format_errors) {
  switch (breach) {
    case Breach::kUncarriable:
      return Severity::kError;
    case Breach::kFormat:
      return format_errors ? Severity::kError : Severity::kWarning;
    case Breach::kAdvice:
      break;
  }
  return Severity::kWarning;
}

void AddFinding(Finding f, bool format_errors, const std::string& file, const Origins& origins,
                Diagnostics& out) {
  const Origin o = origins.At(f.offset);
  out.push_back({o.in_title ? kTitleFileName : file, o.line, o.column,
                 SeverityOf(f.breach, format_errors), std::move(f.message)});
}

}  // namespace

std::optional<std::vector<uint8_t>> BytesOfSourceLine(const std::string& source) {
  Diagnostics diagnostics;
  const std::string file = "line";
  Messages messages(file, diagnostics);
  SourceLines lines(source);
  SourceLine line{1, {}};
  SourceLine more;
  if (lines.Next(line, messages) && lines.Next(more, messages)) return std::nullopt;
  line.number = 1;
  const TokenLine tokens = ParseLine(line, messages);
  std::vector<uint8_t> bytes;
  Origins origins;
  Emitter emit(bytes, origins);
  CharConverter chars(false);
  Labels no_labels;
  EmitLine(1, tokens.tokens, tokens.names, no_labels, chars, emit, messages);
  if (!diagnostics.empty()) return std::nullopt;
  return bytes;
}

uint8_t TitleFlagByte(TitleOutput output) {
  switch (output) {
    case TitleOutput::kPrint:
      return 'p';
    case TitleOutput::kFile:
      return 'f';
    case TitleOutput::kNone:
      break;
  }
  return '#';
}

std::optional<TitleOutput> TitleOutputOfFlag(uint8_t flag) {
  switch (flag) {
    case '#':
      return TitleOutput::kNone;
    case 'p':
      return TitleOutput::kPrint;
    case 'f':
      return TitleOutput::kFile;
    default:
      return std::nullopt;
  }
}

const char* TitleOutputName(TitleOutput output) {
  switch (output) {
    case TitleOutput::kPrint:
      return "print";
    case TitleOutput::kFile:
      return "file";
    case TitleOutput::kNone:
      break;
  }
  return "none";
}

void ConvertedText::ShiftLines(uint32_t by) {
  for (uint32_t& line : wrapped) line += by;
  for (uint32_t& line : not_utf8) line += by;
  for (std::vector<uint32_t>& lines : transliterated.lines) {
    for (uint32_t& line : lines) line += line == 0 ? 0 : by;
  }
}

ConvertedText ConvertSource(std::string_view source, const std::string& file_name,
                            const SourceOptions& options) {
  ConvertedText result;
  if (options.shown_at) result.diagnostics.ShownAt(options.shown_at);
  Messages messages(file_name, result.diagnostics);
  Diagnostics echoed;  // what the echo lines break, said again at the lines they repeat
  Messages said_again(file_name, echoed);
  CharConverter chars(options.translit);
  SourceLine line;
  // The text is read twice, a line at a time, and never held as characters or tokens
  // all at once: first for its labels, as a target may name a line further on; then for
  // the bytes. What the first reading finds in a line is said by the second, but for
  // carriage returns and labels given twice.
  Labels labels;
  Diagnostics said_later;
  Messages later(file_name, said_later);
  if (!options.plain) {
    SourceLines lines(source);
    while (lines.Next(line, messages)) {
      const TokenLine parsed = ParseLine(line, later);
      said_later.clear();
      for (const Token& t : parsed.tokens) {
        if (t.kind != Token::Kind::kLabel) continue;
        auto [it, added] = labels.lines.emplace(parsed.NameOf(t), line.number);
        if (!added) {
          messages.Error(line.number, t.column,
                         "the label '" + parsed.NameOf(t) + "' is already given to line " +
                             std::to_string(it->second) + "; a label names one line");
        }
      }
    }
  }

  Origins origins;
  Emitter emit(result.text, origins);
  if (options.title) {
    EmitTitle(*options.title, options.output, options.title_echoes, chars, emit, messages);
  }
  const size_t body_start = result.text.size();
  const auto put_line = [&](uint32_t number, const std::vector<Token>& tokens,
                            const std::vector<std::string>& names) {
    EmitLine(number, tokens, names, labels, chars, emit,
             number <= options.echo_lines ? said_again : messages);
    echoed.clear();
    const uint32_t end_column = tokens.empty() ? 1 : tokens.back().column + 1;
    emit.Put(kCarriageReturn, {false, number, end_column});
    ++result.body_lines;
  };
  const std::vector<std::string> no_names;
  SourceLines lines(source);
  while (lines.Next(line, options.plain ? messages : later)) {
    said_later.clear();
    if (!options.plain) {
      TokenLine parsed = ParseLine(line, line.number <= options.echo_lines ? said_again : messages);
      ExpandChars(parsed.tokens, line.number, chars);
      put_line(line.number, parsed.tokens, parsed.names);
      continue;
    }
    std::vector<Token> tokens = ParsePlainLine(line, messages);
    ExpandChars(tokens, line.number, chars);
    result.form_feeds += DropFormFeeds(tokens);
    if (!options.wrap) {
      put_line(line.number, tokens, no_names);
      continue;
    }
    const size_t pieces = WrapLine(
        tokens, [&](const std::vector<Token>& piece) { put_line(line.number, piece, no_names); });
    if (pieces > 1) result.wrapped.push_back(line.number);
  }
  result.transliterated = chars.replaced();
  if (!options.title && result.text.size() > body_start && IsTitleFlag(result.text[0])) {
    // Keeps the first line a body line: the guard takes no column and is never output.
    result.text.insert(result.text.begin(), kHiddenMark);
    origins.InsertFront();
  }

  CheckText(result.text, [&](Finding f) {
    if (f.rule == Finding::Rule::kSize && !options.size_rules) return;
    if (f.rule == Finding::Rule::kWidth) result.too_wide = true;
    AddFinding(std::move(f), true, file_name, origins, result.diagnostics);
  });
  result.diagnostics.StableSort(Before);
  return result;
}

ConvertedText CheckRawText(std::string_view bytes, const std::string& file_name, RawRules rules) {
  ConvertedText result;
  result.text.assign(bytes.begin(), bytes.end());
  result.body_lines = ShapeOf(result.text).body_lines();

  Origins origins;
  uint32_t line = 1, column = 1;
  for (uint8_t b : result.text) {
    origins.Add({false, line, column});
    if (b == kCarriageReturn) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  origins.Add({false, line, column});

  const bool format_errors = rules == RawRules::kRefuse;
  CheckText(result.text, [&](Finding f) {
    AddFinding(std::move(f), format_errors, file_name, origins, result.diagnostics);
  });
  auto lf = std::find(result.text.begin(), result.text.end(), uint8_t{10});
  if (lf != result.text.end()) {
    AddFinding({static_cast<size_t>(lf - result.text.begin()), Breach::kAdvice,
                "byte 10 (line feed) is an ordinary character in a document and shows "
                "as a glyph; the lines of a raw text end with CR alone"},
               format_errors, file_name, origins, result.diagnostics);
  }
  result.diagnostics.StableSort(Before);
  return result;
}
}  // namespace selfdoc::pack

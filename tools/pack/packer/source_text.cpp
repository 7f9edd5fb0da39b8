#include "packer/source_text.h"

#include <algorithm>
#include <map>

#include "document/document_block.h"
#include "document/text_format.h"
#include "packer/cp437.h"
#include "packer/suggestions.h"
#include "packer/text_rules.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {
namespace {

struct SourceChar {
  char32_t ch;
  bool bad;  // not valid UTF-8: `bad_byte` is the byte
  uint8_t bad_byte;
  uint32_t column;
};

struct SourceLine {
  uint32_t number;
  std::vector<SourceChar> chars;
};

// Where a byte of the text came from.
struct Origin {
  bool in_title;
  uint32_t line;
  uint32_t column;
};

class Messages {
 public:
  Messages(const std::string& file, std::vector<Diagnostic>& out) : file_(file), out_(out) {}

  void Error(uint32_t line, uint32_t column, std::string message) {
    out_.push_back({file_, line, column, Severity::kError, std::move(message)});
  }
  void Title(uint32_t column, Severity severity, std::string message) {
    out_.push_back({kTitleFileName, 1, column, severity, std::move(message)});
  }

 private:
  const std::string& file_;
  std::vector<Diagnostic>& out_;
};

// The markers of the three attribute pairs and the codes they stand for.
struct Family {
  char32_t marker;
  uint8_t on;
  uint8_t off;
  const char* name;
  const char* tag;  // the explicit form: {tag} and {/tag}
};
constexpr Family kFamilies[3] = {
    {U'*', kEmphasisOn, kEmphasisOff, "emphasis", "em"},
    {U'_', kUnderlineOn, kUnderlineOff, "underline", "ul"},
    {U'~', kItalicOn, kItalicOff, "italic", "it"},
};

int FamilyOfMarker(char32_t ch) {
  for (int f = 0; f < 3; ++f) {
    if (kFamilies[f].marker == ch) return f;
  }
  return -1;
}

int FamilyOfCode(uint8_t code) {
  for (int f = 0; f < 3; ++f) {
    if (kFamilies[f].on == code || kFamilies[f].off == code) return f;
  }
  return -1;
}

bool IsEscapable(char32_t ch) {
  return ch == U'\\' || ch == U'{' || ch == U'}' || FamilyOfMarker(ch) >= 0;
}

bool IsBlank(char32_t ch) {
  return ch == U' ' || ch == U'\t' || ch == U'\u00A0';
}

// Letters and digits: a marker touching one on its outer side is part of a word.
bool IsWordChar(char32_t ch) {
  if (ch < 128)
    return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9');
  return (ch >= 0xC0 && ch <= 0x24F && ch != 0xD7 && ch != 0xF7) || (ch >= 0x370 && ch <= 0x3FF);
}

bool IsLabelName(std::string_view name) {
  if (name.empty()) return false;
  const char first = name[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
  });
}

bool IsAllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ByteName(uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[b >> 4] + kHex[b & 15];
}

std::vector<SourceLine> SplitLines(std::string_view source, Messages& messages) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  const std::vector<DecodedChar> decoded = DecodeUtf8(source);
  std::vector<SourceLine> lines;
  SourceLine line{1, {}};
  for (size_t i = 0; i < decoded.size(); ++i) {
    const DecodedChar& d = decoded[i];
    if (!d.bad && d.ch == U'\n') {
      lines.push_back(std::move(line));
      line = SourceLine{static_cast<uint32_t>(lines.size() + 1), {}};
      continue;
    }
    const uint32_t column = static_cast<uint32_t>(line.chars.size() + 1);
    if (!d.bad && d.ch == U'\r') {
      const bool ends_line = i + 1 == decoded.size() || decoded[i + 1].ch == U'\n';
      if (!ends_line) {
        messages.Error(line.number, column,
                       "a carriage return inside a line: lines end with LF or CR LF");
      }
      continue;
    }
    line.chars.push_back({d.ch, d.bad, d.bad_byte, column});
  }
  if (!line.chars.empty()) lines.push_back(std::move(line));
  return lines;
}

struct Token {
  enum class Kind { kChar, kCode, kTarget, kLabel } kind;
  uint32_t column;
  char32_t ch = 0;
  uint8_t code = 0;
  std::string name;
};

// Reads "{...}" starting at chars[i]; on success `i` is left on the closing brace.
void ParseBrace(const SourceLine& line, size_t& i, std::vector<Token>& tokens, Messages& messages) {
  const uint32_t column = line.chars[i].column;
  std::string body;
  size_t j = i + 1;
  for (; j < line.chars.size(); ++j) {
    const SourceChar& c = line.chars[j];
    if (c.ch == U'}' || c.ch == U'{') break;
    AppendUtf8(body, c.ch);
  }
  if (j == line.chars.size() || line.chars[j].ch != U'}') {
    messages.Error(line.number, column,
                   "'{' starts markup that is not closed by '}' (write \\{ for a literal brace)");
    return;
  }
  i = j;
  for (const Family& f : kFamilies) {
    if (body == f.tag) {
      tokens.push_back({Token::Kind::kCode, column, 0, f.on, {}});
      return;
    }
    if (body.size() > 1 && body[0] == '/' && body.substr(1) == f.tag) {
      tokens.push_back({Token::Kind::kCode, column, 0, f.off, {}});
      return;
    }
  }
  if (!body.empty() && body[0] == '#') {
    const std::string name = body.substr(1);
    if (!IsLabelName(name)) {
      messages.Error(line.number, column,
                     "'" + name +
                         "' is not a label name: a label starts with a letter and holds "
                         "letters, digits, '-', '_' and '.'");
      return;
    }
    tokens.push_back({Token::Kind::kLabel, column, 0, 0, name});
    return;
  }
  if (!body.empty() && body[0] == '>') {
    const std::string target = body.substr(1);
    if (target.empty()) {
      messages.Error(line.number, column, "{>} needs a line number or a label: {>12} or {>name}");
      return;
    }
    if (!IsAllDigits(target) && !IsLabelName(target)) {
      messages.Error(line.number, column,
                     "menu target '" + target + "' is neither a line number nor a label name");
      return;
    }
    tokens.push_back({Token::Kind::kTarget, column, 0, 0, target});
    return;
  }
  messages.Error(line.number, column,
                 "unknown markup {" + body +
                     "}: braces hold {#label}, {>label}, {>line} or one of {em} {/em} {ul} "
                     "{/ul} {it} {/it} (write \\{ for a literal brace)");
}

void ReportBadUtf8(const SourceLine& line, const SourceChar& c, Messages& messages) {
  messages.Error(
      line.number, c.column,
      "not valid UTF-8 (byte " + ByteName(c.bad_byte) + "): the source text must be UTF-8");
}

// A line without markup: every character as it stands.
std::vector<Token> ParsePlainLine(const SourceLine& line, Messages& messages) {
  std::vector<Token> tokens;
  for (const SourceChar& c : line.chars) {
    if (c.bad) {
      ReportBadUtf8(line, c, messages);
    } else {
      tokens.push_back({Token::Kind::kChar, c.column, c.ch, 0, {}});
    }
  }
  return tokens;
}

std::vector<Token> ParseLine(const SourceLine& line, Messages& messages) {
  std::vector<Token> tokens;
  uint32_t open_at[3] = {0, 0, 0};  // column of the open marker, 0 when closed
  const auto& chars = line.chars;
  for (size_t i = 0; i < chars.size(); ++i) {
    const SourceChar& c = chars[i];
    if (c.bad) {
      ReportBadUtf8(line, c, messages);
      continue;
    }
    if (c.ch == U'\\' && i + 1 < chars.size() && !chars[i + 1].bad &&
        IsEscapable(chars[i + 1].ch)) {
      tokens.push_back({Token::Kind::kChar, c.column, chars[i + 1].ch, 0, {}});
      ++i;
      continue;
    }
    if (c.ch == U'{') {
      ParseBrace(line, i, tokens, messages);
      continue;
    }
    const int f = FamilyOfMarker(c.ch);
    if (f >= 0) {
      const bool has_prev = i > 0;
      const bool has_next = i + 1 < chars.size();
      const char32_t prev = has_prev ? chars[i - 1].ch : 0;
      const char32_t next = has_next ? chars[i + 1].ch : 0;
      const bool can_close =
          open_at[f] != 0 && has_prev && !IsBlank(prev) && !(has_next && IsWordChar(next));
      const bool can_open = has_next && !IsBlank(next) && !(has_prev && IsWordChar(prev));
      if (can_close) {
        tokens.push_back({Token::Kind::kCode, c.column, 0, kFamilies[f].off, {}});
        open_at[f] = 0;
        continue;
      }
      if (can_open) {
        if (open_at[f] != 0) {
          messages.Error(line.number, c.column,
                         std::string(kFamilies[f].name) + " is already open since column " +
                             std::to_string(open_at[f]) + " (write \\" + static_cast<char>(c.ch) +
                             " for a literal " + static_cast<char>(c.ch) + ")");
        } else {
          tokens.push_back({Token::Kind::kCode, c.column, 0, kFamilies[f].on, {}});
          open_at[f] = c.column;
        }
        continue;
      }
    }
    tokens.push_back({Token::Kind::kChar, c.column, c.ch, 0, {}});
  }
  for (int f = 0; f < 3; ++f) {
    if (open_at[f] == 0) continue;
    const char m = static_cast<char>(kFamilies[f].marker);
    messages.Error(line.number, open_at[f],
                   std::string(kFamilies[f].name) + " opened by '" + m +
                       "' is not closed on this line: close it with a '" + m +
                       "' at the end of a word, or write \\" + m + " for a literal " + m);
  }
  return tokens;
}

// Control characters: C0 but the tab, DEL and C1.
bool IsControlChar(char32_t ch) {
  return (ch < 0x20 && ch != U'\t') || (ch >= 0x7F && ch < 0xA0);
}

std::string ControlCharMessage(char32_t ch) {
  std::string why = DescribeChar(ch) + " is a control character, which a source text cannot hold";
  if ((ch < 0x20 || ch == 0x7F) && NameOfFormatCode(static_cast<uint8_t>(ch)).empty()) {
    // The symbol of a byte the format keeps for itself is refused as well.
    const char32_t glyph = GlyphOfByte(static_cast<uint8_t>(ch));
    if (glyph != ch && glyph != U' ' && glyph != 0) {
      why += " (for the PC's symbol of byte " + std::to_string(ch) + ", write " +
             DescribeChar(glyph) + ")";
    }
  }
  return why;
}

std::string ReplacementText(const std::u32string& chars) {
  std::string text;
  for (char32_t c : chars) AppendUtf8(text, c);
  return text;
}

// What the author can do about a character without a glyph. `replacement` is what
// --translit gives for it; `translit` whether it was given.
std::string NoGlyphMessage(char32_t ch, const std::optional<std::u32string>& replacement,
                           bool translit) {
  std::string why = DescribeChar(ch) + " has no glyph in code page 437, the PC's character set";
  if (translit) return why + ", and the C library knows no transliteration for it";
  const std::optional<std::string_view> plain = SuggestedReplacement(ch);
  if (plain) why += "; write " + std::string(*plain) + " instead";
  if (replacement) {
    why += std::string(plain ? ", or" : ";") + " give --translit to have it written as '" +
           ReplacementText(*replacement) + "'";
  } else {
    why += " (--translit knows no replacement for it either)";
  }
  return why;
}

// Turns the characters of a source text into bytes, replacing those without a glyph by
// their nearest form where asked to.
class CharConverter {
 public:
  explicit CharConverter(bool translit) : translit_(translit) {}

  // The characters to write for `ch`: `ch` itself, or, with --translit, the replacement
  // of a character without a glyph.
  std::u32string Expand(char32_t ch) {
    if (translit_ && !IsControlChar(ch) && !ByteOfChar(ch)) {
      if (std::optional<std::u32string> r = transliterator_.Replace(ch)) {
        ++replaced_;
        return *r;
      }
    }
    return std::u32string(1, ch);
  }

  // The byte of a character of the body or the title, or a message saying why there is
  // none. The title keeps only the line end and the tab from being characters; the body
  // keeps every code of the format.
  std::optional<uint8_t> Byte(char32_t ch, bool in_title, std::string& why) {
    if (IsControlChar(ch)) {
      why = ControlCharMessage(ch);
      return std::nullopt;
    }
    const std::optional<uint8_t> byte = ByteOfChar(ch);
    if (!byte) {
      why = NoGlyphMessage(ch, translit_ ? std::nullopt : transliterator_.Replace(ch), translit_);
      return std::nullopt;
    }
    const bool kept = !in_title || *byte == kCarriageReturn || *byte == kTab;
    const std::string code = kept ? NameOfFormatCode(*byte) : "";
    if (!code.empty()) {
      why = DescribeChar(ch) + " is byte " + std::to_string(*byte) +
            " in code page 437, which the document format keeps for " + code +
            "; it cannot stand as a character";
      return std::nullopt;
    }
    return byte;
  }

  size_t replaced() const { return replaced_; }

 private:
  bool translit_;
  Transliterator transliterator_;
  size_t replaced_ = 0;
};

class Emitter {
 public:
  Emitter(std::vector<uint8_t>& text, std::vector<Origin>& origins)
      : text_(text), origins_(origins) {}

  void Put(uint8_t byte, Origin origin) {
    text_.push_back(byte);
    origins_.push_back(origin);
  }

 private:
  std::vector<uint8_t>& text_;
  std::vector<Origin>& origins_;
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

// The line with every character that has no glyph replaced where the converter does so.
std::vector<Token> ExpandChars(const std::vector<Token>& tokens, CharConverter& chars) {
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (const Token& t : tokens) {
    if (t.kind != Token::Kind::kChar) {
      out.push_back(t);
      continue;
    }
    for (char32_t c : chars.Expand(t.ch)) out.push_back({Token::Kind::kChar, t.column, c, 0, {}});
  }
  return out;
}

size_t WidthOf(const Token& t) {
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
    if (marker > i && marker < line.size() &&
        (line[marker].ch == U'.' || line[marker].ch == U')')) {
      ++marker;
    } else {
      marker = i;
    }
  }
  if (marker > i && marker < line.size() && line[marker].ch == U' ') {
    while (marker < line.size() && line[marker].ch == U' ') ++marker;
    const uint32_t column = line[i].column;
    for (size_t k = i; k < marker; ++k) indent.push_back({Token::Kind::kChar, column, U' ', 0, {}});
    width += marker - i;
  }
  // Past the middle of the screen an indent leaves too little room.
  if (width > kLineColumns / 2) indent.clear();
  return indent;
}

// A plain line cut into lines of at most 80 columns, at blanks where it can be: the
// blanks at a break go, a word longer than a line is cut.
std::vector<std::vector<Token>> WrapLine(const std::vector<Token>& line) {
  size_t total = 0;
  for (const Token& t : line) total += WidthOf(t);
  if (total <= kLineColumns) return {line};

  const std::vector<Token> indent = ContinuationIndent(line);
  size_t indent_width = 0;
  for (const Token& t : indent) indent_width += WidthOf(t);

  std::vector<std::vector<Token>> out;
  std::vector<Token> current;
  size_t width = 0;
  bool has_word = false;  // the current line holds more than its indent
  auto next_line = [&] {
    out.push_back(std::move(current));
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
    if (blanks && out.empty() && !has_word) {
      // The first line's own indent.
      for (size_t k = i; k < end && width + WidthOf(line[k]) <= kLineColumns; ++k) {
        current.push_back(line[k]);
        width += WidthOf(line[k]);
      }
    } else if (blanks) {
      pending_begin = i, pending_end = end, pending_width = run_width;
    } else {
      if (has_word && width + pending_width + run_width > kLineColumns) {
        next_line();
      } else if (has_word) {
        current.insert(current.end(), line.begin() + static_cast<std::ptrdiff_t>(pending_begin),
                       line.begin() + static_cast<std::ptrdiff_t>(pending_end));
        width += pending_width;
      }
      pending_begin = pending_end = pending_width = 0;
      for (size_t k = i; k < end; ++k) {
        if (width + WidthOf(line[k]) > kLineColumns) next_line();
        current.push_back(line[k]);
        width += WidthOf(line[k]);
        has_word = true;
      }
    }
    i = end;
  }
  out.push_back(std::move(current));
  return out;
}

// Leaves out the form feeds of a plain line and returns how many there were. A text
// file marks its page breaks with them; the reader's print run makes pages of its own, and
// a form feed sent among them would put the printer's page out of step with the page
// headers, so a line that holds only a form feed becomes an empty line.
size_t DropFormFeeds(std::vector<Token>& tokens) {
  const auto is_form_feed = [](const Token& t) { return t.ch == U'\f'; };
  const size_t before = tokens.size();
  tokens.erase(std::remove_if(tokens.begin(), tokens.end(), is_form_feed), tokens.end());
  return before - tokens.size();
}

// The bytes of one parsed line, its CR not included.
void EmitLine(uint32_t line_number, const std::vector<Token>& tokens, Labels& labels,
              CharConverter& chars, Emitter& emit, Messages& messages) {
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
        std::string digits;
        if (IsAllDigits(t.name)) {
          digits = t.name;
        } else if (auto it = labels.lines.find(t.name); it != labels.lines.end()) {
          digits = std::to_string(it->second);
        } else {
          messages.Error(line_number, t.column, UnknownLabelMessage(t.name, labels));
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

void EmitTitle(const std::string& title, TitleOutput output, CharConverter& chars, Emitter& emit,
               Messages& messages) {
  emit.Put(TitleFlagByte(output), {true, 1, 1});
  const std::vector<DecodedChar> decoded = DecodeUtf8(title);
  uint32_t column = 0;
  for (const DecodedChar& c : decoded) {
    ++column;
    const Origin origin{true, 1, column};
    if (c.bad) {
      messages.Title(column, Severity::kError,
                     "not valid UTF-8 (byte " + ByteName(c.bad_byte) + ")");
      continue;
    }
    if (c.ch == U'\n' || c.ch == U'\r') {
      messages.Title(column, Severity::kError, "the title is one line: it cannot hold a line end");
      continue;
    }
    // In the title the codes are not interpreted: the reader shows their glyphs.
    for (char32_t ch : chars.Expand(c.ch)) {
      std::string why;
      const std::optional<uint8_t> byte =
          ch == U'\t' ? std::optional<uint8_t>(kTab) : chars.Byte(ch, true, why);
      if (!byte) {
        messages.Title(column, Severity::kError, why);
        continue;
      }
      emit.Put(*byte, origin);
    }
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

void AddFindings(const std::vector<Finding>& findings, bool format_errors, const std::string& file,
                 const std::vector<Origin>& origins, std::vector<Diagnostic>& out) {
  for (const Finding& f : findings) {
    const Origin o =
        origins.empty() ? Origin{false, 1, 1} : origins[std::min(f.offset, origins.size() - 1)];
    out.push_back({o.in_title ? kTitleFileName : file, o.line, o.column,
                   SeverityOf(f.breach, format_errors), f.message});
  }
}

// The tokens a line of DocText stands for.
std::vector<Token> TokensOfBytes(const std::vector<uint8_t>& line) {
  std::vector<Token> tokens;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = line[i];
    if (b == kHiddenMark) {
      const size_t end =
          HiddenDigitsEnd([&line](size_t k) { return line[k]; }, i + 1, line.size() - 1);
      const auto digits = line.begin() + static_cast<std::ptrdiff_t>(i + 1);
      tokens.push_back({Token::Kind::kTarget, 0, 0, 0,
                        std::string(digits, line.begin() + static_cast<std::ptrdiff_t>(end))});
      i = end - 1;
    } else if (IsControlCode(b)) {
      tokens.push_back({Token::Kind::kCode, 0, 0, b, {}});
    } else {
      tokens.push_back({Token::Kind::kChar, 0, b == kTab ? U'\t' : GlyphOfByte(b), 0, {}});
    }
  }
  return tokens;
}

struct RenderStyle {
  bool markers;             // attribute pairs as *..* _.._ ~..~ where they pair up
  bool escape_all_markers;  // every literal * _ ~ escaped
  bool escape_all_backslashes;
};

std::string Render(const std::vector<Token>& tokens, RenderStyle style) {
  // Which codes pair up into markers: an on code and the next code of its family on the
  // line, when that is its off code.
  std::vector<bool> as_marker(tokens.size(), false);
  if (style.markers) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != Token::Kind::kCode || as_marker[i]) continue;
      const int f = FamilyOfCode(tokens[i].code);
      if (tokens[i].code != kFamilies[f].on) continue;
      for (size_t j = i + 1; j < tokens.size(); ++j) {
        if (tokens[j].kind != Token::Kind::kCode || FamilyOfCode(tokens[j].code) != f) continue;
        if (tokens[j].code == kFamilies[f].off) as_marker[i] = as_marker[j] = true;
        break;
      }
    }
  }
  struct Piece {
    std::string text;
    bool lone_backslash;
  };
  std::vector<Piece> pieces;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    std::string s;
    bool lone_backslash = false;
    switch (t.kind) {
      case Token::Kind::kChar:
        if (t.ch == U'\\') {
          s = style.escape_all_backslashes ? "\\\\" : "\\";
          lone_backslash = !style.escape_all_backslashes;
        } else if (t.ch == U'{' || (FamilyOfMarker(t.ch) >= 0 && style.escape_all_markers)) {
          s = "\\";
          AppendUtf8(s, t.ch);
        } else {
          AppendUtf8(s, t.ch);
        }
        break;
      case Token::Kind::kCode: {
        const Family& f = kFamilies[FamilyOfCode(t.code)];
        if (as_marker[i]) {
          AppendUtf8(s, f.marker);
        } else {
          s = std::string(t.code == f.on ? "{" : "{/") + f.tag + "}";
        }
        break;
      }
      case Token::Kind::kTarget:
        s = "{>" + t.name + "}";
        break;
      case Token::Kind::kLabel:
        break;
    }
    pieces.push_back({s, lone_backslash});
  }
  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    out += pieces[i].text;
    if (pieces[i].lone_backslash && i + 1 < pieces.size() && !pieces[i + 1].text.empty()) {
      const char next = pieces[i + 1].text[0];
      if (next == '\\' || next == '{' || next == '}' || next == '*' || next == '_' || next == '~') {
        out += '\\';
      }
    }
  }
  return out;
}

// The bytes a single source line converts to, or nothing when it does not convert
// cleanly. Menu targets by number only.
std::optional<std::vector<uint8_t>> BytesOfSourceLine(const std::string& source) {
  std::vector<Diagnostic> diagnostics;
  const std::string file = "line";
  Messages messages(file, diagnostics);
  std::vector<SourceLine> lines = SplitLines(source, messages);
  if (lines.size() > 1) return std::nullopt;
  const SourceLine line = lines.empty() ? SourceLine{1, {}} : lines[0];
  const std::vector<Token> tokens = ParseLine(line, messages);
  std::vector<uint8_t> bytes;
  std::vector<Origin> origins;
  Emitter emit(bytes, origins);
  CharConverter chars(false);
  Labels no_labels;
  EmitLine(1, tokens, no_labels, chars, emit, messages);
  if (!diagnostics.empty()) return std::nullopt;
  return bytes;
}

std::string TitleText(const std::vector<uint8_t>& text, size_t end) {
  std::string title;
  for (size_t i = 1; i < end; ++i)
    AppendUtf8(title, text[i] == kTab ? U'\t' : GlyphOfByte(text[i]));
  return title;
}

}  // namespace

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

ConvertedText ConvertSource(std::string_view source, const std::string& file_name,
                            const SourceOptions& options) {
  ConvertedText result;
  Messages messages(file_name, result.diagnostics);
  const std::vector<SourceLine> lines = SplitLines(source, messages);
  CharConverter chars(options.translit);

  // Each source line as the document lines it gives, with its number.
  std::vector<std::pair<uint32_t, std::vector<Token>>> parsed;
  parsed.reserve(lines.size());
  Labels labels;
  for (const SourceLine& line : lines) {
    if (options.plain) {
      std::vector<Token> tokens = ExpandChars(ParsePlainLine(line, messages), chars);
      result.form_feeds += DropFormFeeds(tokens);
      if (!options.wrap) {
        parsed.emplace_back(line.number, tokens);
        continue;
      }
      for (std::vector<Token>& piece : WrapLine(tokens)) {
        parsed.emplace_back(line.number, std::move(piece));
      }
      continue;
    }
    parsed.emplace_back(line.number, ExpandChars(ParseLine(line, messages), chars));
    for (const Token& t : parsed.back().second) {
      if (t.kind != Token::Kind::kLabel) continue;
      auto [it, added] = labels.lines.emplace(t.name, line.number);
      if (!added) {
        messages.Error(line.number, t.column,
                       "the label '" + t.name + "' is already given to line " +
                           std::to_string(it->second) + "; a label names one line");
      }
    }
  }

  std::vector<Origin> origins;
  Emitter emit(result.text, origins);
  if (options.title) EmitTitle(*options.title, options.output, chars, emit, messages);
  for (const auto& [number, tokens] : parsed) {
    EmitLine(number, tokens, labels, chars, emit, messages);
    const uint32_t end_column = tokens.empty() ? 1 : tokens.back().column + 1;
    emit.Put(kCarriageReturn, {false, number, end_column});
  }
  result.body_lines = parsed.size();
  result.transliterated = chars.replaced();
  if (!options.title && !result.text.empty() && IsTitleFlag(result.text[0])) {
    // Keeps the first line a body line: the guard takes no column and is never output.
    const Origin first = origins[0];
    result.text.insert(result.text.begin(), kHiddenMark);
    origins.insert(origins.begin(), first);
  }

  AddFindings(CheckText(result.text), true, file_name, origins, result.diagnostics);
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(), Before);
  return result;
}

ConvertedText CheckRawText(std::string_view bytes, const std::string& file_name, RawRules rules) {
  ConvertedText result;
  result.text.assign(bytes.begin(), bytes.end());
  result.body_lines = ShapeOf(result.text).body_lines();

  std::vector<Origin> origins;
  origins.reserve(result.text.size() + 1);
  uint32_t line = 1, column = 1;
  for (uint8_t b : result.text) {
    origins.push_back({false, line, column});
    if (b == kCarriageReturn) {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  origins.push_back({false, line, column});

  std::vector<Finding> findings = CheckText(result.text);
  auto lf = std::find(result.text.begin(), result.text.end(), uint8_t{10});
  if (lf != result.text.end()) {
    findings.push_back({static_cast<size_t>(lf - result.text.begin()), Breach::kAdvice,
                        "byte 10 (line feed) is an ordinary character in a document and shows "
                        "as a glyph; the lines of a raw text end with CR alone"});
  }
  AddFindings(findings, rules == RawRules::kRefuse, file_name, origins, result.diagnostics);
  std::stable_sort(result.diagnostics.begin(), result.diagnostics.end(), Before);
  return result;
}

std::string RenderSourceLine(const std::vector<uint8_t>& line) {
  const std::vector<Token> tokens = TokensOfBytes(line);
  constexpr RenderStyle kStyles[] = {
      {true, false, false},  // plain: markers, literal * _ ~ left as they are
      {true, true, false},   // every literal marker character escaped
      {false, true, true},   // codes spelled out one by one, everything escaped
  };
  std::string rendered;
  for (const RenderStyle& style : kStyles) {
    rendered = Render(tokens, style);
    const std::optional<std::vector<uint8_t>> back = BytesOfSourceLine(rendered);
    if (back && *back == line) return rendered;
  }
  return rendered;
}

ExtractedDocument ExtractDocument(const std::vector<uint8_t>& text) {
  ExtractedDocument doc;
  const TextShape shape = ShapeOf(text);
  if (shape.has_title) {
    doc.has_title = true;
    doc.output = *TitleOutputOfFlag(shape.title_flag);
    doc.title = TitleText(text, shape.title_end);
  }
  for (size_t k = 0; k < shape.body_lines(); ++k) {
    // The guard before a first line that begins with a title flag is the packer's own.
    size_t start = shape.line_starts[k] + (k == 0 && HasTitleGuard(text) ? 1 : 0);
    size_t end = shape.line_starts[k + 1];
    if (end > start && text[end - 1] == kCarriageReturn) --end;
    const std::vector<uint8_t> line(text.begin() + static_cast<std::ptrdiff_t>(start),
                                    text.begin() + static_cast<std::ptrdiff_t>(end));
    doc.source += RenderSourceLine(line);
    doc.source += '\n';
  }
  return doc;
}

}  // namespace selfdoc::pack

// A source text read into lines of tokens: characters, attribute codes, menu targets and
// labels, each with the column it came from. Shared by the conversion, the wrapping of
// plain lines and the extract, which renders tokens back as source text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/text_format.h"
#include "packer/diagnostics.h"
#include "packer/source_text.h"

namespace selfdoc::pack {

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

// Collects the messages about one input: those about the body carry its name, those about
// the title the name of the --title option.
class Messages {
 public:
  Messages(const std::string& file, Diagnostics& out) : file_(file), out_(out) {}

  void Error(uint32_t line, uint32_t column, std::string message) {
    out_.push_back({file_, line, column, Severity::kError, std::move(message)});
  }
  void Title(uint32_t column, Severity severity, std::string message) {
    out_.push_back({kTitleFileName, 1, column, severity, std::move(message)});
  }

 private:
  const std::string& file_;
  Diagnostics& out_;
};

// The markers of the three attribute pairs and the codes they stand for.
struct Family {
  char32_t marker;
  uint8_t on;
  uint8_t off;
  const char* name;
  const char* tag;  // the explicit form: {tag} and {/tag}
};
inline constexpr Family kFamilies[3] = {
    {U'*', kEmphasisOn, kEmphasisOff, "emphasis", "em"},
    {U'_', kUnderlineOn, kUnderlineOff, "underline", "ul"},
    {U'~', kItalicOn, kItalicOff, "italic", "it"},
};

// The family (index into kFamilies) of a marker character or of a code; -1 for none.
int FamilyOfMarker(char32_t ch);
int FamilyOfCode(uint8_t code);

// Small, as a long line is millions of them: the name of a target or a label is kept
// beside the line's tokens.
struct Token {
  enum class Kind : uint8_t { kChar, kCode, kTarget, kLabel } kind;
  uint8_t code = 0;
  uint32_t column;
  // kChar: the character; kTarget, kLabel: the index of the name in the line's `names`.
  char32_t ch = 0;

  static Token Char(char32_t ch, uint32_t column) { return {Kind::kChar, 0, column, ch}; }
  static Token Code(uint8_t code, uint32_t column) { return {Kind::kCode, code, column, 0}; }
};

// A line read into tokens, with the names its targets and labels carry.
struct TokenLine {
  std::vector<Token> tokens;
  std::vector<std::string> names;

  const std::string& NameOf(const Token& t) const { return names[t.ch]; }
  void AddNamed(Token::Kind kind, uint32_t column, std::string name) {
    tokens.push_back({kind, 0, column, static_cast<char32_t>(names.size())});
    names.push_back(std::move(name));
  }
};

// Whether a name can be a label: a letter, then letters, digits, '-', '_' and '.'.
bool IsLabelName(std::string_view name);
bool IsAllDigits(std::string_view s);

// "0x9B".
std::string ByteName(uint8_t b);

// The lines of a source text (a byte order mark, LF and CR LF line ends taken off), one at
// a time: a long text is never held as characters all at once. A carriage return inside
// a line is reported.
class SourceLines {
 public:
  explicit SourceLines(std::string_view source);

  // The next line into `line`, reusing its room; false after the last.
  bool Next(SourceLine& line, Messages& messages);

 private:
  std::string_view source_;
  size_t at_ = 0;
  uint32_t number_ = 0;
};

// A line with the markup read.
TokenLine ParseLine(const SourceLine& line, Messages& messages);

// A line without markup: every character as it stands.
std::vector<Token> ParsePlainLine(const SourceLine& line, Messages& messages);

}  // namespace selfdoc::pack

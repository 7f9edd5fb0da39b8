/*
 * Turns source text into lines of tokens and reports what cannot be read, each message with its
 * line and column. SourceLines cuts the text at LF and decodes one line at a time into characters
 * with columns; ParseLine or ParsePlainLine then makes tokens of that line, with or without
 * markup. An error does not stop the reading: the offending part is reported and the rest of the
 * line is still parsed, so a caller must look at the messages before it relies on the tokens. No
 * markup state passes from one line to the next.
 */
#include "packer/source_parse.h"

#include <algorithm>

#include "packer/cp437.h"

namespace selfdoc::pack {
namespace {

// The characters a backslash makes literal. Render in the extract doubles a backslash before the
// same set, so the two must change together.
bool IsEscapable(char32_t ch) {
  return ch == U'\\' || ch == U'{' || ch == U'}' || FamilyOfMarker(ch) >= 0;
}

// A marker with a blank on its inner side neither opens nor closes; the no-break space counts as
// one here.
bool IsBlank(char32_t ch) {
  return ch == U' ' || ch == U'\t' || ch == U'\u00A0';
}

// Letters and digits: a marker touching one on its outer side is part of a word.
bool IsWordChar(char32_t ch) {
  if (ch < 128)
    return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') || (ch >= U'0' && ch <= U'9');
  // Accented Latin letters, less the signs for multiplication (D7) and division (F7) that lie
  // among them, and the Greek block. Letters of other scripts do not count, so a marker touching
  // one can still open or close.
  return (ch >= 0xC0 && ch <= 0x24F && ch != 0xD7 && ch != 0xF7) || (ch >= 0x370 && ch <= 0x3FF);
}

void ReportBadUtf8(const SourceLine& line, const SourceChar& c, Messages& messages) {
  messages.Error(
      line.number, c.column,
      "not valid UTF-8 (byte " + ByteName(c.bad_byte) + "): the source text must be UTF-8");
}

// Reads "{...}" starting at chars[i]; on success `i` is left on the closing brace.
void ParseBrace(const SourceLine& line, size_t& i, TokenLine& out, Messages& messages) {
  const uint32_t column = line.chars[i].column;
  std::string body;
  size_t j = i + 1;
  for (; j < line.chars.size(); ++j) {
    const SourceChar& c = line.chars[j];
    if (c.ch == U'}' || c.ch == U'{') break;
    AppendUtf8(body, c.ch);
  }
  // `i` stays on the opening brace, so the caller goes on with the character after it and reads
  // the rest as usual: in {a{em} the first brace is reported and {em} still gives its code.
  if (j == line.chars.size() || line.chars[j].ch != U'}') {
    messages.Error(line.number, column,
                   "'{' starts markup that is not closed by '}' (write \\{ for a literal brace)");
    return;
  }
  // From here on the whole brace is used up, even when its body is refused and gives no token.
  i = j;
  for (const Family& f : kFamilies) {
    if (body == f.tag) {
      out.tokens.push_back(Token::Code(f.on, column));
      return;
    }
    if (body.size() > 1 && body[0] == '/' && body.substr(1) == f.tag) {
      out.tokens.push_back(Token::Code(f.off, column));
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
    out.AddNamed(Token::Kind::kLabel, column, name);
    return;
  }
  if (!body.empty() && body[0] == '>') {
    const std::string target = body.substr(1);
    if (target.empty()) {
      messages.Error(line.number, column, "{>} needs a line number or a label: {>12} or {>name}");
      return;
    }
    // A label starts with a letter, so a target of digits alone is a line number and cannot be
    // mistaken for a name. Whether the label exists is not known here; EmitLine looks it up.
    if (!IsAllDigits(target) && !IsLabelName(target)) {
      messages.Error(line.number, column,
                     "menu target '" + target + "' is neither a line number nor a label name");
      return;
    }
    out.AddNamed(Token::Kind::kTarget, column, target);
    return;
  }
  messages.Error(line.number, column,
                 "unknown markup {" + body +
                     "}: braces hold {#label}, {>label}, {>line} or one of {em} {/em} {ul} "
                     "{/ul} {it} {/it} (write \\{ for a literal brace)");
}

}  // namespace

// The index returned also serves ParseLine for `open_at`, which has one entry per family.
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

bool IsLabelName(std::string_view name) {
  if (name.empty()) return false;
  const char first = name[0];
  if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return false;
  // Bytes are tested one by one, so a letter outside ASCII is refused, as none of its UTF-8 bytes
  // lies in these ranges.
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

// Holds only a view: the source must outlive this object.
SourceLines::SourceLines(std::string_view source) : source_(source) {
  if (source_.substr(0, 3) == "\xEF\xBB\xBF") source_.remove_prefix(3);
}

bool SourceLines::Next(SourceLine& line, Messages& messages) {
  // A line end is never part of a UTF-8 sequence: each line decodes as in the whole.
  if (at_ >= source_.size()) return false;
  size_t end = source_.find('\n', at_);
  const bool last = end == std::string_view::npos;
  if (last) end = source_.size();
  const std::string_view text = source_.substr(at_, end - at_);
  at_ = last ? source_.size() : end + 1;
  line.number = ++number_;
  line.chars.clear();
  // Has no step of its own: DecodeUtf8At moves `i` past what it decoded.
  for (size_t i = 0; i < text.size();) {
    const DecodedChar d = DecodeUtf8At(text, i);
    // Columns count characters from 1, not bytes, and a bad byte takes one as well. A carriage
    // return is not stored and takes none.
    const uint32_t column = static_cast<uint32_t>(line.chars.size() + 1);
    if (!d.bad && d.ch == U'\r') {
      // `i` is already past the carriage return, so being at the end of the text means it belongs
      // to the line end and is dropped without a message.
      if (i != text.size()) {
        messages.Error(line.number, column,
                       "a carriage return inside a line: lines end with LF or CR LF");
      }
      continue;
    }
    line.chars.push_back({d.ch, d.bad, d.bad_byte, column});
  }
  // A last line without a line end counts only when it holds something.
  return !(last && line.chars.empty());
}

// A line without markup: every character as it stands.
std::vector<Token> ParsePlainLine(const SourceLine& line, Messages& messages) {
  std::vector<Token> tokens;
  tokens.reserve(line.chars.size());
  for (const SourceChar& c : line.chars) {
    if (c.bad) {
      ReportBadUtf8(line, c, messages);
    } else {
      tokens.push_back(Token::Char(c.ch, c.column));
    }
  }
  return tokens;
}

TokenLine ParseLine(const SourceLine& line, Messages& messages) {
  TokenLine out;
  std::vector<Token>& tokens = out.tokens;
  tokens.reserve(line.chars.size());
  // Columns start at 1, which leaves 0 free to mean closed. Only markers are tracked: an explicit
  // {em} does not enter here and need not be closed on its line.
  uint32_t open_at[3] = {0, 0, 0};  // column of the open marker, 0 when closed
  const auto& chars = line.chars;
  for (size_t i = 0; i < chars.size(); ++i) {
    const SourceChar& c = chars[i];
    if (c.bad) {
      ReportBadUtf8(line, c, messages);
      continue;
    }
    // A backslash before any other character, or at the end of the line, stands for itself. The
    // escaped character gets the column of the backslash.
    if (c.ch == U'\\' && i + 1 < chars.size() && !chars[i + 1].bad &&
        IsEscapable(chars[i + 1].ch)) {
      tokens.push_back(Token::Char(chars[i + 1].ch, c.column));
      ++i;
      continue;
    }
    if (c.ch == U'{') {
      ParseBrace(line, i, out, messages);
      continue;
    }
    const int f = FamilyOfMarker(c.ch);
    if (f >= 0) {
      const bool has_prev = i > 0;
      const bool has_next = i + 1 < chars.size();
      // Neighbours are the characters of the source, not tokens: after {em} the one before is '}',
      // which is neither a blank nor part of a word.
      const char32_t prev = has_prev ? chars[i - 1].ch : 0;
      const char32_t next = has_next ? chars[i + 1].ch : 0;
      const bool can_close =
          open_at[f] != 0 && has_prev && !IsBlank(prev) && !(has_next && IsWordChar(next));
      const bool can_open = has_next && !IsBlank(next) && !(has_prev && IsWordChar(prev));
      // Closing is tried first, as a marker may be able to do both: in ** the first star opens and
      // the second closes. One that can do neither falls through as a literal, like the star in
      // 2*3 or the underscore in a_b.
      if (can_close) {
        tokens.push_back(Token::Code(kFamilies[f].off, c.column));
        open_at[f] = 0;
        continue;
      }
      if (can_open) {
        // In *a *b* the star in column 4 follows a blank, so it can only open and is reported; the
        // one in column 6 then closes the pair open since column 1.
        if (open_at[f] != 0) {
          messages.Error(line.number, c.column,
                         std::string(kFamilies[f].name) + " is already open since column " +
                             std::to_string(open_at[f]) + " (write \\" + static_cast<char>(c.ch) +
                             " for a literal " + static_cast<char>(c.ch) + ")");
        } else {
          tokens.push_back(Token::Code(kFamilies[f].on, c.column));
          open_at[f] = c.column;
        }
        continue;
      }
    }
    tokens.push_back(Token::Char(c.ch, c.column));
  }
  // The on code is already among the tokens and stays there; the message points at the opening
  // marker, not at the line's end.
  for (int f = 0; f < 3; ++f) {
    if (open_at[f] == 0) continue;
    const char m = static_cast<char>(kFamilies[f].marker);
    messages.Error(line.number, open_at[f],
                   std::string(kFamilies[f].name) + " opened by '" + m +
                       "' is not closed on this line: close it with a '" + m +
                       "' at the end of a word, or write \\" + m + " for a literal " + m);
  }
  return out;
}

}  // namespace selfdoc::pack

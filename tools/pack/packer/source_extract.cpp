// The extract: the lines of DocText rendered back as source text.
#include "packer/source_text.h"

#include <optional>

#include "document/document_block.h"
#include "document/text_format.h"
#include "packer/cp437.h"
#include "packer/source_parse.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// The tokens a line of DocText stands for.
TokenLine TokensOfBytes(const std::vector<uint8_t>& line) {
  // Every column is 0, as these tokens have no source text behind them; Render reads kinds, codes,
  // characters and names but no column.
  TokenLine out;
  std::vector<Token>& tokens = out.tokens;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = line[i];
    if (b == kHiddenMark) {
      const size_t end =
          HiddenDigitsEnd([&line](size_t k) { return line[k]; }, i + 1, line.size() - 1);
      const auto digits = line.begin() + static_cast<std::ptrdiff_t>(i + 1);
      out.AddNamed(Token::Kind::kTarget, 0,
                   std::string(digits, line.begin() + static_cast<std::ptrdiff_t>(end)));
      // Leaves `i` on the last byte taken, since the loop's own step then moves on to the byte
      // after the target.
      i = end - 1;
    } else if (IsControlCode(b)) {
      tokens.push_back(Token::Code(b, 0));
    } else {
      tokens.push_back(Token::Char(b == kTab ? U'\t' : GlyphOfByte(b), 0));
    }
  }
  return out;
}

// How much Render spells out. Under every style a '{' is escaped, as ParseLine would take it for
// the start of markup; a '}' on its own is read as a plain character and needs no escape.
struct RenderStyle {
  bool markers;             // attribute pairs as *..* _.._ ~..~ where they pair up
  bool escape_all_markers;  // every literal * _ ~ escaped
  bool escape_all_backslashes;
};

// Works in three passes: codes are paired up, each token becomes one piece of text, and the pieces
// are joined, where a backslash can look at what follows it. The result is only a candidate, which
// RenderSourceLine tests by reading it back.
std::string Render(const TokenLine& line, RenderStyle style) {
  const std::vector<Token>& tokens = line.tokens;
  // Which codes pair up into markers: an on code and the next code of its family on the
  // line, when that is its off code.
  std::vector<bool> as_marker(tokens.size(), false);
  if (style.markers) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].kind != Token::Kind::kCode || as_marker[i]) continue;
      const int f = FamilyOfCode(tokens[i].code);
      if (tokens[i].code != kFamilies[f].on) continue;
      for (size_t j = i + 1; j < tokens.size(); ++j) {
        // Codes of other families in between are passed over, so pairs may overlap: emphasis on,
        // underline on, emphasis off, underline off gives two marker pairs.
        if (tokens[j].kind != Token::Kind::kCode || FamilyOfCode(tokens[j].code) != f) continue;
        if (tokens[j].code == kFamilies[f].off) as_marker[i] = as_marker[j] = true;
        // The search ends at the first code of the family, whatever it is: in on, on, off the
        // first on meets another on and is spelled out, while the second pairs with the off.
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
        s = "{>" + line.NameOf(t) + "}";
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
      // The same set as IsEscapable: before one of these a single backslash would be read as an
      // escape and lost. A backslash and a brace come out as \\\{ while C:\dir keeps its single
      // backslash.
      const char next = pieces[i + 1].text[0];
      if (next == '\\' || next == '{' || next == '}' || next == '*' || next == '_' || next == '~') {
        out += '\\';
      }
    }
  }
  return out;
}

// Starts at 1, past the flag byte. Nothing is escaped, as a title is read without markup.
std::string TitleText(const std::vector<uint8_t>& text, size_t end) {
  std::string title;
  for (size_t i = 1; i < end; ++i)
    AppendUtf8(title, text[i] == kTab ? U'\t' : GlyphOfByte(text[i]));
  return title;
}

}  // namespace

// Returns the first style that BytesOfSourceLine turns back into exactly `line`, going from the
// most readable to the most explicit. For a, emphasis on, b, emphasis off, the first two styles
// give a*b*, where the star after a letter cannot open; the third, a{em}b{/em}, reads back and is
// returned.
std::string RenderSourceLine(const std::vector<uint8_t>& line) {
  const TokenLine tokens = TokensOfBytes(line);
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
  // No style read back, so the most explicit one is returned all the same. A target with an empty
  // name ends here: it renders as {>}, which ParseBrace refuses.
  return rendered;
}

ExtractedDocument ExtractDocument(const std::vector<uint8_t>& text) {
  ExtractedDocument doc;
  const TextShape shape = ShapeOf(text);
  if (shape.has_title) {
    doc.has_title = true;
    // Relies on `has_title` being set only with a flag that TitleOutputOfFlag knows; for another
    // one there would be no value to take.
    doc.output = *TitleOutputOfFlag(shape.title_flag);
    doc.title = TitleText(text, shape.title_end);
  }
  for (size_t k = 0; k < shape.body_lines(); ++k) {
    // The guard before a first line that begins with a title flag is the packer's own.
    size_t start = shape.line_starts[k] + (k == 0 && HasTitleGuard(text) ? 1 : 0);
    // Needs one entry more in `line_starts` than there are body lines, so that the last line has
    // an end too.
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

#include "packer/page_text.h"

#include <cstring>

#include "document/document_block.h"
#include "packer/cp437.h"

namespace selfdoc::pack {
namespace {

constexpr size_t kDescriptionLength = 300;  // characters; previews show fewer
constexpr size_t kNotFound = std::string::npos;

// A document byte as the screen shows it, tabs as eight blanks.
void AppendShown(std::string& out, uint8_t b) {
  if (b == kTab) {
    out.append(8, ' ');
  } else {
    AppendUtf8(out, b == 0 ? U' ' : GlyphOfByte(b));
  }
}

// The line from `at` up to its line end, as shown: attribute codes and hidden numbers
// take no room. Leaves `at` after the line end.
std::string ShownLine(const std::vector<uint8_t>& text, size_t& at) {
  std::string line;
  while (at < text.size() && text[at] != kCarriageReturn) {
    const uint8_t b = text[at++];
    if (b == kHiddenMark) {
      while (at < text.size() && IsDigit(text[at])) ++at;
    } else if (!IsControlCode(b)) {
      AppendShown(line, b);
    }
  }
  if (at < text.size()) ++at;
  return line;
}

// Whether a body line (its bytes from `at` to its CR) can open the page's description: it
// has text, holds no menu entry, and is neither a heading (all its text highlighted) nor
// a rule or frame (box-drawing glyphs only), as a contents menu and a heading are.
bool IsProseLine(const std::vector<uint8_t>& text, size_t at) {
  bool highlighted = false, outside = false, other = false, any = false;
  for (; at < text.size() && text[at] != kCarriageReturn; ++at) {
    const uint8_t b = text[at];
    if (b == kHiddenMark) return false;
    if (IsControlCode(b)) {
      highlighted = IsHighlightOnCode(b);
      continue;
    }
    if (b == ' ' || b == kTab) continue;
    any = true;
    outside = outside || !highlighted;
    other = other || b < 0xB3 || b > 0xDA;
  }
  return any && outside && other;
}

// Blanks at either end dropped, runs of blanks inside made one.
std::string Squeezed(const std::string& text, size_t most) {
  std::string out;
  size_t characters = 0;
  bool blank = false;
  for (unsigned char c : text) {
    if (c == ' ') {
      blank = !out.empty();
      continue;
    }
    const bool starts_character = (c & 0xC0) != 0x80;
    if (starts_character && characters == most) break;
    if (blank && starts_character) {
      out += ' ';
      ++characters;
      if (characters == most) break;
    }
    blank = false;
    if (starts_character) ++characters;
    out += static_cast<char>(c);
  }
  return out;
}

size_t FindText(const std::vector<uint8_t>& page, const char* text, size_t from, size_t limit) {
  const size_t n = std::strlen(text);
  for (size_t at = from; at + n <= limit; ++at) {
    if (std::memcmp(page.data() + at, text, n) == 0) return at;
  }
  return kNotFound;
}

// Where `text` first stands outside comments before `limit`; kNotFound if nowhere.
size_t FindOutsideComments(const std::vector<uint8_t>& page, const char* text, size_t limit) {
  size_t at = 0;
  for (;;) {
    const size_t hit = FindText(page, text, at, limit);
    const size_t comment = FindText(page, "<!--", at, limit);
    if (hit == kNotFound || comment == kNotFound || hit < comment) return hit;
    const size_t comment_end = FindText(page, "-->", comment + 4, limit);
    if (comment_end == kNotFound) return kNotFound;
    at = comment_end + 3;
  }
}

// The first script element's start outside comments: the places lie before it.
size_t FirstScript(const std::vector<uint8_t>& page) {
  const size_t at = FindOutsideComments(page, "<script", page.size());
  return at == kNotFound ? page.size() : at;
}

// `page` with what stands between `start` and `end` replaced by `content`, when it has
// them in that order before `limit`.
void Fill(std::vector<uint8_t>& page, const char* start, const char* end,
          const std::string& content) {
  const size_t limit = FirstScript(page);
  const size_t begin = FindOutsideComments(page, start, limit);
  if (begin == kNotFound) return;
  const size_t inside = begin + std::strlen(start);
  const size_t finish = FindText(page, end, inside, limit);
  if (finish == kNotFound) return;
  page.erase(page.begin() + static_cast<std::ptrdiff_t>(inside),
             page.begin() + static_cast<std::ptrdiff_t>(finish));
  page.insert(page.begin() + static_cast<std::ptrdiff_t>(inside), content.begin(), content.end());
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

PageText DocumentPageText(const std::vector<uint8_t>& text) {
  PageText page{kUntitledPage, "", ""};
  size_t at = 0;
  if (!text.empty() && IsTitleFlag(text[0])) {
    // The title row shows the title line's bytes as they are, tabs as blanks.
    std::string title;
    for (at = 1; at < text.size() && text[at] != kCarriageReturn; ++at)
      AppendShown(title, text[at]);
    if (at < text.size()) ++at;
    title = Squeezed(title, std::string::npos);
    if (!title.empty()) page.title = title;
  }
  // The description: the first paragraph of prose (its lines joined), else the first
  // line with any text.
  std::string first_line, paragraph;
  bool in_paragraph = false, paragraph_done = false;
  while (at < text.size()) {
    const bool prose = !paragraph_done && IsProseLine(text, at);
    const std::string line = ShownLine(text, at);
    if (first_line.empty()) first_line = Squeezed(line, kDescriptionLength);
    if (prose) {
      paragraph += line + " ";
      in_paragraph = true;
    } else if (in_paragraph) {
      paragraph_done = true;
    }
    page.body += line;
    page.body += '\n';
  }
  page.description = paragraph.empty() ? first_line : Squeezed(paragraph, kDescriptionLength);
  return page;
}

bool IsLanguageTag(const std::string& text) {
  size_t at = 0;
  for (int subtag = 0; at <= text.size(); ++subtag) {
    size_t end = text.find('-', at);
    if (end == std::string::npos) end = text.size();
    const size_t length = end - at;
    if (length < (subtag == 0 ? 2u : 1u) || length > 8) return false;
    for (size_t i = at; i < end; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!letter && (subtag == 0 || c < '0' || c > '9')) return false;
    }
    at = end + 1;
  }
  return true;
}

std::vector<uint8_t> PageWithDocumentText(const std::vector<uint8_t>& page,
                                          const std::vector<uint8_t>& text,
                                          const std::string& lang) {
  const PageText parts = DocumentPageText(text);
  std::vector<uint8_t> result = page;
  if (IsLanguageTag(lang)) Fill(result, kLanguageStart, kLanguageEnd, lang);
  Fill(result, kTitleStart, kTitleEnd, EscapeHtml(parts.title));
  Fill(result, kDescriptionStart, kDescriptionEnd, EscapeHtml(parts.description));
  Fill(result, kNoScriptTextStart, kNoScriptTextEnd, EscapeHtml(parts.body));
  return result;
}

}  // namespace selfdoc::pack

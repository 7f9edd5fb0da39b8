#include "programs/web/text_view.h"

#include "common/cp437.h"
#include "document/text_format.h"

namespace selfdoc {

namespace {

// Writes into the caller's buffer; once it is full nothing more is written and the
// result says so.
class Html {
 public:
  Html(uint8_t* out, size_t room) : out_(out), room_(room) {}

  void Raw(const char* text) {
    while (*text != '\0') Byte(static_cast<uint8_t>(*text++));
  }
  void Number(uint16_t n) {
    char digits[6];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n = static_cast<uint16_t>(n / 10);
    } while (n != 0);
    while (count > 0) Byte(static_cast<uint8_t>(digits[--count]));
  }
  // A document byte as the screen shows it, as text: HTML's own characters escaped.
  void Glyph(uint8_t b) {
    switch (b) {
      case 0:
        Byte(' ');
        return;
      case '&':
        Raw("&amp;");
        return;
      case '<':
        Raw("&lt;");
        return;
      case '>':
        Raw("&gt;");
        return;
      default:
        break;
    }
    uint8_t utf8[4];
    const uint8_t n = EncodeUtf8(Cp437Glyph(b), utf8);
    for (uint8_t i = 0; i < n; ++i) Byte(utf8[i]);
  }
  size_t Length() const { return full_ ? 0 : length_; }

 private:
  void Byte(uint8_t b) {
    if (length_ == room_) {
      full_ = true;
      return;
    }
    out_[length_++] = b;
  }

  uint8_t* out_;
  size_t room_;
  size_t length_ = 0;
  bool full_ = false;
};

// What the text at a byte is: inside a link (to line Link, 0 none), inside the match,
// and which of the three attribute codes are on. The printer keeps the three apart, and
// so does the view; on the screen they all select the highlight.
struct Look {
  uint16_t Link = 0;
  bool Marked = false;
  bool Strong = false;
  bool Emphasis = false;
  bool Underline = false;
};

// The elements of a look, outermost first: a change closes the elements from the first
// that differs inwards and opens them again as the new look has them, so that they nest.
class Elements {
 public:
  explicit Elements(Html& html) : html_(html) {}

  void Become(const Look& next) {
    int level = 0;
    if (next.Link == now_.Link) {
      ++level;
      if (next.Marked == now_.Marked) {
        ++level;
        if (next.Strong == now_.Strong) {
          ++level;
          if (next.Emphasis == now_.Emphasis) {
            ++level;
            if (next.Underline == now_.Underline) return;
          }
        }
      }
    }
    Close(level);
    Open(level, next);
    now_ = next;
  }

 private:
  void Close(int level) {
    if (level <= 4 && now_.Underline) html_.Raw("</u>");
    if (level <= 3 && now_.Emphasis) html_.Raw("</em>");
    if (level <= 2 && now_.Strong) html_.Raw("</strong>");
    if (level <= 1 && now_.Marked) html_.Raw("</mark>");
    if (level <= 0 && now_.Link != 0) html_.Raw("</a>");
  }
  void Open(int level, const Look& next) {
    if (level <= 0 && next.Link != 0) {
      html_.Raw("<a href=\"#");
      html_.Raw(kLineIdPrefix);
      html_.Number(next.Link);
      html_.Raw("\">");
    }
    if (level <= 1 && next.Marked) html_.Raw("<mark>");
    if (level <= 2 && next.Strong) html_.Raw("<strong>");
    if (level <= 3 && next.Emphasis) html_.Raw("<em>");
    if (level <= 4 && next.Underline) html_.Raw("<u>");
  }

  Html& html_;
  Look now_;
};

// Where the menu entry that the hidden number at `mark` belongs to begins: at its digit
// when the line shows one right before it (only attribute codes between), else at the
// mark itself.
uint16_t EntryStart(const Viewer& v, uint16_t line_start, uint16_t mark) {
  uint16_t p = mark;
  while (p > line_start && IsControlCode(DocByte(v, static_cast<uint16_t>(p - 1)))) --p;
  if (p > line_start && IsDigit(DocByte(v, static_cast<uint16_t>(p - 1)))) return p - 1;
  return mark;
}

// The line's menu entries, each the text from its start to the start of the next entry
// or the line's end, less blanks at its end: what a link covers. `link[i]` is the line
// that byte line_start + i leads to, 0 where none.
void FindLinks(const Viewer& v, uint16_t from, uint16_t end, uint16_t* link) {
  const ViewerState& s = v.State;
  const DocBytes bytes{v};
  uint16_t entry_start = 0, target = 0;
  auto close = [&](uint16_t until) {
    if (target == 0) return;
    uint16_t last = until;
    while (last > entry_start && DocByte(v, static_cast<uint16_t>(last - 1)) == ' ') --last;
    for (uint16_t p = entry_start; p < last; ++p) link[p - from] = target;
  };
  for (uint16_t p = from; p < end; ++p) {
    if (DocByte(v, p) != kHiddenMark) continue;
    const uint16_t start = EntryStart(v, from, p);
    close(start);
    const uint16_t digits = static_cast<uint16_t>(p + 1);
    const uint16_t number = HiddenTarget(bytes, digits, static_cast<uint16_t>(end - 1));
    // A number that names no line leads nowhere: the reader refuses the jump.
    target = number >= 1 && number <= s.LineCount ? number : 0;
    entry_start = start;
    p = static_cast<uint16_t>(HiddenDigitsEnd(bytes, digits, static_cast<uint16_t>(end - 1)) - 1);
  }
  close(end);
}

void WriteLine(const Viewer& v, uint16_t n, TextViewMatch match, Look& codes, Html& html) {
  const ViewerState& s = v.State;
  const uint16_t from = s.LineStart[n];
  uint16_t end = from;
  while (end < s.TextEnd && DocByte(v, end) != kCarriageReturn) ++end;
  // A line of a well-formed document has at most 30000 bytes; links are looked up by
  // the byte's place in the line.
  static uint16_t link[kDocCapacity + 1];
  for (uint16_t p = from; p < end; ++p) link[p - from] = 0;
  FindLinks(v, from, end, link);

  html.Raw("<span id=\"");
  html.Raw(kLineIdPrefix);
  html.Number(n);
  html.Raw("\">");
  Elements elements(html);
  const DocBytes bytes{v};
  for (uint16_t p = from; p < end;) {
    const uint8_t b = DocByte(v, p);
    Look look = codes;
    look.Link = link[p - from];
    look.Marked = match.First != 0 && p >= match.First && p <= match.Last;
    if (b == kHiddenMark) {
      p = HiddenDigitsEnd(bytes, static_cast<uint16_t>(p + 1), static_cast<uint16_t>(end - 1));
      continue;
    }
    ++p;
    switch (b) {
      case kEmphasisOn:
      case kEmphasisOff:
        codes.Strong = b == kEmphasisOn;
        continue;
      case kItalicOn:
      case kItalicOff:
        codes.Emphasis = b == kItalicOn;
        continue;
      case kUnderlineOn:
      case kUnderlineOff:
        codes.Underline = b == kUnderlineOn;
        continue;
      default:
        break;
    }
    elements.Become(look);
    if (b == kTab) {
      html.Raw("        ");
    } else {
      html.Glyph(b);
    }
  }
  elements.Become(Look{});
  html.Raw("</span>\n");
}

}  // namespace

TextViewMatch MatchAt(const Viewer& v, uint16_t match_end, uint8_t length) {
  TextViewMatch match;
  if (match_end < v.State.BodyStart || match_end > v.State.TextEnd || length == 0) return match;
  uint16_t p = match_end, counted = 0;
  for (;;) {
    if (!IsControlCode(DocByte(v, p)) && ++counted == length) break;
    if (p == v.State.BodyStart) return match;
    --p;
  }
  match.First = p;
  match.Last = match_end;
  return match;
}

size_t WriteTextView(const Viewer& v, TextViewMatch match, uint8_t* out, size_t room) {
  Html html(out, room);
  const ViewerState& s = v.State;
  // The heading: the title row's text, tabs as blanks and codes as glyphs as it shows
  // them; a document without a title line is named as the page is.
  html.Raw("<h1 id=\"text-title\">");
  if (s.BodyStart > 1) {
    const uint16_t last = static_cast<uint16_t>(s.BodyStart - 2);
    for (uint16_t p = 2; p <= last && p <= s.TextEnd; ++p) {
      const uint8_t b = DocByte(v, p);
      if (b == kTab) {
        html.Raw("        ");
      } else {
        html.Glyph(b);
      }
    }
  } else {
    html.Raw("selfdoc");
  }
  html.Raw("</h1>\n<pre id=\"text-lines\">");
  // The codes stay in force across line ends, as on the printer; each line's element
  // closes and opens its own.
  Look codes;
  for (uint16_t n = 1; n <= s.LineCount; ++n) WriteLine(v, n, match, codes, html);
  html.Raw("</pre>\n");
  return html.Length();
}

}  // namespace selfdoc

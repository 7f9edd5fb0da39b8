/*
 * Checks the finished bytes of a document against what the reader can show and hands each finding,
 * with its byte index, to the caller's sink. CheckText leads: ShapeOf splits the text into title
 * and body lines, and the checks of size, title, width, menu targets, last byte, printer bytes and
 * block marker then work on that shape or on the raw bytes. Nothing is changed or thrown here, and
 * apart from an empty text a finding does not end the run, so one pass can report many. Findings
 * come check by check, not in order of position.
 */
#include "packer/text_rules.h"

#include "document/document_block.h"
#include "document/text_format.h"
#include "packer/cp437.h"

namespace selfdoc::pack {
namespace {

// The text as the format's rules read it (document/text_format.h).
auto ByteAt(const std::vector<uint8_t>& text) {
  // The function returned holds a reference to `text`, so it must not outlive the vector. Here it
  // is made afresh for each call that needs it.
  return [&text](size_t i) { return text[i]; };
}

std::string Plural(size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Width on screen of the body line [start, end): tabs take 8 columns, codes and hidden
// line numbers none. `overflow` becomes the index of the first byte that reaches past
// the last column.
size_t BodyLineWidth(const std::vector<uint8_t>& text, size_t start, size_t end, size_t& overflow) {
  // `overflow` equal to `end` means that nothing has reached past the edge yet, so only the first
  // such byte is kept. If a line holds 80 columns, 79 letters and a tab make 87, and `overflow` is
  // 79, the tab's index. The loop does not run for an empty line, so end - 1 cannot wrap around.
  size_t width = 0;
  overflow = end;
  for (size_t i = start; i < end;) {
    uint8_t columns;
    const size_t next = BodyStep(ByteAt(text), i, end - 1, columns);
    width += columns;
    if (width > kLineColumns && overflow == end) overflow = i;
    i = next;
  }
  return width;
}

// The key before the mark and the number after it are judged apart, so one entry can give two
// findings, at most one for each side.
void CheckMenuEntry(const std::vector<uint8_t>& text, size_t line_start, size_t line_end,
                    size_t mark, size_t body_lines, const FindingSink& out) {
  // Steps back over attribute codes, so that `key` ends just behind the key digit. For "3", an
  // emphasis-off code and the mark at index 2, it stops at 1 and text[0] is the key.
  size_t key = mark;
  while (key > line_start && IsControlCode(text[key - 1])) --key;
  if (key == line_start || !IsDigit(text[key - 1])) {
    out({mark, Breach::kFormat,
         "a menu target needs its key, a digit 1 to 9, right before it (only "
         "attribute codes may stand between)"});
  } else if (text[key - 1] == '0') {
    out({mark, Breach::kFormat,
         "0 is not a menu key: the key before a menu target is a digit 1 to 9"});
  }

  // HiddenDigitsEnd gives the index behind the last digit, so the difference is their count: a
  // mark at 2 followed by "12" gives 5 - 3 = 2 digits. The count is tested before the value,
  // because a number with too many digits is not read whole.
  const size_t digits = HiddenDigitsEnd(ByteAt(text), mark + 1, line_end - 1) - (mark + 1);
  const uint16_t value = HiddenTarget(ByteAt(text), mark + 1, line_end - 1);
  if (digits == 0) {
    out({mark, Breach::kFormat,
         "a menu target has no line number: the hidden mark must be followed by "
         "the number of the line it leads to"});
  } else if (digits > kTargetDigits) {
    out({mark, Breach::kFormat,
         "the menu target's line number has " + std::to_string(digits) +
             " digits; the reader reads at most " + std::to_string(kTargetDigits)});
  } else if (value < 1 || value > body_lines) {
    out({mark, Breach::kFormat,
         "menu target " + std::to_string(value) + " is not a line of the document: " +
             (body_lines == 0 ? std::string("the document has no lines")
                              : "targets run from 1 to " + std::to_string(body_lines) +
                                    ", the number of lines")});
  }
}

// What a printer does on a byte that the print run sends to it as it stands, for the
// bytes that the format shows as glyphs; nothing for a byte the printer prints.
const char* PrinterActionOf(uint8_t byte) {
  switch (byte) {
    case 7:
      return "the bell";
    case 8:
      return "backspace, which prints the next character over the last";
    case 10:
      return "line feed";
    case 11:
      return "vertical tab";
    case 12:
      return "form feed, which ends the page";
    case 14:
      return "double width on";
    case 18:
      return "condensed print off";
    case 19:
      return "deselect: the printer takes nothing more until it is selected again";
    case 20:
      return "double width off";
    case 24:
      return "cancel, which drops the rest of the line so far";
    case 27:
      return "escape, the start of a printer command that takes the characters after it";
    case 127:
      return "delete, which drops the character before it";
    default:
      return nullptr;
  }
}

// In a document that can be printed, glyphs whose bytes the printer acts on.
void CheckPrinterCommands(const std::vector<uint8_t>& text, const TextShape& shape,
                          const FindingSink& out) {
  // Only the title flags 'p' and 'f' let a document be printed; without one of them these bytes
  // never reach a printer and there is nothing to advise.
  if (!shape.has_title || (shape.title_flag != 'p' && shape.title_flag != 'f')) return;
  for (size_t i = shape.body_start; i < text.size(); ++i) {
    if (text[i] == kHiddenMark) {
      // Hidden digits are not glyphs, so the mark and its number are passed over. The - 1 makes up
      // for the loop's own ++i, which would otherwise skip the byte after the number.
      i = HiddenDigitsEnd(ByteAt(text), i + 1, text.size() - 1) - 1;
      continue;
    }
    const char* action = PrinterActionOf(text[i]);
    if (action == nullptr) continue;
    out({i, Breach::kAdvice,
         DescribeChar(GlyphOfByte(text[i])) + " is byte " + std::to_string(text[i]) +
             ": the screen shows it as a glyph, but the document can be printed, "
             "and a printer takes the byte for " +
             action});
  }
}

}  // namespace

// A hidden mark in front of a first byte that looks like a title flag keeps ShapeOf, which tests
// text[0], from reading the line as a title. CheckText therefore does not take this mark for a
// menu target.
bool HasTitleGuard(const std::vector<uint8_t>& text) {
  return text.size() >= 2 && text[0] == kHiddenMark && IsTitleFlag(text[1]);
}

std::string NameOfFormatCode(uint8_t byte) {
  switch (byte) {
    case kUnderlineOn:
      return "the underline-on code";
    case kUnderlineOff:
      return "the underline-off code";
    case kEmphasisOn:
      return "the emphasis-on code";
    case kEmphasisOff:
      return "the emphasis-off code";
    case kItalicOn:
      return "the italic-on code";
    case kItalicOff:
      return "the italic-off code";
    case kHiddenMark:
      return "the hidden mark of menu targets";
    case kCarriageReturn:
      return "the line end";
    case kTab:
      return "the tab";
    default:
      return "";
  }
}

// `line_starts` holds one entry more than there are body lines, so that line k always runs from
// entry k to entry k + 1. "pT", CR, "ab", CR gives body_start 3 and the entries 3 and 6, one line.
// A title with nothing after it gives a single entry and no lines.
TextShape ShapeOf(const std::vector<uint8_t>& text) {
  TextShape shape;
  if (!text.empty() && IsTitleFlag(text[0])) {
    size_t cr = 0;
    while (cr < text.size() && text[cr] != kCarriageReturn) ++cr;
    shape.has_title = true;
    shape.title_flag = text[0];
    shape.title_end = cr;
    shape.body_start = cr < text.size() ? cr + 1 : text.size();
  }
  shape.line_starts.push_back(shape.body_start);
  for (size_t i = shape.body_start; i < text.size(); ++i) {
    if (text[i] == kCarriageReturn) shape.line_starts.push_back(i + 1);
  }
  // A last line without its CR gets the closing entry here; with a CR the loop has added it
  // already. "pT", CR, "ab" thus gives 3 and 5.
  if (!text.empty() && shape.body_start < text.size() && text.back() != kCarriageReturn) {
    shape.line_starts.push_back(text.size());
  }
  return shape;
}

std::optional<Finding> CapacityFinding(size_t bytes) {
  if (bytes <= kDocCapacity) return std::nullopt;
  // The index kDocCapacity is that of the first byte that no longer fits, and it exists because
  // `bytes` is larger. A document of exactly that size passes.
  return Finding{kDocCapacity, Breach::kUncarriable,
                 "the document needs " + std::to_string(bytes) +
                     " bytes and a reader holds at most " + std::to_string(kDocCapacity) +
                     " (every character, line end, attribute code and hidden digit counts); "
                     "it no longer fits from here on",
                 Finding::Rule::kSize};
}

std::optional<Finding> LineCountFinding(size_t lines, size_t extra_line_start) {
  if (lines <= kMaxBodyLines) return std::nullopt;
  return Finding{extra_line_start, Breach::kFormat,
                 "the document has " + std::to_string(lines) +
                     " lines and a reader holds at most " + std::to_string(kMaxBodyLines) +
                     " (the title line not counted); this is line " +
                     std::to_string(kMaxBodyLines + 1),
                 Finding::Rule::kSize};
}

void CheckText(const std::vector<uint8_t>& text, const FindingSink& out) {
  if (text.empty()) {
    // Returning here matters: text.back() further down needs at least one byte.
    out({0, Breach::kFormat, "the document is empty: a reader needs at least one line"});
    return;
  }
  if (std::optional<Finding> f = CapacityFinding(text.size())) out(std::move(*f));

  const TextShape shape = ShapeOf(text);
  if (shape.has_title) {
    if (shape.title_end == text.size()) {
      out({0, Breach::kFormat, "the title line has no line end (CR)"});
    } else {
      size_t width = 0;
      size_t overflow = shape.title_end;
      // Starts at 1 because byte 0 is the title flag, which is not part of the title shown.
      for (size_t i = 1; i < shape.title_end; ++i) {
        width += TitleByteColumns(text[i]);
        if (width > kTitleColumns && overflow == shape.title_end) overflow = i;
      }
      if (width > kTitleColumns) {
        out({overflow, Breach::kAdvice,
             "the title is " + Plural(width, "column") +
                 " wide; the title row shows only the first " + std::to_string(kTitleColumns)});
      }
    }
  }

  const size_t lines = shape.body_lines();
  if (lines > kMaxBodyLines) {
    // Entries count from 0, so entry kMaxBodyLines is the start of the first line too many. The
    // dereference holds because LineCountFinding tests the same limit as the line above.
    out(std::move(*LineCountFinding(lines, shape.line_starts[kMaxBodyLines])));
  }

  for (size_t k = 0; k < lines; ++k) {
    const size_t start = shape.line_starts[k];
    size_t end = shape.line_starts[k + 1];
    if (end > start && text[end - 1] == kCarriageReturn) --end;
    size_t overflow;
    const size_t width = BodyLineWidth(text, start, end, overflow);
    if (width > kLineColumns) {
      out({overflow, Breach::kFormat,
           "the line is " + Plural(width, "column") + " wide; a line shows at most " +
               std::to_string(kLineColumns) +
               " (a tab takes 8, codes and hidden line numbers none)",
           Finding::Rule::kWidth});
    }
    // Looks at each byte up to the line's CR. The mark of a title guard at index 0 is let through;
    // another hidden mark in the body has to be a full menu entry.
    for (size_t i = start; i < end; ++i) {
      if (text[i] == kHiddenMark && !(i == 0 && HasTitleGuard(text))) {
        CheckMenuEntry(text, start, end, i, lines, out);
      }
    }
  }

  if (text.back() != kCarriageReturn) {
    out({text.size() - 1, Breach::kFormat,
         "the text does not end with a line end (CR); the reader never shows its "
         "last byte"});
  }

  CheckPrinterCommands(text, shape, out);

  // Adding the length on the left keeps a text shorter than the marker from wrapping the unsigned
  // difference. The scan covers the title too, since the marker must not appear anywhere in the
  // bytes.
  for (size_t i = 0; i + kBlockMarkerLength <= text.size(); ++i) {
    if (IsBlockMarkerAt(&text[i])) {
      out({i, Breach::kUncarriable,
           "the emphasis-off code followed by \"ZZZZZ\" is the reader's block marker "
           "and must not appear in the text; put something between them"});
    }
  }
}

}  // namespace selfdoc::pack

/*
 * Turns each document byte into the one to three bytes a printer takes, or into export file bytes,
 * and sends them to the viewer's output stream; page headers go to the same stream.
 */
#include "printing/output_translation.h"

namespace selfdoc {

namespace {

// The bytes that stand for `ch` on the printer.
String PrinterBytes(uint8_t ch) {
  String out;
  switch (ch) {
    case kUnderlineOn:
    case kUnderlineOff:
      out.Append(kEscape);
      out.Append('-');
      out.Append(ch == kUnderlineOn ? 1 : 0);
      break;
    case kEmphasisOn:
      out.Append(kEscape);
      out.Append('E');
      break;
    case kEmphasisOff:
      out.Append(kEscape);
      out.Append('F');
      break;
    case kItalicOn:
      out.Append(kEscape);
      out.Append('4');
      break;
    case kItalicOff:
      out.Append(kEscape);
      out.Append('5');
      break;
    case kCarriageReturn:
      out.Append(kCarriageReturn);
      out.Append(kLineFeed);
      break;
    default:
      out.Append(ch);
      break;
  }
  return out;
}

// The bytes that stand for `ch` in an export file: the codes stay raw.
String FileBytes(uint8_t ch) {
  // A tab becomes the same number of blanks wherever it stands; no tab stop is worked out.
  if (ch == kTab) return FillString(' ', kTabColumns);
  String out;
  out.Append(ch);
  if (ch == kCarriageReturn) out.Append(kLineFeed);
  return out;
}

}  // namespace

void EmitChar(Viewer& v, uint8_t ch) {
  v.Con.StreamWrite(v.OutputStream, v.OutputToFile ? FileBytes(ch) : PrinterBytes(ch));
  v.OutputFailed = v.Con.StreamResult() != 0;
}

// Writes 1 + 5 = 6 lines, the count that kPageTopLines in print_run.cpp uses to fill the last
// page, so the two must change together.
void PrintPageHeader(Viewer& v) {
  String line = Console::NumberToText(static_cast<uint32_t>(v.State.PageNumber), 73);
  line.Append('.');
  v.Con.StreamWriteLine(v.OutputStream, line);
  for (uint8_t i = 0; i < 5; ++i) v.Con.StreamWriteLine(v.OutputStream);
}

}  // namespace selfdoc

/*
 * Turns printed lines of character cells into a PDF built in memory. LineFinished gathers lines,
 * PageFinished lays them out as one page's content stream and starts afresh, and File wraps the
 * stored pages with two embedded fonts, a page tree and a catalogue. Lines not yet closed by
 * PageFinished are left out of the file. Text stays in code page 437 codes throughout: a glyph map
 * per font gives their shapes, and one shared Unicode map gives the text a viewer copies.
 */
#include "pc/pdf/pdf_printout.h"

#include <cstdio>
#include <cstring>

#include "common/cp437.h"
#include "pc/pdf/printer_font.h"

namespace selfdoc {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
constexpr double kMargin = 36.0;  // half an inch on every side, inside what printers reach
// The slant of italic print: about 11 degrees, as a printer's italic characters lean.
constexpr double kItalicSlant = 0.2;
// The largest font size for a line pitch: lines may come closer than the font's height
// (box drawing then joins up), but never so close that letters of two lines collide.
constexpr double kMaxSizePerPitch = 1.05;

// Two letters each, the length that PaperOfLocale compares.
constexpr const char* kLetterTerritories[] = {"US", "CA", "MX", "PH", "BO", "CL", "CO",
                                              "CR", "GT", "NI", "PA", "PR", "SV", "VE"};

// In points, 72 to the inch, the unit of PDF page coordinates.
struct Sheet {
  double Width;
  double Height;
};

Sheet SheetOf(Paper paper) {
  // Letter comes to 612 x 792 points, A4 to about 595.28 x 841.89.
  if (paper == Paper::kLetter) return {8.5 * 72, 11 * 72};
  return {210 * kPointsPerMillimetre, 297 * kPointsPerMillimetre};
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  // Without trailing zeros: shorter, and the same in every locale's PDF.
  std::string result = text;
  while (!result.empty() && result.back() == '0') result.pop_back();
  if (!result.empty() && result.back() == '.') result.pop_back();
  // A tiny negative such as -0.0001 prints as "-0.000" and is trimmed to "-0".
  return result == "-0" ? "0" : result;
}

std::string Hex4(uint32_t value) {
  char text[8];
  // Codes in the content streams are two bytes wide, so each needs all four digits: 41h becomes
  // "0041".
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

// The Unicode of a code page 437 code, as a viewer copies it; NUL prints as a blank.
char32_t UnicodeOf(uint8_t code) {
  return code == 0 ? U' ' : Cp437Glyph(code);
}

// The ToUnicode map of the fonts: character code (CID) = the code page 437 code.
std::string ToUnicodeMap() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A CMap block may hold at most 100 entries, so the 256 codes go out in four blocks of 64. The
  // count in the text must match the loop's step.
  for (int first = 0; first < 256; first += 64) {
    map += "64 beginbfchar\n";
    for (int code = first; code < first + 64; ++code) {
      map += "<" + Hex4(static_cast<uint32_t>(code)) + "> <" +
             Hex4(UnicodeOf(static_cast<uint8_t>(code))) + ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

// The glyph of each character code: two bytes each, big-endian.
std::string GlyphMap(const PrinterFont& font) {
  std::string map;
  for (const uint16_t glyph : font.Glyphs) {
    // Code c is found at bytes 2c and 2c + 1, so the font's glyph table has to be in code order.
    map += static_cast<char>(glyph >> 8);
    map += static_cast<char>(glyph & 0xFF);
  }
  return map;
}

// A PDF file being written: numbered objects, the cross-reference table, the trailer.
class PdfFile {
 public:
  // The comment line of bytes above 127 marks the file as binary for tools that would otherwise
  // treat it as text.
  PdfFile() { text_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"; }
  // Reserves the next object's number, for an object written later.
  int Reserve() {
    // The number is the index plus one, since object 0 is the head of the free list. The offset
    // stays 0 until Object writes the body, so every reserved number must be written before
    // Finish.
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
  }
  void Object(int number, const std::string& body) {
    // Taken before the text is appended: the cross-reference table needs the byte where "N 0 obj"
    // begins.
    offsets_[static_cast<size_t>(number - 1)] = text_.size();
    text_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  int Object(const std::string& body) {
    const int number = Reserve();
    Object(number, body);
    return number;
  }
  int Stream(const std::string& dictionary, const std::string& data) {
    // The length counts the data alone, not the line end added before "endstream".
    return Object("<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
                  data + "\nendstream");
  }
  std::string Finish(int catalog, int info) {
    const size_t xref = text_.size();
    text_ += "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets_) {
      char entry[24];
      // Each entry must be exactly 20 bytes, with the blank before the line end, because readers
      // find an entry by multiplying its number.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
      text_ += entry;
    }
    text_ += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
             Reference(catalog) + " /Info " + Reference(info) + " >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    return text_;
  }
  static std::string Reference(int number) { return std::to_string(number) + " 0 R"; }

 private:
  std::string text_;
  std::vector<size_t> offsets_;
};

// Embeds one font as a composite font whose character codes are code page 437 codes;
// returns the font object's number.
int EmbedFont(PdfFile& pdf, const PrinterFont& font, const std::string& tag, int to_unicode) {
  // PDF states font measures in thousandths of the em: with 2048 units per em, an advance of 1024
  // becomes 500.
  const double scale = 1000.0 / font.UnitsPerEm;
  // Six capitals and a plus sign form the tag of a font subset. The same name has to appear in the
  // descriptor and in both font dictionaries.
  const std::string name = "/" + tag + "+" + font.PostScriptName;
  const int file = pdf.Stream("/Length1 " + std::to_string(font.Size),
                              std::string(reinterpret_cast<const char*>(font.Data), font.Size));
  const int glyphs = pdf.Stream("", GlyphMap(font));
  // Flags 5 is fixed pitch (1) plus symbolic (4).
  const int descriptor = pdf.Object(
      "<< /Type /FontDescriptor /FontName " + name + " /Flags 5 /FontBBox [" +
      Number(font.BoundingBox[0] * scale) + " " + Number(font.BoundingBox[1] * scale) + " " +
      Number(font.BoundingBox[2] * scale) + " " + Number(font.BoundingBox[3] * scale) +
      "] /ItalicAngle 0 /Ascent " + Number(font.Ascent * scale) + " /Descent " +
      Number(font.Descent * scale) + " /CapHeight " + Number(font.CapHeight * scale) + " /StemV " +
      (font.Weight >= 700 ? "140" : "80") + " /FontWeight " + std::to_string(font.Weight) +
      " /FontFile2 " + PdfFile::Reference(file) + " >>");
  // One width serves codes 0 to 255, the same advance from which PageContent computes its columns.
  // The glyph map then leads from code to glyph.
  const int descendant =
      pdf.Object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                 " /FontDescriptor " +
                 PdfFile::Reference(descriptor) + " /W [0 255 " + Number(font.Advance * scale) +
                 "] /CIDToGIDMap " + PdfFile::Reference(glyphs) + " >>");
  // Identity-H passes each two-byte code on unchanged, which makes the character code the index
  // into the glyph map.
  return pdf.Object("<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                    " /Encoding /Identity-H /DescendantFonts [" + PdfFile::Reference(descendant) +
                    "] /ToUnicode " + PdfFile::Reference(to_unicode) + " >>");
}

}  // namespace

Paper PaperOfLocale(const char* locale) {
  if (locale == nullptr) return Paper::kA4;
  // language[_TERRITORY][.codeset][@modifier]
  const char* underscore = std::strchr(locale, '_');
  // Names such as "C" carry no territory and get A4.
  if (underscore == nullptr) return Paper::kA4;
  const char* territory = underscore + 1;
  for (const char* letter : kLetterTerritories) {
    // The territory must end after its two letters: "en_US.UTF-8" matches, "en_USA" does not. The
    // third character is read only once two have matched, so a short name is not overrun.
    if (std::strncmp(territory, letter, 2) == 0 &&
        (territory[2] == '\0' || territory[2] == '.' || territory[2] == '@')) {
      return Paper::kLetter;
    }
  }
  return Paper::kA4;
}

void PdfPrintout::LineFinished(uint8_t line, const PrintedCell* cells, uint8_t count) {
  // Copies the cells, so the caller may reuse its buffer for the next line.
  lines_.push_back({line, std::vector<PrintedCell>(cells, cells + count)});
}

void PdfPrintout::PageFinished(uint8_t length) {
  // The page is laid out now with its own length in lines, which must not be 0 because it divides
  // the height. A page without lines still becomes a blank sheet.
  pages_.push_back(PageContent(length, lines_));
  lines_.clear();
}

std::string PdfPrintout::PageContent(uint8_t length, const std::vector<Line>& lines) const {
  const PrinterFont& regular = kPrinterRegularFont;
  const Sheet sheet = SheetOf(paper_);
  const double em = regular.UnitsPerEm;
  // On Letter with 66 lines this is (792 - 72) / 66, about 10.91 points.
  const double pitch = (sheet.Height - 2 * kMargin) / length;
  // The size at which a full line of columns exactly fills the width between the margins.
  double size = (sheet.Width - 2 * kMargin) / PrintInterpreter::kColumns * em / regular.Advance;
  // At a pitch of 10.91 the limit is about 11.45 points. When it applies, the columns narrow too
  // and a full line ends short of the right margin.
  if (size > pitch * kMaxSizePerPitch) size = pitch * kMaxSizePerPitch;
  const double column = size * regular.Advance / em;
  // The baseline that puts the font's height in the middle of the line's pitch.
  const double baseline_below_top =
      pitch / 2 + (regular.Ascent + regular.Descent) / 2.0 / em * size;
  // Relative to the baseline, as the top edge of the rule.
  const double underline_top = regular.UnderlinePosition / em * size;
  const double underline_height = regular.UnderlineThickness / em * size;

  std::string text = "BT\n";
  // Rectangles are gathered apart because path operators may not stand between BT and ET.
  std::string rules;
  for (const Line& line : lines) {
    if (line.Number >= length) continue;  // a page made shorter under lines already printed
    const double y = sheet.Height - kMargin - line.Number * pitch - baseline_below_top;
    const size_t count = line.Cells.size();
    for (size_t start = 0; start < count;) {
      // A run of one font and slant; unprinted columns are blanks in plain print.
      const uint8_t look = line.Cells[start].Code == 0 ? 0 : line.Cells[start].Look;
      // Underline is masked out, so a change of it alone does not split a run.
      const uint8_t face = look & (kPrintBold | kPrintItalic);
      size_t end = start + 1;
      while (end < count) {
        const PrintedCell& cell = line.Cells[end];
        if (((cell.Code == 0 ? 0 : cell.Look) & (kPrintBold | kPrintItalic)) != face) break;
        ++end;
      }
      const double x = kMargin + static_cast<double>(start) * column;
      // Tm replaces the whole text matrix, so each run is placed on its own and no rounding
      // carries over. The third number is the slant: at 0.2, a point 10 units up moves 2 to the
      // right.
      text += std::string((face & kPrintBold) != 0 ? "/B " : "/R ") + Number(size) + " Tf 1 0 " +
              ((face & kPrintItalic) != 0 ? Number(kItalicSlant) : "0") + " 1 " + Number(x) + " " +
              Number(y) + " Tm <";
      for (size_t i = start; i < end; ++i) {
        // An unprinted column still takes a blank, which keeps the characters after it in their
        // columns.
        const uint8_t code = line.Cells[i].Code == 0 ? ' ' : line.Cells[i].Code;
        text += Hex4(code);
      }
      text += "> Tj\n";
      start = end;
    }
    // Underline under the characters printed with it, blanks included.
    for (size_t start = 0; start < count;) {
      auto underlined = [&](size_t i) {
        // Code 0 is a column where nothing was printed; a printed blank has code 32 and does get
        // its line.
        return line.Cells[i].Code != 0 && (line.Cells[i].Look & kPrintUnderline) != 0;
      };
      if (!underlined(start)) {
        ++start;
        continue;
      }
      size_t end = start + 1;
      while (end < count && underlined(end)) ++end;
      // A rectangle starts at its lower left corner, hence the height is subtracted. Neighbouring
      // cells share one: columns 5 to 8 give a single rule four columns wide.
      rules += Number(kMargin + static_cast<double>(start) * column) + " " +
               Number(y + underline_top - underline_height) + " " +
               Number(static_cast<double>(end - start) * column) + " " + Number(underline_height) +
               " re\n";
      start = end;
    }
  }
  text += "ET\n";
  // One fill paints all the rectangles, and is left out when there is no path to fill.
  if (!rules.empty()) text += rules + "f\n";
  return text;
}

std::string PdfPrintout::File() const {
  PdfFile pdf;
  // Both numbers are reserved first because each page names the tree as its parent before the list
  // of pages is complete.
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  const int to_unicode = pdf.Stream("", ToUnicodeMap());
  // The tags differ so that a viewer keeps the two subsets apart.
  const int regular = EmbedFont(pdf, kPrinterRegularFont, "SDOCAA", to_unicode);
  const int bold = EmbedFont(pdf, kPrinterBoldFont, "SDOCAB", to_unicode);
  // The names R and B are the ones PageContent selects with Tf.
  const std::string resources = "<< /Font << /R " + PdfFile::Reference(regular) + " /B " +
                                PdfFile::Reference(bold) + " >> >>";
  const Sheet sheet = SheetOf(paper_);
  std::string kids;
  for (const std::string& content : pages_) {
    const int stream = pdf.Stream("", content);
    const int page =
        pdf.Object("<< /Type /Page /Parent " + PdfFile::Reference(tree) + " /Resources " +
                   resources + " /Contents " + PdfFile::Reference(stream) + " >>");
    kids += (kids.empty() ? "" : " ") + PdfFile::Reference(page);
  }
  // Written once every page has its number. The pages inherit the MediaBox from here, and it must
  // be the sheet size they were laid out for.
  pdf.Object(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
                       " /MediaBox [0 0 " + Number(sheet.Width) + " " + Number(sheet.Height) +
                       "] >>");
  pdf.Object(catalog, "<< /Type /Catalog /Pages " + PdfFile::Reference(tree) + " >>");
  const int info = pdf.Object("<< /Producer (selfdoc) /Creator (selfdoc) >>");
  return pdf.Finish(catalog, info);
}

}  // namespace selfdoc

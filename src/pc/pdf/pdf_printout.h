// The PDF printer: the pages of a print run, as the interpreter of the run lays them out,
// made into a PDF file. Each page of the run is a sheet of A4 or Letter with its lines
// spread over the sheet's height and 80 columns across, in a monospaced font that has
// every glyph of code page 437, embedded; emphasised print in its bold face, italic
// slanted as a printer slants it, underline as a rule under the characters. The text
// carries its Unicode, so that a viewer can search and copy it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/printout/print_interpreter.h"

namespace selfdoc {

enum class Paper { kA4, kLetter };

// The paper of a POSIX locale setting (the value of LC_ALL, LC_PAPER or LANG, the first
// set): Letter where the locale's territory uses it (the United States, Canada, Mexico
// and the others of the Americas that do, the Philippines), A4 elsewhere and without one.
Paper PaperOfLocale(const char* locale);

class PdfPrintout final : public PrintedPageSink {
 public:
  explicit PdfPrintout(Paper paper) : paper_(paper) {}

  void LineFinished(uint8_t line, const PrintedCell* cells, uint8_t count) override;
  void PageFinished(uint8_t length) override;

  size_t PageCount() const { return pages_.size(); }
  // The PDF file of the pages finished so far.
  std::string File() const;

 private:
  struct Line {
    uint8_t Number;
    std::vector<PrintedCell> Cells;
  };
  std::string PageContent(uint8_t length, const std::vector<Line>& lines) const;

  Paper paper_;
  std::vector<Line> lines_;         // of the page being printed
  std::vector<std::string> pages_;  // the content streams of the pages finished
};

}  // namespace selfdoc

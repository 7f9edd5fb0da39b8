// The printer at the end of LPT1: reads what a print run sends (the text in code page 437
// and the printer commands of the ESC/P set that the run uses) and lays it out on pages
// as a printer of 80 columns would, for the hosts that print on something else than such
// a printer: a PDF file, a print queue, the browser's print dialog.
//
// It knows the page length (ESC C n), underline (ESC - n), emphasised (ESC E, ESC F),
// italic (ESC 4, ESC 5), carriage return, line feed, form feed and tab (stops every eight
// columns). Any other ESC command is left out with the byte after it, as a printer leaves
// out a command it does not know. Other control codes and the house (127) are printed as
// the PC's screen shows them (smileys, card suits, arrows), so that paper shows what the
// screen shows; NUL prints nothing. A line longer than 80 columns goes on in the next
// line, and a line feed past the page length goes on to the next page. A form feed
// ejects its page, printed or not; a page that line feeds alone passed over (the fill
// at the end of a run with short pages) takes no sheet.
//
// Freestanding: no heap, no runtime. Lines go to the sink as they are finished, pages as
// they end, so that it holds one line at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selfdoc {

// The look of a printed character: any of these bits.
inline constexpr uint8_t kPrintBold = 1;       // emphasised
inline constexpr uint8_t kPrintUnderline = 2;  // underlined
inline constexpr uint8_t kPrintItalic = 4;     // italic

struct PrintedCell {
  uint8_t Code = 0;  // the character printed there, 0 for nothing
  uint8_t Look = 0;
};

class PrintedPageSink {
 public:
  // A line of the current page was finished: `line` counts from 0 at the top of the
  // page; `cells` are its columns from the first, up to the last one printed (count ≥ 1).
  // Lines with nothing printed are not told.
  virtual void LineFinished(uint8_t line, const PrintedCell* cells, uint8_t count) = 0;
  // The current page ended; its length in lines. The lines told since the last page
  // were its lines.
  virtual void PageFinished(uint8_t length) = 0;

 protected:
  ~PrintedPageSink() = default;
};

class PrintInterpreter {
 public:
  static constexpr uint8_t kColumns = 80;
  static constexpr uint8_t kDefaultPageLength = 66;  // 11 inches at six lines an inch
  static constexpr uint8_t kTabStop = 8;

  explicit PrintInterpreter(PrintedPageSink& sink) : sink_(sink) {}

  // Starts a new run: the default page length, plain print, the top of a new page.
  void Reset();
  // Reads the next bytes of the run; a command may be split over two calls.
  void Feed(const uint8_t* bytes, size_t count);
  // The run is over: the current line is finished, and the current page too when
  // anything was printed on it.
  void Finish();

 private:
  void Take(uint8_t byte);
  void Print(uint8_t code);
  void FeedLine();
  void FinishLine();
  void EndPage();

  PrintedPageSink& sink_;
  PrintedCell cells_[kColumns] = {};
  uint8_t printed_ = 0;  // columns of the current line up to the last one printed
  uint8_t column_ = 0;
  uint8_t line_ = 0;
  uint8_t page_length_ = kDefaultPageLength;
  uint8_t look_ = 0;
  bool page_printed_ = false;  // something was printed on the current page
  // A command being read: ESC seen, then the command byte waiting for its parameter.
  bool escape_ = false;
  uint8_t command_ = 0;
  bool skip_next_ = false;  // ESC C 0 n: the page length in inches, not taken
};

}  // namespace selfdoc

#include "printing/print_run.h"

#include "display/status_row.h"
#include "printing/output_translation.h"
#include "prompts/edit_field.h"
#include "prompts/keyboard.h"
#include "prompts/yes_no.h"
#include "viewer/key_codes.h"

namespace selfdoc {

namespace {

constexpr uint8_t kPrinterStatusMask = 0xB8;   // not busy, out of paper, selected, I/O error
constexpr uint8_t kPrinterReadyStatus = 0x90;  // not busy and selected, nothing wrong
constexpr uint8_t kDefaultPageLength = 66;
constexpr uint8_t kHeaderLines = 12;  // lines of a page that hold no text
constexpr uint8_t kPageTopLines = 6;  // the page-number line and five empty lines
constexpr uint8_t kAnswerLength = 28;
constexpr uint8_t kPageLengthColumn = 24;
constexpr uint8_t kPageLengthWidth = 5;
constexpr uint8_t kFileNameColumn = 15;
constexpr uint8_t kFileNameWidth = 28;
constexpr char kPrintingBanner[] = "  PRINTING (press Esc to cancel)  ";
constexpr uint8_t kPrintingBannerLength = sizeof kPrintingBanner - 1;

void ShowPrompt(Viewer& v, const String& text) {
  FastWrite(v.Kit, 1, kStatusRow, kPromptAttr, text);
}

void Bell(Viewer& v) {
  v.Con.ConsoleWriteChar(kBell);
}

// Asks where the output goes. Returns false on Esc. Only a typed character chooses: the
// code of a key without one (Down gives 80, "P") is dropped with it.
bool AskDestination(Viewer& v) {
  ShowPrompt(v, "Send to \"P\"rinter or \"F\"ile ");
  uint8_t b = 0;
  do {
    b = Console::UpperChar(ReadKeyCode(v));
  } while (v.ExtendedKey || (b != 'P' && b != 'F' && b != kEscKey));
  if (b == kEscKey) return false;
  v.OutputToFile = b == 'F';
  ShowKeyHelp(v);
  return true;
}

// Asks for the page length until a number from 13 to 199 is given. Returns false on Esc.
bool AskPageLength(Viewer& v) {
  ShowPrompt(v, "Printing page length:  ");
  String proposed = Console::NumberToText(static_cast<int32_t>(v.State.PageLength));
  for (;;) {
    String answer =
        EditField(v, kPageLengthColumn, kStatusRow, proposed, kPageLengthWidth, v.EditAccepted);
    answer.CutTo(kAnswerLength);
    if (v.EditAccepted == 0) return false;
    int32_t number = 0;
    if (Console::TextToNumber(answer, number) != 0) {
      v.State.PageLength = kDefaultPageLength;
      proposed = Console::NumberToText(static_cast<int32_t>(kDefaultPageLength));
    } else if (number >= 13 && number <= 199) {
      v.State.PageLength = static_cast<uint8_t>(number);
      return true;
    } else {
      proposed = Console::NumberToText(number);
    }
  }
}

// The printer's set-up questions, the banner, and the opening of LPT1 with the page length
// command. Returns false when the run ends here.
bool StartPrinter(Viewer& v, bool& pause_each_page) {
  if (!AskPageLength(v)) return false;
  ShowKeyHelp(v);
  // A printer that shows every page before printing any needs no pause between them.
  pause_each_page = AskYesNo(v, "Pause after each page") && !v.Con.PrinterPreviewsPages();
  ShowPrintingBanner(v);
  v.Con.StreamBind(v.OutputStream, "LPT1");
  v.Con.StreamCreate(v.OutputStream);
  (void)v.Con.StreamResult();  // a printer that fails to open fails its writes
  String setup;
  setup.Append(kEscape);
  setup.Append('C');
  setup.Append(v.State.PageLength);
  v.Con.StreamWrite(v.OutputStream, setup);
  return true;
}

// The export file's name, the Overwrite question and the creation of the file. Returns
// false when the run ends here.
bool StartFile(Viewer& v) {
  ShowPrompt(v, "Send to file: ");
  String name =
      EditField(v, kFileNameColumn, kStatusRow, "OUTFILE", kFileNameWidth, v.EditAccepted);
  name.CutTo(kAnswerLength);
  if (v.EditAccepted == 0) return false;
  ShowKeyHelp(v);
  v.Con.StreamBind(v.OutputStream, name);
  // Any existing file is worth the question, whether it can be read or not; the empty
  // name (standard output) always exists.
  if (v.Con.StreamFileExists(v.OutputStream.Name) &&
      !AskYesNo(v, "File already exists.  Overwrite")) {
    return false;
  }
  v.Con.StreamCreate(v.OutputStream);
  if (v.Con.StreamResult() != 0) {
    ShowError(v, "File not found");
    return false;
  }
  ShowPrompt(v, "  SENDING TO FILE ");
  return true;
}

// The message of a failed write or close: the export file keeps what was written before
// it; on the printer nothing says how much came out. Each, with the blank that ShowError
// adds, covers the whole banner it replaces, so no tail of the banner stays beside it.
void ReportFailure(Viewer& v) {
  Bell(v);
  if (v.OutputToFile) {
    ShowError(v, "Out of disk space");  // as long as "  SENDING TO FILE "
    return;
  }
  String message("Printer error");
  // ShowError adds the last blank.
  message.Append(FillString(' ', kPrintingBannerLength - 1 - message.Length));
  ShowError(v, message);
}

// Whether the user has pressed Esc, or Ctrl-Break, which cancels the run as Esc does
// before it ends the reader (at the next console write, back in the key loop), so that
// nothing is left half-sent or waited for. A write that waited for a slow printer or
// reader fails when either is pressed meanwhile, and leaves the key to be read here: then
// the failure is the cancel, not a fault.
bool EscWaiting(Viewer& v) {
  return v.Con.ConsoleKeyReady() && (v.Con.ConsoleReadKey() == kEscKey || v.Con.BreakPending());
}

// Ends a run that was cancelled while sending: the stream closed (a printer drops what it
// has not printed yet), the key help back.
void Cancel(Viewer& v) {
  v.Con.StreamCancel(v.OutputStream);
  ShowKeyHelp(v);
}

// Ends a run whose write failed: the stream closed, and the failure told unless it was
// the user's Esc.
void FailWrite(Viewer& v) {
  if (EscWaiting(v)) {
    Cancel(v);
    return;
  }
  v.Con.StreamClose(v.OutputStream);
  ReportFailure(v);
}

// Closes the stream of a run that ends without a cancel. The last buffered bytes of a
// file go out on closing, and a printer command tells on ending whether it took the run:
// a failure there is reported like a failed write, unless the user pressed Esc while
// the command was awaited.
void Finish(Viewer& v) {
  v.Con.StreamClose(v.OutputStream);
  if (v.Con.StreamResult() == 0) return;
  if (EscWaiting(v)) {
    ShowKeyHelp(v);
  } else {
    ReportFailure(v);
  }
}

// The page break before the next byte: form feed, page count, the optional pause and the
// next header on the printer; only the count in a file. Returns false when the user
// stops at the pause.
bool BreakPage(Viewer& v, bool pause_each_page) {
  ViewerState& s = v.State;
  if (!v.OutputToFile) v.Con.StreamWrite(v.OutputStream, kFormFeed);
  ++s.PageNumber;
  if (pause_each_page) {
    if (!AskYesNo(v, "Continue with next page")) {
      // The pages sent so far are the user's: the run ends as at the end of the text.
      Finish(v);
      return false;
    }
    ShowPrintingBanner(v);
  }
  if (!v.OutputToFile) PrintPageHeader(v);
  s.PageLinesDone = 0;
  return true;
}

// An EmitChar whose failure ends the run, on the printer as in a file: a printer that
// takes nothing must not look like a finished print. Returns false when the run ends here.
bool Emit(Viewer& v, uint8_t ch) {
  EmitChar(v, ch);
  if (v.OutputFailed) {
    FailWrite(v);
    return false;
  }
  return true;
}

// Sends the body from BodyStart to TextEnd. Returns false when the run ended early
// (cancelled, stopped at a pause, or a failed write); the stream is then closed.
bool SendBody(Viewer& v, bool pause_each_page) {
  ViewerState& s = v.State;
  const uint16_t text_lines = static_cast<uint16_t>(s.PageLength - kHeaderLines);
  uint16_t p = s.BodyStart;
  while (p <= s.TextEnd) {
    if (EscWaiting(v)) {
      Cancel(v);
      return false;
    }
    if (s.PageLinesDone == text_lines && !s.MidLine && !BreakPage(v, pause_each_page)) {
      return false;
    }
    // A hidden number: the mark and its digits are left out, the attribute codes right
    // after the mark are sent. Nothing past TextEnd is read.
    if (DocByte(v, p) == kHiddenMark) {
      ++p;
      while (p <= s.TextEnd && IsControlCode(DocByte(v, p))) {
        if (!Emit(v, DocByte(v, p))) return false;
        ++p;
      }
      p = HiddenDigitsEnd(DocBytes{v}, p, s.TextEnd);
      if (p > s.TextEnd) break;
    }
    const uint8_t ch = DocByte(v, p);
    if (!Emit(v, ch)) return false;
    s.MidLine = true;
    if (ch == kCarriageReturn) {
      ++s.PageLinesDone;
      s.MidLine = false;
    }
    ++p;
  }
  return true;
}

}  // namespace

bool PrinterReady(Viewer& v) {
  Registers regs;
  regs.SetAH(0x02);
  regs.DX = 0;
  v.Con.CallInterrupt(kPrinterInt, regs);
  return (regs.AH() & kPrinterStatusMask) == kPrinterReadyStatus;
}

void ShowPrintingBanner(Viewer& v) {
  ShowPrompt(v, kPrintingBanner);
}

void PrintDocument(Viewer& v) {
  ViewerState& s = v.State;
  bool pause_each_page = false;
  // An error that nobody read in an earlier run (the closing of a failed export, a form
  // feed before a pause that was answered N) must not count against this one.
  (void)v.Con.StreamResult();

  if (v.FileAllowed) {
    if (!AskDestination(v)) return;
  } else {
    v.OutputToFile = false;
  }
  if (!v.OutputToFile && !PrinterReady(v)) {
    Bell(v);
    ShowError(v, "   PRINTER NOT READY   ");
    return;
  }
  if (v.OutputToFile ? !StartFile(v) : !StartPrinter(v, pause_each_page)) return;

  s.PageLinesDone = 0;
  s.MidLine = false;
  s.PageNumber = 1;
  if (!v.OutputToFile) PrintPageHeader(v);
  if (!SendBody(v, pause_each_page)) return;

  if (!v.OutputToFile) {
    // The last page is filled to its end: the text lines a page of PageLength holds after
    // its header, and the 12 lines that hold none but the header's 6.
    const uint16_t page_end = static_cast<uint16_t>(s.PageLength - kPageTopLines);
    for (uint16_t line = static_cast<uint16_t>(s.PageLinesDone + 1); line <= page_end; ++line) {
      v.Con.StreamWriteLine(v.OutputStream);
    }
  }
  Finish(v);
}

}  // namespace selfdoc

#include "pc/printout/print_interpreter.h"

namespace selfdoc {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kTab = 0x09;

constexpr uint8_t kPageLengthCommand = 'C';
constexpr uint8_t kUnderlineCommand = '-';

}  // namespace

void PrintInterpreter::Reset() {
  for (PrintedCell& cell : cells_) cell = PrintedCell{};
  printed_ = 0;
  column_ = 0;
  line_ = 0;
  page_length_ = kDefaultPageLength;
  look_ = 0;
  page_printed_ = false;
  escape_ = false;
  command_ = 0;
  skip_next_ = false;
}

void PrintInterpreter::Feed(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) Take(bytes[i]);
}

void PrintInterpreter::Finish() {
  FinishLine();
  if (page_printed_) EndPage();
  escape_ = false;
  command_ = 0;
  skip_next_ = false;
}

void PrintInterpreter::Take(uint8_t byte) {
  if (skip_next_) {
    skip_next_ = false;
    return;
  }
  if (command_ != 0) {
    const uint8_t command = command_;
    command_ = 0;
    if (command == kPageLengthCommand) {
      // 0 gives the length in inches in the next byte; a printer of sheets keeps lines.
      if (byte == 0) {
        skip_next_ = true;
      } else {
        // For the page it is on, too.
        page_length_ = byte;
      }
    } else if (byte == 0 || byte == '0') {
      look_ &= static_cast<uint8_t>(~kPrintUnderline);
    } else if (byte == 1 || byte == '1') {
      look_ |= kPrintUnderline;
    }
    return;
  }
  if (escape_) {
    escape_ = false;
    switch (byte) {
      case kPageLengthCommand:
      case kUnderlineCommand:
        command_ = byte;
        break;
      case 'E':
        look_ |= kPrintBold;
        break;
      case 'F':
        look_ &= static_cast<uint8_t>(~kPrintBold);
        break;
      case '4':
        look_ |= kPrintItalic;
        break;
      case '5':
        look_ &= static_cast<uint8_t>(~kPrintItalic);
        break;
      default:  // a command this printer does not know: left out with this byte
        break;
    }
    return;
  }
  switch (byte) {
    case kEsc:
      escape_ = true;
      break;
    case kCarriageReturn:
      column_ = 0;
      break;
    case kLineFeed:
      FeedLine();
      break;
    case kFormFeed:
      // The next page, at its left margin.
      FinishLine();
      EndPage();
      column_ = 0;
      break;
    case kTab:
      column_ = static_cast<uint8_t>((column_ / kTabStop + 1) * kTabStop);
      if (column_ > kColumns) column_ = kColumns;
      break;
    case 0:
      break;
    default:
      Print(byte);
      break;
  }
}

void PrintInterpreter::Print(uint8_t code) {
  if (column_ >= kColumns) {
    // Past the right margin the line goes on below.
    FeedLine();
    column_ = 0;
  }
  PrintedCell& cell = cells_[column_];
  // Over a character already printed there (after a lone carriage return), the first stays.
  if (cell.Code == 0) {
    cell.Code = code;
    cell.Look = look_;
    if (column_ + 1 > printed_) printed_ = static_cast<uint8_t>(column_ + 1);
  }
  ++column_;
  page_printed_ = true;
}

void PrintInterpreter::FeedLine() {
  FinishLine();
  ++line_;
  if (line_ < page_length_) return;
  // The paper moves on to the next page; one on which nothing was printed (line feeds
  // past the last page, such as the fill at the end of a run) takes no sheet.
  if (page_printed_) {
    EndPage();
  } else {
    line_ = 0;
  }
}

void PrintInterpreter::FinishLine() {
  if (printed_ == 0) return;
  sink_.LineFinished(line_, cells_, printed_);
  for (uint8_t i = 0; i < printed_; ++i) cells_[i] = PrintedCell{};
  printed_ = 0;
}

void PrintInterpreter::EndPage() {
  sink_.PageFinished(page_length_);
  line_ = 0;
  page_printed_ = false;
}

}  // namespace selfdoc

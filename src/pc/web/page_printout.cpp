// The page's printer: the interpreter of the print run in the page's module. The page
// hands a finished run's bytes to these exports, and the pages come back through the
// imports below, one line at a time, for the browser's print dialog.
#include "pc/printout/print_interpreter.h"
#include "pc/web/web_host.h"

#define SELFDOC_PRINTOUT_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" {
// A line of the page being laid out: its number from 0 at the top, and its cells, two
// bytes each (the code page 437 code, 0 for nothing printed; the look: bit 0 emphasised,
// bit 1 underlined, bit 2 italic).
SELFDOC_PAGE_IMPORT(selfdoc_printout_line)
void selfdoc_printout_line(uint32_t line, const selfdoc::PrintedCell* cells, uint32_t count);
// The page ended, `length` lines long.
SELFDOC_PAGE_IMPORT(selfdoc_printout_page) void selfdoc_printout_page(uint32_t length);
}

namespace {

class PageSink final : public selfdoc::PrintedPageSink {
 public:
  void LineFinished(uint8_t line, const selfdoc::PrintedCell* cells, uint8_t count) override {
    selfdoc_printout_line(line, cells, count);
  }
  void PageFinished(uint8_t length) override { selfdoc_printout_page(length); }
};

static_assert(sizeof(selfdoc::PrintedCell) == 2, "the page reads two bytes a cell");

// Where the page puts the run's bytes, a part at a time.
uint8_t room[4096];

selfdoc::PrintInterpreter& Printer() {
  static PageSink sink;
  static selfdoc::PrintInterpreter printer(sink);
  return printer;
}

}  // namespace

SELFDOC_PRINTOUT_EXPORT(selfdoc_printout_room) uint8_t* PrintoutRoom() {
  return room;
}

SELFDOC_PRINTOUT_EXPORT(selfdoc_printout_room_size) uint32_t PrintoutRoomSize() {
  return sizeof room;
}

// A new run: the printer as it is switched on.
SELFDOC_PRINTOUT_EXPORT(selfdoc_printout_start) void PrintoutStart() {
  Printer().Reset();
}

// The next `count` bytes of the run, which the page has put in the room.
SELFDOC_PRINTOUT_EXPORT(selfdoc_printout_feed) void PrintoutFeed(uint32_t count) {
  Printer().Feed(room, count > sizeof room ? sizeof room : count);
}

// The end of the run: its last line and page.
SELFDOC_PRINTOUT_EXPORT(selfdoc_printout_finish) void PrintoutFinish() {
  Printer().Finish();
}

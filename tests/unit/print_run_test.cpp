#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "programs/test/harness.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;

// ---- Expected printer bytes ------------------------------------------------------------

std::string LineEnds(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

std::string PageLengthCommand(int page_length) {
  return std::string(
             "\x1B"
             "C") +
         static_cast<char>(page_length);
}

std::string Header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + LineEnds(6);
}

// "Line from" .. "Line to" as the printer or a file gets them.
std::string PrintedLines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "Line " + std::to_string(i) + "\r\n";
  return s;
}

// ---- Running the reader ----------------------------------------------------------------

// A document the printer may print, or (flag "f") that may go to a file or the printer.
std::string Printable(const std::string& body) {
  return "pManual\r" + body;
}
std::string Exportable(const std::string& body) {
  return "fManual\r" + body;
}

// P on a printable document: the page length typed over the proposed one (empty: Enter
// takes the proposed one), then the answer to "Pause after each page".
void PrintKeys(TestPc& pc, const std::string& length = "", char pause = 'n') {
  pc.Type("p");
  pc.Type(length);
  pc.PressChar(kEnter);
  pc.PressChar(static_cast<uint8_t>(pause));
}

// P, F and a file name on an exportable document; `overwrite` answers the question if
// one is expected.
void ExportKeys(TestPc& pc, const std::string& name, const std::string& overwrite = "") {
  pc.Type("pf");
  pc.Type(name);
  pc.PressChar(kEnter);
  pc.Type(overwrite);
}

std::string Row25(const TestPc::Wait& wait) {
  return TestPc::RowText(wait.cells, 25);
}
uint8_t Attr25(const std::vector<uint16_t>& cells, int column) {
  return static_cast<uint8_t>(cells[24 * 80 + column - 1] >> 8);
}

// The script ran out while the run still had its stream open: the PC would close it
// through a printer that no longer exists when the run is destroyed.
void DetachPrinter(ReaderRun& run) {
  run.pc.SetPrinter(nullptr);
}

// A printer that also notes what row 25 showed at each write.
class WatchingPrinter : public MemoryPrinter {
 public:
  TestPc* pc = nullptr;
  std::vector<std::vector<uint16_t>> screens;
  uint16_t Write(const uint8_t* data, size_t count) override {
    screens.push_back(pc->Cells());
    return MemoryPrinter::Write(data, count);
  }
};

// Row 25 of the reader at rest on the first page of `text`: key help and status.
std::string RestRow(const std::string& text) {
  ReaderRun run(text);
  run.Run();
  return run.Row(25);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- The printer stream ----------------------------------------------------------------

TEST(PrintRun, SendsTheBodyAsAnExactPrinterCommandStream) {
  const std::string body =
      "A\x03u\x04\tB\r"  // underline, a tab
      "\x06"
      "3\x0F\x05"
      "12.\x10i\x11\r"  // a menu entry: codes after the mark still go
      "C\r";
  ReaderRun run(Printable(body));
  PrintKeys(run.pc, "14");
  EXPECT_FALSE(run.Run());
  const std::string expected = PageLengthCommand(14) + Header(1) +
                               std::string("A\x1B-\x01u\x1B-\x00\tB\r\n", 12) +
                               "\x1B"
                               "E3\x1B"
                               "F.\x1B"
                               "4i\x1B"
                               "5\r\n" +
                               "\f" + Header(2) + "C\r\n" + LineEnds(7);
  EXPECT_EQ(run.printer.bytes, expected);
  EXPECT_EQ(run.printer.opens, 1);
  EXPECT_EQ(run.printer.closes, 1);
  EXPECT_EQ(run.pc.Bells(), 0);
  EXPECT_TRUE(run.pc.Waits().empty());
}

TEST(PrintRun, BreaksPagesAfterPageLengthLessTwelveLinesAndFillsTheLastPageToItsEnd) {
  struct Case {
    const char* length;  // typed answer; empty keeps 66
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      // 54 text lines fill a page of 66: no form feed after them, six line ends to 60.
      {"", NumberedLines(54),
       PageLengthCommand(66) + Header(1) + PrintedLines(1, 54) + LineEnds(6)},
      {"", NumberedLines(55),
       PageLengthCommand(66) + Header(1) + PrintedLines(1, 54) + "\f" + Header(2) +
           PrintedLines(55, 55) + LineEnds(59)},
      // An exact multiple of the page: the fill follows the last line at once. The fill
      // ends the page of any length: PageLength - 6 lines after the header.
      {"14", NumberedLines(4),
       PageLengthCommand(14) + Header(1) + PrintedLines(1, 2) + "\f" + Header(2) +
           PrintedLines(3, 4) + LineEnds(6)},
      {"13", NumberedLines(3),
       PageLengthCommand(13) + Header(1) + PrintedLines(1, 1) + "\f" + Header(2) +
           PrintedLines(2, 2) + "\f" + Header(3) + PrintedLines(3, 3) + LineEnds(6)},
      {"199", NumberedLines(3),
       PageLengthCommand(199) + Header(1) + PrintedLines(1, 3) + LineEnds(190)},
      // The first line end of the fill ends a last line that has none.
      {"", "A\rB", PageLengthCommand(66) + Header(1) + "A\r\nB" + LineEnds(59)},
      {"80", NumberedLines(60) + "X",
       PageLengthCommand(80) + Header(1) + PrintedLines(1, 60) + "X" + LineEnds(14)},
      // A title alone: a header and 60 line ends.
      {"", "", PageLengthCommand(66) + Header(1) + LineEnds(60)},
  };
  for (const auto& c : cases) {
    ReaderRun run(Printable(c.body));
    PrintKeys(run.pc, c.length);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.printer.bytes, c.expected) << "length '" << c.length << "', body " << c.body;
  }
}

TEST(PrintRun, NeverReadsOrSendsPastTheEndOfTheText) {
  struct Case {
    std::string body;  // ends with a hidden mark and part of what follows it
    std::string printed;
    std::string exported;
  };
  const Case cases[] = {
      {"A\x0F", "A", "A"},
      {"A\x0F"
       "12",
       "A", "A"},
      {"A\x0F\x03", "A\x1B-\x01", "A\x03"},
      {"A\x0F\x06"
       "1",
       "A\x1B"
       "E",
       "A\x06"},
  };
  for (const auto& c : cases) {
    for (const bool to_file : {false, true}) {
      const std::string text = (to_file ? Exportable(c.body) : Printable(c.body));
      auto block = MakeBlock(text);
      block->DocText[text.size()] = 'Z';  // just past the text: must never be read
      ReaderRun run(std::move(block));
      if (to_file) {
        run.pc.Type("pf");
        run.pc.Type("x");
        run.pc.PressChar(kBackspace);  // the empty name: standard output
        run.pc.PressChar(kEnter);
        run.pc.Type("y");
      } else {
        PrintKeys(run.pc);
      }
      EXPECT_FALSE(run.Run());
      if (to_file) {
        EXPECT_EQ(run.pc.StandardOutput(), c.exported);
      } else {
        EXPECT_EQ(run.printer.bytes, PageLengthCommand(66) + Header(1) + c.printed + LineEnds(60));
      }
    }
  }
}

TEST(PrintRun, RingsAndSaysPrinterErrorWhenThePrinterFails) {
  struct Case {
    const char* name;
    uint16_t open_error, write_error, close_error;
    const char* body;
  };
  const Case cases[] = {
      {"every write fails", 0, kErrorDeviceFault, 0, "A\rB\r"},
      {"the opening fails", kErrorAccessDenied, 0, 0, "A\rB\r"},
      {"the opening fails, and there is no body", kErrorAccessDenied, 0, 0, ""},
      {"the closing fails (a command that ended with a failure)", 0, 0, kErrorDeviceFault,
       "A\rB\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run(Exportable(c.body));
    run.printer.open_error = c.open_error;
    run.printer.write_error = c.write_error;
    run.printer.close_error = c.close_error;
    run.pc.Type("pp");
    run.pc.PressChar(kEnter);
    run.pc.Type("n");
    // The export afterwards is not troubled by the printer's errors.
    char dir[] = "/tmp/sdXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/out";
    ExportKeys(run.pc, path);
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.pc.Waits().size(), 1u);
    const auto& wait = run.pc.Waits()[0];
    EXPECT_EQ(wait.bells, 1) << "the bell comes first";
    EXPECT_EQ(Row25(wait).substr(0, 14), "Printer error ");
    EXPECT_EQ(Attr25(wait.cells, 1), 0xF0);
    EXPECT_EQ(Attr25(wait.cells, 13), 0xF0);
    // The message covers the whole banner it replaces: nothing of it stays beside it.
    EXPECT_EQ(Row25(wait).substr(0, 34), "Printer error" + std::string(21, ' '));
    EXPECT_EQ(Attr25(wait.cells, 34), 0xF0);
    EXPECT_EQ(run.pc.Bells(), 1);
    EXPECT_EQ(run.printer.opens, 1);
    EXPECT_EQ(run.printer.closes, c.open_error == 0 ? 1 : 0);
    EXPECT_EQ(ReadFile(path), c.body == std::string("") ? "" : "A\r\nB\r\n");
    fs::remove_all(dir);
  }
}

TEST(PrintRun, CtrlBreakWhileSendingCancelsTheRunThenEndsWith255) {
  // The printer (a command, say) is cancelled as Esc would, not left to the exit.
  ReaderRun run(Printable(NumberedLines(200)));
  PrintKeys(run.pc);
  run.pc.PressBreakAfterPolls(100);
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.ExitCode(), 255);
  EXPECT_EQ(run.printer.opens, 1);
  EXPECT_EQ(run.printer.cancels, 1);
  EXPECT_EQ(run.pc.Waits().size(), 0u) << "a message was shown";
}

// ---- Questions and answers -------------------------------------------------------------

TEST(PrintRun, TakesPageLengthsFrom13To199AndAsksAgainOtherwise) {
  struct Case {
    std::vector<uint8_t> keys;  // typed into the field that proposes 66
    bool taken;
    int page_length;    // when taken
    const char* field;  // the field when asked again
  };
  auto typed = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  const Case cases[] = {
      {typed("12"), false, 0, "12   "},  {typed("200"), false, 0, "200  "},
      {typed("300"), false, 0, "300  "}, {typed("-5"), false, 0, "-5   "},
      {typed("abc"), false, 0, "66   "}, {{kBackspace, kBackspace}, false, 0, "66   "},  // empty
      {typed("66 "), false, 0, "66   "}, {typed("13"), true, 13, ""},
      {typed("199"), true, 199, ""},     {typed(" 70"), true, 70, ""},
      {typed("$46"), true, 70, ""},      {{}, true, 66, ""},  // Enter keeps the proposed length
      {{0x82, '~', 0xE0}, true, 66, ""},  // the field takes no accented letter, no tilde
  };
  for (const auto& c : cases) {
    const std::string name(c.keys.begin(), c.keys.end());
    ReaderRun run(Printable(NumberedLines(2)));
    run.pc.Type("p");
    for (const uint8_t k : c.keys) run.pc.PressChar(k);
    run.pc.PressChar(kEnter);
    if (c.taken) run.pc.Type("n");
    EXPECT_FALSE(run.Run());
    if (c.taken) {
      EXPECT_EQ(run.printer.bytes.substr(0, 3), PageLengthCommand(c.page_length))
          << '"' << name << '"';
    } else {
      EXPECT_EQ(run.Row(25).substr(0, 28), std::string("Printing page length:  ") + c.field)
          << '"' << name << '"';
      EXPECT_TRUE(run.printer.bytes.empty()) << '"' << name << '"';
    }
  }
}

TEST(PrintRun, EscInThePageLengthFieldKeepsTheLengthARefusedNumberLeft) {
  struct Case {
    std::string answer;  // refused, then Esc in the field asked again; empty: Esc at once
    int kept;
  };
  const Case cases[] = {
      {"", 70},   {"12", 70},  {"200", 70}, {"300", 70},
      {"-5", 70}, {"abc", 66}, {"66 ", 66}, {"\b\b", 66},
  };
  for (const auto& c : cases) {
    ReaderRun run(Printable(NumberedLines(2)));
    PrintKeys(run.pc, "70");  // a first run sets 70
    run.pc.Type("p");
    if (!c.answer.empty()) {
      run.pc.Type(c.answer);
      run.pc.PressChar(kEnter);
    }
    run.pc.PressChar(kEsc);
    run.pc.Type("p");  // the third run takes the length proposed
    run.pc.PressChar(kEnter);
    run.pc.Type("n");
    EXPECT_FALSE(run.Run());
    const std::string& bytes = run.printer.bytes;
    const size_t last_setup = bytes.rfind(
        "\x1B"
        "C");
    ASSERT_NE(last_setup, 0u) << "the second run sent something";
    ASSERT_NE(last_setup, std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(bytes[last_setup + 2]), c.kept) << '"' << c.answer << '"';
    EXPECT_EQ(run.printer.opens, 2);
  }
}

TEST(PrintRun, TakesTheDestinationFromTypedCharactersOnly) {
  enum Outcome { kPrinter, kFile, kCancelled, kAsking };
  struct Case {
    std::vector<uint16_t> keys;  // key words: scan code high, character low
    Outcome outcome;
  };
  const Case cases[] = {
      {{0x2D78, 0x1970}, kPrinter},       // "x" is dropped, "p"
      {{0x2166}, kFile},                  // "f"
      {{0x2146}, kFile},                  // "F"
      {{0x2166, 0x0082, 0x007E}, kFile},  // "f"; the file name takes no accented letter, no tilde
      // A key without a character is dropped, also when its code is that of P, F or Esc.
      {{0x5000}, kAsking},             // Down arrow: scan code 80, "P"
      {{0x4600}, kAsking},             // Scroll Lock: 70, "F"
      {{0x2100}, kAsking},             // Alt-F: 21h
      {{0x1B00}, kAsking},             // Alt-]: 1Bh
      {{0x5000, 0x2166}, kFile},       // then "f"
      {{0x011B}, kCancelled},          // Esc
      {{0x1C0D, 0x011B}, kCancelled},  // Enter is dropped
  };
  for (const auto& c : cases) {
    ReaderRun run(Exportable(NumberedLines(2)));
    run.pc.Type("p");
    for (const uint16_t k : c.keys) run.pc.PressChar(k & 0xFF, k >> 8);
    EXPECT_FALSE(run.Run());
    const std::string row = run.Row(25);
    switch (c.outcome) {
      case kPrinter:
        EXPECT_EQ(row.substr(0, 23), "Printing page length:  ") << std::hex << c.keys.back();
        break;
      case kFile:
        EXPECT_EQ(row.substr(0, 21), "Send to file: OUTFILE") << std::hex << c.keys.back();
        break;
      case kCancelled:
        EXPECT_EQ(row, RestRow(Exportable(NumberedLines(2)))) << std::hex << c.keys.back();
        break;
      case kAsking:
        EXPECT_EQ(row.substr(0, 28), "Send to \"P\"rinter or \"F\"ile ")
            << std::hex << c.keys.back();
        break;
    }
    EXPECT_EQ(run.printer.opens, 0);
  }
}

TEST(PrintRun, WritesEveryPromptOnRow25InYellowOnBlueOverOnlyItsOwnLength) {
  const std::string rest = [] {
    ReaderRun run(Exportable(NumberedLines(2)));
    run.Run();
    return run.Row(25);
  }();
  struct Case {
    std::string keys;
    std::string prompt;
    int field;  // cells of the input field after the prompt, in bright white on blue
  };
  const Case cases[] = {
      {"p", "Send to \"P\"rinter or \"F\"ile ", 0},
      {"pp", "Printing page length:  ", 5},
      {"pf", "Send to file: ", 28},
  };
  for (const auto& c : cases) {
    ReaderRun run(Exportable(NumberedLines(2)));
    run.pc.Type(c.keys);
    EXPECT_FALSE(run.Run());
    const std::string row = run.Row(25);
    const int end = static_cast<int>(c.prompt.size()) + c.field;
    EXPECT_EQ(row.substr(0, c.prompt.size()), c.prompt);
    EXPECT_EQ(row.substr(end), rest.substr(end)) << c.prompt;
    for (int column = 1; column <= 80; ++column) {
      const uint8_t expected = column <= static_cast<int>(c.prompt.size()) ? 0x1E
                               : column <= end                             ? 0x1F
                                                                           : 0x70;
      EXPECT_EQ(run.Attr(column, 25), expected) << c.prompt << " column " << column;
    }
  }
}

TEST(PrintRun, ShowsTheBannersWhileSending) {
  struct Case {
    bool to_file;
    std::string banner;
  };
  const Case cases[] = {
      {false, "  PRINTING (press Esc to cancel)  "},
      {true, "  SENDING TO FILE "},  // exported to the file name LPT1, which is the printer
  };
  for (const auto& c : cases) {
    WatchingPrinter printer;
    ReaderRun run(Exportable(NumberedLines(2)));
    run.pc.SetPrinter(&printer);
    printer.pc = &run.pc;
    if (c.to_file) {
      ExportKeys(run.pc, "LPT1", "y");
    } else {
      run.pc.Type("pp");
      run.pc.PressChar(kEnter);
      run.pc.Type("n");
    }
    EXPECT_FALSE(run.Run());
    ASSERT_FALSE(printer.screens.empty());
    for (const auto& cells : printer.screens) {
      EXPECT_EQ(TestPc::RowText(cells, 25).substr(0, c.banner.size()), c.banner);
      EXPECT_EQ(Attr25(cells, 1), 0x1E);
      EXPECT_EQ(Attr25(cells, static_cast<int>(c.banner.size())), 0x1E);
      EXPECT_EQ(Attr25(cells, static_cast<int>(c.banner.size()) + 1), 0x70);
    }
    EXPECT_EQ(printer.bytes,
              c.to_file ? PrintedLines(1, 2)
                        : PageLengthCommand(66) + Header(1) + PrintedLines(1, 2) + LineEnds(58));
    run.pc.SetPrinter(nullptr);
  }
}

TEST(PrintRun, RingsAndSaysPrinterNotReadyWithoutOpeningIt) {
  for (const char* keys : {"p", "pp"}) {
    ReaderRun run(std::string(keys) == "p" ? Printable("A\r") : Exportable("A\r"));
    run.printer.ready = false;
    run.pc.Type(keys);
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.pc.Waits().size(), 1u) << keys;
    const auto& wait = run.pc.Waits()[0];
    EXPECT_EQ(wait.bells, 1) << "the bell comes first";
    EXPECT_EQ(Row25(wait).substr(0, 24), "   PRINTER NOT READY    ");
    EXPECT_EQ(Attr25(wait.cells, 1), 0xF0);
    EXPECT_EQ(Attr25(wait.cells, 24), 0xF0);
    EXPECT_EQ(run.pc.Bells(), 1);
    EXPECT_EQ(run.printer.opens, 0);
  }
}

TEST(PrintRun, PausesAfterEachPageWhenAsked) {
  const std::string body = NumberedLines(3);
  const std::string first_page = PageLengthCommand(13) + Header(1) + PrintedLines(1, 1) + "\f";
  {  // the question after the form feed
    ReaderRun run(Printable(body));
    PrintKeys(run.pc, "13", 'y');
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25).substr(0, 32), "Continue with next page ? (Y/N) ");
    EXPECT_EQ(run.printer.bytes, first_page);
    DetachPrinter(run);
  }
  {  // N stops the run and closes the printer: what was sent is kept, not dropped
    ReaderRun run(Printable(body));
    PrintKeys(run.pc, "13", 'y');
    run.pc.Type("n");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.printer.bytes, first_page);
    EXPECT_EQ(run.printer.closes, 1);
    EXPECT_EQ(run.printer.cancels, 0);
    EXPECT_EQ(run.Row(25), RestRow(Printable(body)));
  }
  {  // a printer that fails on that closing (a command that failed) is told, as at the end
    ReaderRun run(Printable(body));
    run.printer.close_error = kErrorDeviceFault;
    PrintKeys(run.pc, "13", 'y');
    run.pc.Type("n");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.printer.cancels, 0);
    ASSERT_EQ(run.pc.Waits().size(), 1u);
    EXPECT_EQ(run.pc.Waits()[0].bells, 1);
    EXPECT_EQ(Row25(run.pc.Waits()[0]).substr(0, 14), "Printer error ");
  }
  {  // Y goes on; the banner is back while the next page goes out
    WatchingPrinter printer;
    ReaderRun run(Printable(body));
    run.pc.SetPrinter(&printer);
    printer.pc = &run.pc;
    PrintKeys(run.pc, "13", 'y');
    run.pc.Type("yy");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(printer.bytes, first_page + Header(2) + PrintedLines(2, 2) + "\f" + Header(3) +
                                 PrintedLines(3, 3) + LineEnds(6));
    EXPECT_EQ(TestPc::RowText(printer.screens.back(), 25).substr(0, 34),
              "  PRINTING (press Esc to cancel)  ");
    EXPECT_EQ(printer.closes, 1);
    run.pc.SetPrinter(nullptr);
  }
}

TEST(PrintRun, APrinterThatPreviewsEveryPageIsNeverPausedFor) {
  // The pause question is asked and answered, but no page waits for Continue.
  const std::string body = NumberedLines(3);
  ReaderRun run(Printable(body));
  run.printer.previews_pages = true;
  PrintKeys(run.pc, "13", 'y');
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(run.printer.bytes, PageLengthCommand(13) + Header(1) + PrintedLines(1, 1) + "\f" +
                                   Header(2) + PrintedLines(2, 2) + "\f" + Header(3) +
                                   PrintedLines(3, 3) + LineEnds(6));
  EXPECT_EQ(run.printer.closes, 1);
  EXPECT_EQ(run.Row(25), RestRow(Printable(body)));
}

TEST(PrintRun, JudgesEachByteTypedWhileSendingAlone) {
  const std::string body = NumberedLines(300);
  const std::string complete = [&] {
    ReaderRun run(Printable(body));
    PrintKeys(run.pc);
    run.Run();
    return run.printer.bytes;
  }();
  struct Case {
    uint16_t key;
    bool cancels;
  };
  const Case cases[] = {
      {0x011B, true},   // Esc
      {0x1B00, true},   // a key without a character whose scan code is 1Bh
      {0x4800, false},  // Up arrow: 0 and 72, both dropped
      {0x1970, false},  // "p" is dropped and starts no second run
  };
  for (const auto& c : cases) {
    ReaderRun run(Printable(body));
    PrintKeys(run.pc);
    run.pc.PressAfterPolls(100, c.key);
    EXPECT_FALSE(run.Run());
    const std::string& bytes = run.printer.bytes;
    if (c.cancels) {
      EXPECT_GT(bytes.size(), PageLengthCommand(66).size() + Header(1).size()) << std::hex << c.key;
      EXPECT_LT(bytes.size(), complete.size() / 2) << std::hex << c.key;
      EXPECT_EQ(complete.compare(0, bytes.size(), bytes), 0) << std::hex << c.key;
    } else {
      EXPECT_EQ(bytes, complete) << std::hex << c.key;
    }
    EXPECT_EQ(run.printer.opens, 1);
    EXPECT_EQ(run.printer.closes, 1);
    EXPECT_EQ(run.printer.cancels, c.cancels ? 1 : 0) << "a cancelled run drops the rest";
    EXPECT_EQ(run.Row(25), RestRow(Printable(body))) << std::hex << c.key;
  }
}

// A printer that waits for its device and sees the user press Esc meanwhile, as the
// hosted one does: the key is left in the keyboard buffer and the write or the closing
// fails.
class CancelledPrinter : public MemoryPrinter {
 public:
  TestPc* pc = nullptr;
  size_t esc_at_write = 0;  // 0: at the closing
  size_t writes = 0;
  uint16_t Write(const uint8_t* data, size_t count) override {
    if (++writes == esc_at_write) return PressEsc();
    return MemoryPrinter::Write(data, count);
  }
  uint16_t Close() override {
    MemoryPrinter::Close();
    return esc_at_write == 0 && cancels == 0 ? PressEsc() : 0;
  }

 private:
  uint16_t PressEsc() {
    pc->PushKey(0x011B);
    return kErrorDeviceFault;
  }
};

TEST(PrintRun, AFailureWhileTheUserPressesEscIsTheCancel) {
  for (const size_t esc_at_write : {size_t{40}, size_t{0}}) {
    SCOPED_TRACE(esc_at_write == 0 ? "Esc at the closing" : "Esc at a write");
    CancelledPrinter printer;
    ReaderRun run(Printable(NumberedLines(30)));
    run.pc.SetPrinter(&printer);
    printer.pc = &run.pc;
    printer.esc_at_write = esc_at_write;
    PrintKeys(run.pc);
    EXPECT_FALSE(run.Run()) << "the Esc was read by the run, not by the key loop";
    EXPECT_EQ(run.pc.Bells(), 0);
    EXPECT_TRUE(run.pc.Waits().empty()) << "no message";
    EXPECT_EQ(run.Row(25), RestRow(Printable(NumberedLines(30))));
    EXPECT_EQ(printer.closes, 1);
    EXPECT_EQ(printer.cancels, esc_at_write == 0 ? 0 : 1);
    run.pc.SetPrinter(nullptr);
  }
}

TEST(PrintRun, RepeatDoesNothingAfterThePageLengthFieldIsLeftWithEsc) {
  const std::string text = Printable(NumberedLines(40));
  auto screen_after = [&](const std::string& tail) {
    ReaderRun run(text);
    run.pc.Type("f");
    run.pc.Type("Line");
    run.pc.PressChar(kEnter);
    run.pc.Type(tail);
    EXPECT_FALSE(run.Run());
    EXPECT_TRUE(run.pc.Waits().empty()) << tail;  // neither search fails
    std::vector<uint16_t> cells = run.pc.Cells();
    cells.resize(24 * 80);  // rows 1 to 24
    return cells;
  };
  const auto found = screen_after("");
  ASSERT_NE(screen_after("r"), found) << "Repeat moves the match when nothing stops it";
  EXPECT_EQ(screen_after(std::string("p") + char(kEsc) + "r"), found);
}

// ---- Export to a file ------------------------------------------------------------------

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sdXXXXXX";  // short: a name holds at most 28 characters
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string dir_;
};

// Body bytes and what an export file holds for them.
const std::string kBody =
    "A\x03u\x04\tB\r\x06"
    "3\x0F\x05"
    "12.\x10i\x11\rC\r";
const std::string kExported =
    "A\x03u\x04        B\r\n\x06"
    "3\x05.\x10i\x11\r\nC\r\n";

TEST_F(ExportTest, WritesTheBodyWithRawCodesExpandedTabsAndNoPages) {
  // More lines than a page holds: a file gets no form feed, no header and no question.
  const std::string body = kBody + NumberedLines(60);
  ReaderRun run(Exportable(body));
  ExportKeys(run.pc, Path("new"));  // a new name: no question
  EXPECT_FALSE(run.Run());
  EXPECT_EQ(ReadFile(Path("new")), kExported + PrintedLines(1, 60));
  EXPECT_TRUE(run.pc.Waits().empty());
  EXPECT_EQ(run.pc.Bells(), 0);
  EXPECT_EQ(run.printer.opens, 0);
}

TEST_F(ExportTest, AsksBeforeOverwritingAnExistingFile) {
  const std::string old_bytes(500, 'o');
  {
    Write(Path("old"), old_bytes);
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, Path("old"));
    EXPECT_FALSE(run.Run());
    const std::string question = "File already exists.  Overwrite ? (Y/N) ";
    EXPECT_EQ(run.Row(25), question + RestRow(Exportable(kBody)).substr(question.size()));
  }
  {
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, Path("old"), "n");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(ReadFile(Path("old")), old_bytes);
  }
  {  // Alt-2 gives 0 and 79h, a "y": the question stays
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, Path("old"));
    run.pc.PressChar(0, 0x79);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(ReadFile(Path("old")), old_bytes);
    EXPECT_EQ(run.Row(25).substr(0, 40), "File already exists.  Overwrite ? (Y/N) ");
  }
  {
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, Path("old"), "y");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(ReadFile(Path("old")), kExported);  // cut to length 0 first
  }
}

TEST_F(ExportTest, AsksAboutAnExistingFileThatCannotBeRead) {
  // A socket exists but cannot be opened at all; a file without read permission is the
  // everyday case (root can read it anyway).
  const std::string socket_path = Path("sock");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  Write(Path("secret"), "keep");
  fs::permissions(Path("secret"), fs::perms::owner_write);
  // A symbolic link exists whatever it points to, also when that is missing.
  fs::create_symlink(Path("missing"), Path("link"));
  for (const std::string& name : {socket_path, Path("secret"), Path("link")}) {
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, name, "n");
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25), RestRow(Exportable(kBody))) << name;
    EXPECT_EQ(run.pc.Waits().size(), 0u) << name << ": the question was not asked";
  }
  fs::permissions(Path("secret"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadFile(Path("secret")), "keep");
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("missing"))));
  {
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, Path("link"));
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Row(25).substr(0, 40), "File already exists.  Overwrite ? (Y/N) ");
  }
  ::close(fd);
}

TEST_F(ExportTest, SaysFileNotFoundWithoutABellWhenTheFileCannotBeCreated) {
  // A FIFO that nobody reads cannot be opened now: refused at once, never waited for.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  for (const std::string& name : {Path("no/such"), dir_, Path("fifo")}) {
    ReaderRun run(Exportable(kBody));
    ExportKeys(run.pc, name, name == Path("no/such") ? "" : "y");
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.pc.Waits().size(), 1u) << name;
    EXPECT_EQ(Row25(run.pc.Waits()[0]).substr(0, 15), "File not found ") << name;
    EXPECT_EQ(Attr25(run.pc.Waits()[0].cells, 1), 0xF0);
    EXPECT_EQ(run.pc.Bells(), 0) << name;
  }
  EXPECT_FALSE(fs::exists(Path("no")));
}

TEST_F(ExportTest, EscAndCtrlBreakEndAnExportThatAFifoStopsTaking) {
  // A FIFO whose reader takes nothing: its pipe of one page fills after 4096 bytes, the
  // 128-byte chunks filling it exactly. Esc after about 60 bytes more, waiting in the
  // buffer: the cancel closes the file without waiting for them. Ctrl-Break before the
  // pipe is full: the run is cancelled as by Esc, and the reader ends with 255, instead
  // of waiting for the FIFO with the break already given.
  struct Case {
    const char* name;
    bool is_break;
    uint32_t polls;
  };
  const Case cases[] = {{"Esc", false, 4096 * 64 / 65 + 60}, {"Ctrl-Break", true, 1000}};
  std::string body;
  for (int i = 0; i < 200; ++i) body += std::string(63, 'x') + "\r";  // 64 bytes, 65 out
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fifo = Path(std::string("stalled-") + (c.is_break ? "b" : "e"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
    ReaderRun run(Exportable(body));
    ExportKeys(run.pc, fifo, "y");
    if (c.is_break) {
      run.pc.PressBreakAfterPolls(c.polls);
    } else {
      run.pc.PressAfterPolls(c.polls, kEsc);
    }

    // Were the reader to wait, the pipe is emptied after a while so that the test ends.
    std::atomic<bool> ended{false}, drained{false};
    std::thread drain([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      char bytes[4096];
      while (!ended) {
        if (::read(reader, bytes, sizeof bytes) > 0) drained = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    EXPECT_EQ(run.Run(), c.is_break);
    ended = true;
    drain.join();
    ::close(reader);
    EXPECT_FALSE(drained) << "the reader waited for the FIFO after " << c.name;
    if (c.is_break) {
      EXPECT_EQ(run.ExitCode(), 255);
    } else {
      EXPECT_EQ(run.Row(25), RestRow(Exportable(body)));
    }
  }
}

TEST_F(ExportTest, RingsAndSaysOutOfDiskSpaceWhenAWriteFails) {
  // A short text fails only when its last buffered bytes go out on closing.
  for (const std::string& body : {std::string("A\r"), NumberedLines(200)}) {
    ReaderRun run(Exportable(body));
    ExportKeys(run.pc, "/dev/full", "y");
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.pc.Waits().size(), 1u) << body.size();
    const auto& wait = run.pc.Waits()[0];
    EXPECT_EQ(Row25(wait).substr(0, 18), "Out of disk space ") << body.size();
    EXPECT_EQ(Attr25(wait.cells, 1), 0xF0);
    EXPECT_EQ(wait.bells, 1) << "the bell comes first";
    EXPECT_EQ(run.pc.Bells(), 1);
  }
}

TEST_F(ExportTest, AnExportAfterAFailedOneStartsAfresh) {
  // The failed export's closing fails too; that must not count against the next one.
  // The tab's blanks cross the end of the first 128-byte buffer: four wait for the close.
  const std::string first_line = std::string(124, 'a') + "\t\r";
  ReaderRun run(Exportable(first_line + NumberedLines(200)));
  ExportKeys(run.pc, "/dev/full", "y");
  ExportKeys(run.pc, Path("retry"));
  EXPECT_FALSE(run.Run());
  ASSERT_EQ(run.pc.Waits().size(), 1u);
  EXPECT_EQ(Row25(run.pc.Waits()[0]).substr(0, 17), "Out of disk space");
  EXPECT_EQ(ReadFile(Path("retry")),
            std::string(132, 'a').replace(124, 8, 8, ' ') + "\r\n" + PrintedLines(1, 200));
}

// A device that refuses one write, the n-th, and takes all others.
class OnceFailingPrinter : public MemoryPrinter {
 public:
  int fail_at = 0;
  int count = 0;
  uint16_t Write(const uint8_t* data, size_t size) override {
    return ++count == fail_at ? kErrorDeviceFault : MemoryPrinter::Write(data, size);
  }
};

TEST_F(ExportTest, AFailedWriteOfACodeAfterAHiddenMarkEndsTheExport) {
  // Exported to the name LPT1: a device, so each byte is its own write. The second write
  // is the code right after the mark.
  OnceFailingPrinter printer;
  printer.fail_at = 2;
  ReaderRun run(
      Exportable("A\x0F\x03"
                 "5B\r"));
  run.pc.SetPrinter(&printer);
  ExportKeys(run.pc, "LPT1", "y");
  EXPECT_FALSE(run.Run());
  ASSERT_EQ(run.pc.Waits().size(), 1u);
  EXPECT_EQ(Row25(run.pc.Waits()[0]).substr(0, 17), "Out of disk space");
  EXPECT_EQ(printer.bytes, "A");
  EXPECT_EQ(printer.closes, 1);
  run.pc.SetPrinter(nullptr);
}

TEST_F(ExportTest, TheEmptyNameIsStandardOutput) {
  for (const bool fail : {false, true}) {
    ReaderRun run(Exportable(kBody));
    run.pc.FailStandardOutput(fail);
    run.pc.Type("pf");
    run.pc.Type("x");
    run.pc.PressChar(kBackspace);
    run.pc.PressChar(kEnter);
    run.pc.Type("y");  // standard output exists: the question is asked
    EXPECT_FALSE(run.Run());
    if (fail) {
      ASSERT_EQ(run.pc.Waits().size(), 1u);
      EXPECT_EQ(Row25(run.pc.Waits()[0]).substr(0, 17), "Out of disk space");
      EXPECT_EQ(run.pc.Bells(), 1);
    } else {
      EXPECT_EQ(run.pc.StandardOutput(), kExported);
      EXPECT_TRUE(run.pc.Waits().empty());
    }
  }
}

TEST_F(ExportTest, EscLeavesWithoutCreatingAnything) {
  {  // in the name field, after typing a name
    ReaderRun run(Exportable(kBody));
    run.pc.Type("pf");
    run.pc.Type(Path("typed"));
    run.pc.PressChar(kEsc);
    EXPECT_FALSE(run.Run());
    EXPECT_FALSE(fs::exists(Path("typed")));
    EXPECT_EQ(run.Row(25), RestRow(Exportable(kBody)));
  }
  {  // while sending: the file keeps what went out before
    const std::string body = NumberedLines(300);
    ReaderRun run(Exportable(body));
    ExportKeys(run.pc, Path("cut"));
    run.pc.PressAfterPolls(100, 0x011B);
    EXPECT_FALSE(run.Run());
    const std::string bytes = ReadFile(Path("cut"));
    const std::string complete = PrintedLines(1, 300);
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LT(bytes.size(), complete.size() / 2);
    EXPECT_EQ(complete.compare(0, bytes.size(), bytes), 0);
  }
}

}  // namespace
}  // namespace selfdoc

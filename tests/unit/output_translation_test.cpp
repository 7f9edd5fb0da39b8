/*
 * Checks how single document bytes are turned into printer or file output, how write errors reach
 * OutputFailed, and what the page header looks like. An OutputRig opens the viewer's OutputStream
 * on a ChunkPrinter or on standard output; the tests then call EmitChar or PrintPageHeader and
 * compare the bytes that arrived. ChunkPrinter keeps each write as its own string, so a test can
 * also tell how the bytes were grouped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/output_translation.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// A printer that keeps every write apart, to see which bytes went out together.
class ChunkPrinter : public PrinterPort {
 public:
  bool fail_writes = false;
  std::vector<std::string> writes;

  bool Ready() override { return true; }
  uint16_t Open() override { return 0; }
  uint16_t Write(const uint8_t* bytes, size_t count) override {
    // A failed write stores nothing, so Bytes() holds only what was accepted.
    if (fail_writes) return kErrorDeviceFault;
    writes.emplace_back(reinterpret_cast<const char*>(bytes), count);
    return 0;
  }
  uint16_t Close() override { return 0; }

  std::string Bytes() const {
    std::string all;
    for (const auto& w : writes) all += w;
    return all;
  }
};

// A viewer whose OutputStream is open on the printer, or, for a file, on standard output
// (the export target of an empty name).
struct OutputRig {
  explicit OutputRig(bool to_file) {
    rig.pc.SetPrinter(&printer);
    Viewer& v = rig.v();
    // The flag selects the translation and the name selects the target. They are set from the same
    // argument because Bytes() uses the flag to decide where to look for the output.
    v.OutputToFile = to_file;
    v.Con.StreamBind(v.OutputStream, to_file ? "" : "LPT1");
    v.Con.StreamCreate(v.OutputStream);
    EXPECT_EQ(v.Con.StreamResult(), 0);
  }

  std::string Bytes() const { return v_to_file() ? rig.pc.StandardOutput() : printer.Bytes(); }
  // Reads the flag through rig.viewer, since v() is not const and cannot be called here.
  bool v_to_file() const { return rig.viewer->OutputToFile; }
  Viewer& v() { return rig.v(); }

  // Members are destroyed in reverse order, so this one has to stay declared above rig.
  ChunkPrinter printer;  // outlives the PC, which closes what is still open
  ViewerRig rig{""};
};

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

struct Translation {
  uint8_t byte;
  std::string to_printer;
  std::string to_file;
};

const std::vector<Translation>& SpecialBytes() {
  // The underline strings are built with an explicit length because the off sequence ends in a
  // zero byte, at which a plain literal would be cut to two bytes. For a file the style codes stay
  // as they are; only CR and tab are changed.
  static const std::vector<Translation> cases = {
      {3, std::string("\x1B\x2D\x01", 3), "\x03"},  // underline on: ESC - 1
      {4, std::string("\x1B\x2D\x00", 3), "\x04"},  // underline off: ESC - 0
      {6, "\x1B\x45", "\x06"},                      // emphasised on: ESC E
      {5, "\x1B\x46", "\x05"},                      // emphasised off: ESC F
      {16, "\x1B\x34", "\x10"},                     // italic on: ESC "4"
      {17, "\x1B\x35", "\x11"},                     // italic off: ESC "5"
      {13, "\r\n", "\r\n"},
      {9, "\t", Blanks(8)},
  };
  return cases;
}

TEST(EmitChar, TranslatesTheNamedBytesForPrinterAndFile) {
  for (const bool to_file : {false, true}) {
    for (const auto& c : SpecialBytes()) {
      // A new rig for each byte keeps the output of one translation apart from the next.
      OutputRig out(to_file);
      EmitChar(out.v(), c.byte);
      EXPECT_EQ(out.Bytes(), to_file ? c.to_file : c.to_printer)
          << "byte " << int(c.byte) << (to_file ? " to a file" : " to the printer");
      EXPECT_FALSE(out.v().OutputFailed);
    }
  }
}

TEST(EmitChar, PassesEveryOtherByteUnchangedInBothModes) {
  for (const bool to_file : {false, true}) {
    OutputRig out(to_file);
    std::string expected;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Eight bytes are skipped as special, which leaves 248 to compare.
    for (int b = 0; b < 256; ++b) {
      bool special = false;
      for (const auto& c : SpecialBytes()) special = special || c.byte == b;
      if (special) continue;
      EmitChar(out.v(), static_cast<uint8_t>(b));
      expected.push_back(static_cast<char>(b));
    }
    // Form feed, line feed and the hidden mark among them: only CR becomes CR LF.
    EXPECT_EQ(out.Bytes(), expected) << (to_file ? "to a file" : "to the printer");
  }
}

TEST(EmitChar, SendsEachTranslationToThePrinterInOneWrite) {
  OutputRig out(false);
  for (const uint8_t b : std::vector<uint8_t>{3, 4, 5, 6, 16, 17, 13, 'x'}) EmitChar(out.v(), b);
  // The literals are split after \x1B because a hex escape takes in every hex digit that follows:
  // "\x1BF" would be read as one escape. The minus sign is no hex digit, so the first two need no
  // split.
  const std::vector<std::string> expected = {std::string("\x1B-\x01", 3),
                                             std::string("\x1B-\x00", 3),
                                             "\x1B"
                                             "F",
                                             "\x1B"
                                             "E",
                                             "\x1B"
                                             "4",
                                             "\x1B"
                                             "5",
                                             "\r\n",
                                             "x"};
  EXPECT_EQ(out.printer.writes, expected);
}

TEST(EmitChar, ExpandsATabToExactlyEightBlanksWhateverTheColumn) {
  OutputRig out(true);
  // The first tab comes at column 4, where a tab stop at column 9 would need only five blanks, yet
  // eight are expected. The two tabs after the CR give sixteen.
  for (const uint8_t b : std::vector<uint8_t>{'a', 'b', 'c', 9, 'd', 13, 9, 9})
    EmitChar(out.v(), b);
  EXPECT_EQ(out.Bytes(), "abc" + Blanks(8) + "d\r\n" + Blanks(16));
}

TEST(EmitChar, SetsOutputFailedAfterEachWrite) {
  {
    OutputRig out(false);
    out.printer.fail_writes = true;
    EmitChar(out.v(), 'a');
    EXPECT_TRUE(out.v().OutputFailed);
    out.printer.fail_writes = false;
    EmitChar(out.v(), 'b');
    // The flag tells about the latest write only: a success clears an earlier failure. Code that
    // must notice an error has to look at it before the next EmitChar.
    EXPECT_FALSE(out.v().OutputFailed);
    EXPECT_EQ(out.Bytes(), "b");
  }
  {
    OutputRig out(true);
    out.rig.pc.FailStandardOutput(true);
    // Uses the tab and then the CR so that translations of several bytes are covered on the file
    // side too.
    EmitChar(out.v(), 9);
    EXPECT_TRUE(out.v().OutputFailed);
    out.rig.pc.FailStandardOutput(false);
    EmitChar(out.v(), 13);
    EXPECT_FALSE(out.v().OutputFailed);
    EXPECT_EQ(out.Bytes(), "\r\n");
  }
}

TEST(PrintPageHeader, RightAlignsThePageNumberWithAFullStopInColumn74) {
  struct Case {
    uint16_t page;
    std::string first_line;
  };
  // The last digit is in column 73 and the full stop in 74: 72 blanks and one digit, or 68 blanks
  // and five digits for 65535, the largest uint16_t.
  const Case cases[] = {
      {1, Blanks(72) + "1."},
      {10, Blanks(71) + "10."},
      {65535, Blanks(68) + "65535."},
  };
  for (const auto& c : cases) {
    OutputRig out(false);
    out.v().State.PageNumber = c.page;
    PrintPageHeader(out.v());
    // Six line ends in all: one closes the number line and five make blank lines, so the text
    // after the header starts on the seventh line.
    EXPECT_EQ(out.Bytes(), c.first_line + "\r\n" + "\r\n\r\n\r\n\r\n\r\n") << c.page;
  }
}

TEST(PrintPageHeader, LeavesItsErrorsToTheNextEmitChar) {
  OutputRig out(false);
  // Set by hand so that the check after the header shows PrintPageHeader leaving the flag alone.
  out.v().OutputFailed = false;
  out.printer.fail_writes = true;
  PrintPageHeader(out.v());
  EXPECT_FALSE(out.v().OutputFailed);
  out.printer.fail_writes = false;
  // The printer accepts writes again by now, so a raised flag can only come from the error the
  // header left pending.
  EmitChar(out.v(), 'a');
  EXPECT_TRUE(out.v().OutputFailed);  // the header's failure, recorded before this write
}

}  // namespace
}  // namespace selfdoc

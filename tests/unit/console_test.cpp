/*
 * Exercises the console layer on an emulated PC: number conversion, command words, window output,
 * keys and streams. Keys are queued on the test PC, and the effects are read back from its screen
 * rows, cursor and bell count. The stream tests write real files in a temporary directory; the
 * outcome of a stream call is fetched afterwards with StreamResult, and fetching it clears it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "programs/test/harness.h"
#include "screen/console/console.h"

namespace selfdoc {
namespace {

struct NumberCase {
  const char* text;
  bool valid;
  int32_t value;
  // Counted from 1, and one past the end when the text stops too early: "$" gives 2.
  uint16_t error_position;  // when invalid
};

TEST(TextToNumber, ReadsDecimalAndHexWithSignsAndRefusesTheRest) {
  // A leading blank is skipped but a trailing one is refused: " 70" is 70, "66 " fails at position
  // 3. 2147483648 overflows at its tenth digit, hence 10, while the same digits after a minus are
  // the smallest int32_t.
  const NumberCase cases[] = {
      {"0", true, 0, 0},
      {"18", true, 18, 0},
      {"19", true, 19, 0},
      {"-1", true, -1, 0},
      {"+3", true, 3, 0},
      {"003", true, 3, 0},
      {"-0", true, 0, 0},
      {"$A", true, 10, 0},
      {"$0a", true, 10, 0},
      {" 70", true, 70, 0},
      {"$46", true, 70, 0},
      {"2147483647", true, 2147483647, 0},
      {"-2147483648", true, INT32_MIN, 0},
      {"", false, 0, 1},
      {"1x", false, 0, 2},
      {"x1", false, 0, 1},
      {"$", false, 0, 2},
      {"66 ", false, 0, 3},
      {"-", false, 0, 2},
      {"2147483648", false, 0, 10},
      {"$G", false, 0, 2},
      {"1 2", false, 0, 2},
      {"++1", false, 0, 2},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a conversion that reports success without storing a value is
    // noticed.
    int32_t value = 12345;
    const uint16_t error = Console::TextToNumber(c.text, value);
    if (c.valid) {
      EXPECT_EQ(error, 0) << '"' << c.text << '"';
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(error, c.error_position) << '"' << c.text << '"';
    }
  }
}

TEST(NumberToText, RightAlignsInAWidth) {
  EXPECT_EQ(Console::NumberToText(7u, 4), String("   7"));
  // The width is a minimum: five digits are not cut to four.
  EXPECT_EQ(Console::NumberToText(65535u, 4), String("65535"));
  EXPECT_EQ(Console::NumberToText(0u, 0), String("0"));
  EXPECT_EQ(Console::NumberToText(int32_t{-42}), String("-42"));
}

TEST(CommandWords, SplitAtBlanksAndControlBytes) {
  TestPc pc;
  // Two arguments give three words, because the tab inside the second one splits it.
  pc.SetArguments({"3", "4\t5"});
  Console console(pc);
  ASSERT_EQ(console.CommandWordCount(), 3);
  EXPECT_EQ(console.CommandWord(1), String("3"));
  EXPECT_EQ(console.CommandWord(3), String("5"));
  EXPECT_EQ(console.CommandWord(4), String(""));
}

TEST(ConsoleWrite, WrapsAndScrollsInsideTheWindow) {
  ViewerRig rig("");
  Console& con = rig.console;
  con.ConsoleColourMode();
  // Marks column 1 of each row with a letter, from A in row 1 to Y in row 25. A row is 80 cells of
  // 2 bytes, so row 3 starts at offset 320.
  for (int row = 1; row <= 25; ++row) {
    rig.kit.ThePc.WriteByte(0xB800, static_cast<uint16_t>((row - 1) * 160), 'A' + row - 1);
  }
  // The window covers screen columns 1 to 10 and rows 2 to 4. Cursor positions count from its
  // corner, so (9, 3) is column 9 of screen row 4.
  con.ConsoleWindow(1, 2, 10, 4);
  con.ConsoleMoveCursor(9, 3);
  con.ConsoleWrite("xyz");  // x, y at the window's right edge, z wraps and scrolls
  EXPECT_EQ(rig.pc.RowText(1).substr(0, 1), "A");  // outside the window: untouched
  // The scroll moved screen row 4 up to row 3, taking its D and the x and y at columns 9 and 10
  // along. Row 4 was blanked before z went into it.
  EXPECT_EQ(rig.pc.RowText(3).substr(0, 10), "D       xy");
  EXPECT_EQ(rig.pc.RowText(4).substr(0, 10), "z         ");
  EXPECT_EQ(rig.pc.RowText(5).substr(0, 1), "E");
  // Relative to the window again: column 2 of window row 3, which is screen row 4.
  EXPECT_EQ(con.ConsoleCursorColumn(), 2);
  EXPECT_EQ(con.ConsoleCursorRow(), 3);
}

TEST(ConsoleWrite, BellRingsWithoutMovingTheCursor) {
  ViewerRig rig("");
  rig.console.ConsoleMoveCursor(5, 5);
  rig.console.ConsoleWriteChar(7);
  EXPECT_EQ(rig.pc.Bells(), 1);
  EXPECT_EQ(rig.pc.CursorColumn(), 5);
  // The low byte of a cell is its character; the attribute in the high byte is not compared.
  EXPECT_EQ(rig.pc.Cell(5, 5) & 0xFF, ' ');
}

TEST(ConsoleWindow, ImpossibleRectanglesAreIgnored) {
  ViewerRig rig("");
  rig.console.ConsoleWindow(1, 2, 80, 24);
  // Here the left edge lies right of the right edge, and the next rectangle is 81 columns wide.
  // Both must leave the window of rows 2 to 24 in force.
  rig.console.ConsoleWindow(10, 5, 9, 6);
  rig.console.ConsoleWindow(1, 1, 81, 25);
  rig.console.ConsoleMoveCursor(1, 1);
  EXPECT_EQ(rig.pc.CursorRow(), 2);      // still the body window
  rig.console.ConsoleMoveCursor(1, 24);  // outside the 23-row window: ignored
  EXPECT_EQ(rig.pc.CursorRow(), 2);
}

TEST(ConsoleReadKey, KeysWithoutCharacterComeAsZeroThenScanCode) {
  ViewerRig rig("");
  rig.pc.PressChar('a', 0x1E);
  rig.pc.Press(scan::kPgDn);
  rig.pc.PressChar(0xE0, scan::kHome);  // the grey Home key of an enhanced keyboard
  // The three presses take five reads, since each key without a character gives a 0 first. The
  // 0xE0 of the grey key is not passed on as a character.
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'a');
  EXPECT_EQ(rig.console.ConsoleReadKey(), 0);
  EXPECT_EQ(rig.console.ConsoleReadKey(), scan::kPgDn);
  EXPECT_EQ(rig.console.ConsoleReadKey(), 0);
  EXPECT_EQ(rig.console.ConsoleReadKey(), scan::kHome);
}

TEST(ConsoleReadKey, CtrlBreakGivesThreeThenEndsWith255AfterEchoing) {
  ViewerRig rig("");
  rig.console.ConsoleColourMode();
  rig.pc.PressBreak();
  EXPECT_EQ(rig.console.ConsoleReadKey(), 3);
  // The end of the process arrives as an exception, so the test can go on and look at the screen
  // that was left behind.
  try {
    rig.console.ConsoleWrite("never shown");
    FAIL() << "the write after Ctrl-Break must end the process";
  } catch (const ProcessEnded& end) {
    EXPECT_EQ(end.code, 255);
  }
  // The echo is followed by a new line, which puts the cursor at the start of row 2.
  EXPECT_EQ(rig.pc.RowText(1).substr(0, 3), "^C ");
  EXPECT_EQ(rig.pc.CursorRow(), 2);
  EXPECT_EQ(rig.pc.CursorColumn(), 1);
}

TEST(ConsoleKeyReady, ConsumesNothing) {
  ViewerRig rig("");
  EXPECT_FALSE(rig.console.ConsoleKeyReady());
  rig.pc.PressAfterPolls(0, 'x');
  EXPECT_TRUE(rig.console.ConsoleKeyReady());
  // Asked twice, because a check that took the key would answer false the second time.
  EXPECT_TRUE(rig.console.ConsoleKeyReady());
  EXPECT_EQ(rig.console.ConsoleReadKey(), 'x');
  EXPECT_FALSE(rig.console.ConsoleKeyReady());
}

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir_template[] = "/tmp/selfdoc-streams-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Must stay declared before con_, which is constructed from it: members are initialised in the
  // order of their declaration.
  TestPc pc_;
  Console con_{pc_};
  std::string dir_;
};

TEST_F(StreamTest, FileWritesGoThroughA128ByteBuffer) {
  Stream stream;
  con_.StreamBind(stream, Path("out.txt").c_str());
  con_.StreamCreate(stream);
  ASSERT_EQ(con_.StreamResult(), 0);
  // 127 bytes leave the buffer one short of full, so the file is still empty. The next byte fills
  // it and all 128 go out together.
  for (int i = 0; i < 127; ++i) con_.StreamWrite(stream, 'a');
  EXPECT_EQ(Contents(Path("out.txt")).size(), 0u);
  con_.StreamWrite(stream, 'b');
  EXPECT_EQ(Contents(Path("out.txt")).size(), 128u);
  // These two calls add 3 + 2 + 5 = 10 bytes, which do not fill the buffer again and reach the
  // file with the close.
  con_.StreamWriteLine(stream, "end");
  con_.StreamWriteNumber(stream, 42, 5);
  con_.StreamClose(stream);
  EXPECT_EQ(con_.StreamResult(), 0);
  EXPECT_EQ(Contents(Path("out.txt")), std::string(127, 'a') + "bend\r\n   42");
}

TEST_F(StreamTest, ErrorsAreRecordedUntilReadAndThenCleared) {
  Stream missing;
  con_.StreamBind(missing, Path("no/such/dir/file").c_str());
  con_.StreamOpenRead(missing);
  EXPECT_NE(con_.StreamResult(), 0);
  EXPECT_EQ(con_.StreamResult(), 0);
  con_.StreamCreate(missing);
  EXPECT_NE(con_.StreamResult(), 0);
  // The failed create left the stream closed, so the write records an error of its own.
  con_.StreamWrite(missing, 'x');
  EXPECT_EQ(con_.StreamResult(), kErrorFileNotOpen);
}

TEST_F(StreamTest, AFullDiskShowsAtTheFlushOfClose) {
  Stream full;
  // This Linux device can be opened for writing but refuses every write with "no space left".
  con_.StreamBind(full, "/dev/full");
  con_.StreamCreate(full);
  ASSERT_EQ(con_.StreamResult(), 0);
  con_.StreamWrite(full, "a few bytes");
  EXPECT_EQ(con_.StreamResult(), 0);  // still in the buffer
  con_.StreamClose(full);
  EXPECT_EQ(con_.StreamResult(), kErrorDiskFull);
}

TEST_F(StreamTest, AnEmptyNameIsStandardOutputWrittenAtOnce) {
  Stream out;
  con_.StreamBind(out, "");
  con_.StreamCreate(out);
  con_.StreamWrite(out, "hi");
  // Read before the close, so the text cannot have been waiting in a buffer.
  EXPECT_EQ(pc_.StandardOutput(), "hi");
  con_.StreamClose(out);
  EXPECT_EQ(con_.StreamResult(), 0);
}

TEST_F(StreamTest, NamesKeep79Characters) {
  Stream stream;
  // A name that is too long is shortened, not refused.
  con_.StreamBind(stream, String(std::string(100, 'n').c_str()));
  EXPECT_EQ(stream.Name.Length, 79);
}

}  // namespace
}  // namespace selfdoc

// A packed reader, run on the test PC: what the author wrote is what the reader shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "pack_test_support.h"
#include "programs/test/harness.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::FakeReader;
using testing::RunPackTool;
using testing::ScratchDir;

// The block of the reader file `exe`, as the program would hold it.
std::unique_ptr<DocumentBlock> LoadBlock(const std::string& exe) {
  // The copy gives the bytes the alignment the struct needs and lets the block outlive `bytes`,
  // which goes at the end of this function.
  const std::vector<uint8_t> bytes = Bytes(exe);
  const size_t offset = LocateBlock(bytes, "reader");
  auto block = std::make_unique<DocumentBlock>();
  std::memcpy(block.get(), bytes.data() + offset, sizeof(DocumentBlock));
  return block;
}

std::string Filler(int lines) {
  std::string s;
  for (int k = 0; k < lines; ++k) s += "filler " + std::to_string(k) + "\n";
  return s;
}

// Each test has a directory of its own with the fake reader in it under the name selfdoc. The tool
// is run under a path in the same directory and no test of this fixture passes --reader, so SetUp
// has to write that file first.
class PackedReader : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("selfdoc", FakeReader(), 0755); }

  // Packs `source` with `options` and returns the new reader's block.
  std::unique_ptr<DocumentBlock> PackSource(const std::string& source,
                                            std::vector<std::string> options) {
    const std::string input = dir.Write("doc.txt", source);
    options.insert(options.end(), {input, "-o", dir.Path("reader")});
    const testing::ToolRun run = RunPackTool(options, dir.Path("selfdoc-pack"));
    // EXPECT, because a failed ASSERT_EQ returns without a value and so cannot stand in a function
    // that returns one; after a failed run LoadBlock is still called.
    EXPECT_EQ(run.code, 0) << run.err;
    return LoadBlock(dir.Read("reader"));
  }

  ScratchDir dir;
};

TEST_F(PackedReader, ShowsTitleGlyphsAndHighlightsAndJumpsByLabel) {
  const std::string source =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Caf\xC3\xA9 *cr\xC3\xA8me*\n"  // ╔═╗ Café *crème*
      "  *1{>drinks}.* Drinks\n"
      "  *2{>food}.* Food\n" +
      Filler(30) + "_Drinks_{#drinks}\n" +  // line 34
      Filler(30) + "~Food~{#food}\n";       // line 65
  ReaderRun run(PackSource(source, {"--title", "Men\xC3\xBC", "--output", "print"}));
  // No key is typed, so the reader does not end and Run() gives false, with its screen there to
  // look at. After an Esc, as in the raw bytes test, it gives true.
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(1), "Men\x81");
  EXPECT_EQ(run.Trimmed(2), "\xC9\xCD\xBB Caf\x82 cr\x8Ame");
  EXPECT_EQ(run.Attr(1, 2), kDeliveredNormalAttr);
  // Attr takes the column, then the row, both from 1. ╔═╗ with its blank takes 4 columns and Café
  // 4 more, so this blank is column 9 and crème starts at 10; the star takes no column.
  EXPECT_EQ(run.Attr(9, 2), kDeliveredNormalAttr);      // the blank before the emphasis
  EXPECT_EQ(run.Attr(10, 2), kDeliveredHighlightAttr);  // "crème"
  EXPECT_EQ(run.Trimmed(3), "  1. Drinks");
  EXPECT_EQ(run.Attr(3, 3), kDeliveredHighlightAttr);
  EXPECT_EQ(run.Attr(6, 3), kDeliveredNormalAttr);

  ReaderRun second(PackSource(source, {"--title", "Men\xC3\xBC"}));
  second.pc.Type("2");
  ASSERT_FALSE(second.Run());
  EXPECT_EQ(second.Trimmed(2), "Food");

  ReaderRun first(PackSource(source, {}));
  first.pc.Type("1");
  ASSERT_FALSE(first.Run());
  // Without a title, row 1 is empty. The key still leads to Drinks, because a target counts body
  // lines and leaves the title line out.
  EXPECT_EQ(first.Trimmed(1), "");
  EXPECT_EQ(first.Trimmed(2), "Drinks");
  EXPECT_EQ(first.Trimmed(3), "filler 0");
}

TEST_F(PackedReader, CarriesTheChosenColours) {
  ReaderRun run(PackSource("Plain *bright*\n", {"--markup", "--colours", "4F,1E,70"}));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Plain bright");
  // The values of --colours go, in order, to row 25, plain text and emphasis. The word bright
  // starts at column 7.
  EXPECT_EQ(run.Attr(1, 2), 0x1E);
  EXPECT_EQ(run.Attr(7, 2), 0x70);
  EXPECT_EQ(run.Attr(1, 25), 0x4F);
}

// Raw bytes that break one rule of the format each: packed with a warning, refused by
// --check, and shown by the reader in its own way.
TEST_F(PackedReader, RawBytesBreakingTheFormatArePackedWithAWarning) {
  std::string many_lines;
  // 7000 lines of 2 bytes are 14000 bytes, so the line limit is broken while the limit of 30000
  // bytes is kept.
  for (int k = 1; k <= 7000; ++k) many_lines += "x\r";
  struct Case {
    const char* rule;
    std::string bytes;
    const char* message;
    std::string row1, row2, row3;  // the title row and the first two body rows, trimmed
  };
  // The rows show what survives: 79 x, y and z are 81 columns, and z falls off the row. Without a
  // CR at the end the last byte is lost, so cd shows as c. A mark and the digits behind it stay
  // hidden even where they make no valid target.
  const Case cases[] = {
      {"wider than 80 columns", "#T\r" + std::string(79, 'x') + "yz\r", "81 columns wide", "T",
       std::string(79, 'x') + "y", ""},
      {"a hidden mark before a letter", "a" MARK "bc\r", "needs its key", "", "abc", ""},
      {"a hidden mark without digits", "1" MARK "\rnext\r", "has no line number", "", "1", "next"},
      {"0 as a menu key", "0" MARK "1 zero\r", "0 is not a menu key", "", "0 zero", ""},
      {"a target out of range", "1" MARK "9 nine\r", "menu target 9 is not a line", "", "1 nine",
       ""},
      {"a target of five digits", "1" MARK "12345 five\r", "has 5 digits", "", "1 five", ""},
      {"no CR at the end", "ab\rcd", "does not end with a line end", "", "ab", "c"},
      {"a title without a CR", "#title", "the title line has no line end", "title", "", ""},
      {"an empty text", "", "the document is empty", "", "", ""},
      {"more than 6999 lines", many_lines, "the document has 7000 lines", "", "x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string input = dir.Write("doc.raw", c.bytes);
    const testing::ToolRun packed =
        RunPackTool({"--raw", input, "-o", dir.Path("reader")}, dir.Path("selfdoc-pack"));
    EXPECT_EQ(packed.code, 0) << packed.err;
    EXPECT_NE(packed.err.find(": warning: "), std::string::npos) << packed.err;
    EXPECT_NE(packed.err.find(c.message), std::string::npos) << packed.err;
    EXPECT_EQ(packed.err.find(": error: "), std::string::npos) << packed.err;

    const testing::ToolRun checked =
        RunPackTool({"--check", "--raw", input}, dir.Path("selfdoc-pack"));
    EXPECT_EQ(checked.code, 1);
    EXPECT_NE(checked.err.find(": error: "), std::string::npos) << checked.err;
    EXPECT_NE(checked.err.find(c.message), std::string::npos) << checked.err;

    ReaderRun run(LoadBlock(dir.Read("reader")));
    run.pc.Type("\x1B");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
  }
  // The screens need a second round, because the Esc typed above ended the reader. Each case is
  // packed again, since all of them share the names doc.raw and reader.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    dir.Write("doc.raw", c.bytes);
    ASSERT_EQ(RunPackTool({"--raw", dir.Path("doc.raw"), "-o", dir.Path("reader")},
                          dir.Path("selfdoc-pack"))
                  .code,
              0);
    ReaderRun run(LoadBlock(dir.Read("reader")));
    ASSERT_FALSE(run.Run());
    EXPECT_EQ(run.Trimmed(1), c.row1);
    EXPECT_EQ(run.Trimmed(2), c.row2);
    EXPECT_EQ(run.Trimmed(3), c.row3);
  }
}

// What no block can carry is refused, also without --check.
TEST_F(PackedReader, RawBytesThatNoBlockCarriesAreRefused) {
  // 30001 bytes are one more than the text of a block holds. The second case is short, but has the
  // sequence that the source text tests see refused as a block marker.
  const std::string cases[] = {std::string(30001, '\r'), "a" EM_OFF "ZZZZZ\r"};
  for (const std::string& bytes : cases) {
    const std::string input = dir.Write("doc.raw", bytes);
    const testing::ToolRun run =
        RunPackTool({"--raw", input, "-o", dir.Path("reader")}, dir.Path("selfdoc-pack"));
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(": error: "), std::string::npos) << run.err;
    // Just the input and the fake reader are there: a refused run leaves no output file behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.raw", "selfdoc"}));
  }
}

TEST_F(PackedReader, PlainWrappedTextShowsAsItStands) {
  const std::string notes =
      "Release notes\n"
      " * The {braces}, *stars*, snake_case and C:\\DOS stay as they are, and this line is "
      "longer than the screen.\n";
  ReaderRun run(PackSource(notes, {"--plain", "--wrap"}));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Release notes");
  // Up to the word `line` the text takes 79 columns, and ` is` would make 82. The rest is indented
  // by 3, the blank before the star and the 2 columns of the marker, so it lines up with the
  // item's text.
  EXPECT_EQ(run.Trimmed(3),
            " * The {braces}, *stars*, snake_case and C:\\DOS stay as they are, and this line");
  EXPECT_EQ(run.Trimmed(4), "   is longer than the screen.");
  EXPECT_EQ(run.Attr(10, 3), kDeliveredNormalAttr);
}

TEST_F(PackedReader, FirstLineBeginningWithAFlagIsBodyText) {
  ReaderRun run(PackSource("fine print\nsecond\n", {}));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(1), "");
  EXPECT_EQ(run.Trimmed(2), "fine print");
  EXPECT_EQ(run.Trimmed(3), "second");
  EXPECT_EQ(run.Attr(1, 2), kDeliveredNormalAttr);
}

#ifdef SELFDOC_READER_PATH
// What `program --help` writes on standard output.
std::string HelpOf(const std::string& program) {
  std::string out;
  FILE* pipe = ::popen(("'" + program + "' --help").c_str(), "r");
  if (pipe == nullptr) return out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  // pclose waits for the program and gives its exit status. Reading to the end first means the
  // program is not cut off while it still writes.
  EXPECT_EQ(::pclose(pipe), 0) << program;
  return out;
}

// The reader as built answers --help as the manual's reader; the reader the packer makes
// of it, as a document of its own, with the title it was given.
TEST(BuiltAndPackedReader, EachHasItsOwnHelp) {
  const std::string built = HelpOf(SELFDOC_READER_PATH);
  EXPECT_NE(built.find("man selfdoc"), std::string::npos) << built;
  EXPECT_EQ(built.find("with its own reader"), std::string::npos) << built;

  ScratchDir dir;
  const std::string input = dir.Write("doc.txt", "hello\n");
  const testing::ToolRun run = RunPackTool({input, "--reader", SELFDOC_READER_PATH, "--title",
                                            "Caf\xC3\xA9 notes", "-o", dir.Path("notes")},
                                           dir.Path("selfdoc-pack"));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string packed = HelpOf(dir.Path("notes"));
  // The help takes its name from the output file, notes, and gives the title in UTF-8, though the
  // document format holds é as byte 0x82.
  EXPECT_NE(packed.find("notes is a document with its own reader. Its title:\n\n"
                        "  Caf\xC3\xA9 notes\n"),
            std::string::npos)
      << packed;
  EXPECT_NE(packed.find("notes --version"), std::string::npos) << packed;
  EXPECT_EQ(packed.find("man selfdoc"), std::string::npos) << packed;
}
#endif

}  // namespace
}  // namespace selfdoc::pack

// --split: a text larger than one reader as several readers, each titled with its part
// and naming the next one on its last line.
#include "packer/split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "pack_test_support.h"
#include "programs/test/harness.h"
#include "viewer/key_codes.h"

namespace selfdoc::pack {
namespace {

using testing::RunPackTool;
using testing::ScratchDir;

TEST(Split, NamesTheParts) {
  struct Case {
    const char* output;
    size_t number;
    bool dos;
    const char* name;
  };
  // The number goes before the extension; a dot in a directory name or at the start of the file
  // name does not begin one. With dos set, the part before the dot keeps to 8 characters, number
  // included: LONGNAME gives up 2 for "-2" and 3 for "-12".
  const Case cases[] = {
      {"readme", 1, false, "readme-1"},           {"out/guide.html", 2, false, "out/guide-2.html"},
      {"a.b/notes", 3, false, "a.b/notes-3"},     {".hidden", 1, false, ".hidden-1"},
      {"GUIDE.EXE", 1, true, "GUIDE-1.EXE"},      {"LONGNAME.EXE", 2, true, "LONGNA-2.EXE"},
      {"LONGNAME.EXE", 12, true, "LONGN-12.EXE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PartName(c.output, c.number, c.dos), c.name);
  }
}

// Paragraphs of plain text, `count` of them, about 400 bytes each.
std::string Paragraphs(int count) {
  // With a two-digit number a paragraph is five lines of 72 bytes and an empty line, 361 bytes;
  // Paragraphs(90) comes to 32445, a little over one reader. The numbers in the text let a test
  // see where a split has cut.
  std::string text;
  for (int k = 1; k <= count; ++k) {
    for (int line = 0; line < 5; ++line) {
      text += "Paragraph " + std::to_string(k) + " line " + std::to_string(line) + ": " +
              std::string(50, 'x') + "\n";
    }
    text += "\n";
  }
  return text;
}

// Runs the pack tool in a scratch directory and looks at the readers it writes. SetUp puts the
// fake reader there before each test, Pack runs the tool with a path in the same directory, and
// Open shows what a written reader displays.
class SplitCommand : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("selfdoc", testing::FakeReader(), 0755); }

  testing::ToolRun Pack(std::vector<std::string> args) {
    return RunPackTool(args, dir.Path("selfdoc-pack"));
  }

  // The reader file `name`, run on the test PC; `keys` are typed, `pressed` pressed (keys
  // without a character) before them.
  std::unique_ptr<ReaderRun> Open(const std::string& name, std::vector<uint8_t> pressed = {},
                                  const std::string& keys = "") {
    const std::vector<uint8_t> bytes = testing::Bytes(dir.Read(name));
    auto block = std::make_unique<DocumentBlock>();
    // The written file is not executed: its document block is copied from the offset LocateBlock
    // finds and given to the reader code run here. The file must hold a whole DocumentBlock from
    // that offset on.
    std::memcpy(block.get(), bytes.data() + LocateBlock(bytes, name), sizeof(DocumentBlock));
    auto run = std::make_unique<ReaderRun>(std::move(block));
    // Keys are queued before Run, because callers read the screen only after it has returned.
    for (uint8_t scan : pressed) run->pc.Press(scan);
    run->pc.Type(keys);
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_FALSE(run->Run());
    return run;
  }

  // Each test has its own fixture object and so its own ScratchDir. A file added in SetUp would
  // also have to go into the exact list of names in CutsAtEmptyLinesAndEachPartNamesTheNext.
  ScratchDir dir;
};

TEST_F(SplitCommand, WithoutSplitTheErrorSaysByHowMuchAndNamesSplit) {
  // There is no title, and a capital P is no title flag and needs no guard, so the document is
  // exactly as long as text: 32445 - 30000 = 2445 bytes over.
  const std::string text = Paragraphs(90);  // one byte a character and a line end
  const std::string input = dir.Write("long.txt", text);
  const testing::ToolRun run = Pack({"--plain", input, "-o", dir.Path("r")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
            "selfdoc-pack: " + input + " is " + std::to_string(text.size() - 30000) +
                " bytes over what one reader holds (30000 bytes, 6999 lines); --split "
                "writes it as several readers");
}

TEST_F(SplitCommand, CutsAtEmptyLinesAndEachPartNamesTheNext) {
  const std::string input = dir.Write("long.txt", Paragraphs(90));
  const testing::ToolRun run =
      Pack({"--plain", "--split", input, "-o", dir.Path("long"), "--title", "Notes"});
  ASSERT_EQ(run.code, 0) << run.err;
  // The list is exact, so it also shows that no file "long" was written beside the parts.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"long-1", "long-2", "long.txt", "selfdoc"}));
  EXPECT_NE(run.out.find("long-2: a reader carrying " + input + ", part 2 of 2"),
            std::string::npos);

  auto first = Open("long-1", {kEndKey});  // the last page
  EXPECT_EQ(first->Trimmed(1), "Notes (1 of 2)");
  EXPECT_EQ(first->Trimmed(24), "Continued in the next reader, long-2 (2 of 2).");
  EXPECT_EQ(first->Trimmed(23), "");
  // Paragraphs 1 to 45 are 16200 bytes, well under what a reader holds: the cut evens out the
  // parts rather than filling the first.
  EXPECT_EQ(first->Trimmed(22).rfind("Paragraph 45 line 4", 0), 0u);  // a whole paragraph

  auto second = Open("long-2");
  EXPECT_EQ(second->Trimmed(1), "Notes (2 of 2)");
  EXPECT_EQ(second->Trimmed(2).rfind("Paragraph 46 line 0", 0), 0u);
  auto end = Open("long-2", {kEndKey});
  // The last part has no next one to name, so it points back to the first.
  EXPECT_EQ(end->Trimmed(24), "The end: the last of 2 readers; the first is long-1.");

  // A text that fits is one reader under OUTPUT's own name.
  const std::string small = dir.Write("small.txt", Paragraphs(2));
  ASSERT_EQ(Pack({"--plain", "--split", small, "-o", dir.Path("small")}).code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("small")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("small-1")));
}

TEST_F(SplitCommand, MarkdownPartsCutAtHeadingsEachWithItsContents) {
  std::string md = "# Handbook\n\n";
  // Each chapter has 40 paragraphs of 77 characters; twelve make about 38000 bytes, enough for two
  // readers. With no --title given, the title comes from the # heading.
  for (int k = 1; k <= 12; ++k) {
    md += "## Chapter " + std::to_string(k) + "\n\n";
    for (int p = 0; p < 40; ++p) md += std::string(70, 'a' + (k % 26)) + " words.\n\n";
  }
  const std::string input = dir.Write("book.md", md);
  const testing::ToolRun run = Pack({"--split", input, "-o", dir.Path("book")});
  ASSERT_EQ(run.code, 0) << run.err;
  auto second = Open("book-2");
  EXPECT_EQ(second->Trimmed(1), "Handbook (2 of 2)");
  EXPECT_EQ(second->Trimmed(2), "Contents");
  EXPECT_EQ(second->Trimmed(4).substr(0, 11), "1. Chapter ");
  // Its first digit leads to its first chapter, which starts the part's text.
  const std::string first_chapter = second->Trimmed(4).substr(3);
  auto jumped = Open("book-2", {}, "1");
  EXPECT_EQ(jumped->Trimmed(2), first_chapter);
}

// A long Markdown text is cut evenly, and refused before it is cut for what no cut can
// mend: a character without a glyph, nesting too deep.
TEST_F(SplitCommand, MarkdownPartsAreEvenAndErrorsComeBeforeTheCut) {
  std::string md = "# Book\n\n";
  for (int k = 1; k <= 60; ++k) {
    md += "## Chapter " + std::to_string(k) + "\n\n";
    for (int p = 0; p < 12; ++p)
      md += "Some words of a paragraph, " + std::string(60, 'w') + ".\n\n";
  }
  const std::string input = dir.Write("book.md", md);
  const testing::ToolRun run = Pack({"--split", input, "-o", dir.Path("book")});
  ASSERT_EQ(run.code, 0) << run.err;
  std::vector<size_t> sizes;
  for (size_t at = run.out.find(" of 30000 bytes"); at != std::string::npos;
       at = run.out.find(" of 30000 bytes", at + 1)) {
    const size_t open = run.out.rfind('(', at);
    sizes.push_back(std::stoul(run.out.substr(open + 1, at - open - 1)));
  }
  ASSERT_GE(sizes.size(), 3u) << run.out;
  for (size_t k = 0; k + 1 < sizes.size(); ++k) {
    EXPECT_GT(sizes[k], *std::max_element(sizes.begin(), sizes.end()) * 3 / 4) << run.out;
  }

  const std::string line = std::to_string(std::count(md.begin(), md.end(), '\n') + 1);
  // A character without a glyph is an error only with --strict; nesting past any real
  // depth always is.
  const struct {
    std::string tail;
    std::vector<std::string> options;
    std::string message;
  } bad[] = {{"Price: 5 \xE2\x82\xAC\n", {"--strict"}, "bad.md:" + line + ":10: error: U+20AC"},
             {std::string(60, '>') + " x\n", {}, "bad.md:" + line + ":1: error: block quotes"}};
  for (const auto& b : bad) {
    std::vector<std::string> args = b.options;
    args.insert(args.end(), {"--split", dir.Write("bad.md", md + b.tail), "-o", dir.Path("bad")});
    const testing::ToolRun refused = Pack(args);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find(b.message), std::string::npos) << refused.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("bad-1")));
}

// The parts are one write: a name that cannot be written (a directory named like part
// 2) leaves the readers already there as they were, and the message says so truly.
TEST_F(SplitCommand, WritesAllPartsOrNone) {
  const std::string input = dir.Write("long.txt", Paragraphs(90));
  dir.Write("long-1", "old part 1");
  std::filesystem::create_directory(dir.Path("long-2"));
  const testing::ToolRun run = Pack({"--plain", "--split", input, "-o", dir.Path("long")});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("long-2: it is a directory, not a regular file; nothing written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.Read("long-1"), "old part 1");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"long-1", "long-2", "long.txt", "selfdoc"}));
}

// Part names keep the output's name and extension; only for DOS are they made 8.3, and
// the last line of a part names the next one as it is written.
TEST_F(SplitCommand, PartNamesAreShortenedForDosOnly) {
  const std::string input = dir.Write("long.txt", Paragraphs(90));
  ASSERT_EQ(Pack({"--plain", "--split", input, "-o", dir.Path("handbook.exe")}).code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("handbook-2.exe")));
  EXPECT_NE(dir.Read("handbook-1.exe").find("Continued in the next reader, handbook-2.exe"),
            std::string::npos);
}

TEST_F(SplitCommand, RefusesWhatCannotBeSplit) {
  const std::string input = dir.Write("t.txt", "text\n");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--split", input, "-o", "-"}, "--split writes several readers: name them with -o"},
      {{"--split", "--raw", input, "-o", "x"}, "--split cuts a text between its lines"},
  };
  for (const Case& c : cases) {
    const testing::ToolRun run = Pack(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// The licences that Debian installs: form feeds and a text of two readers.
TEST_F(SplitCommand, PacksTheSystemsLicences) {
  const std::string licences = "/usr/share/common-licenses/";
  if (!std::filesystem::exists(licences + "GPL-3")) GTEST_SKIP() << "no " << licences;
  for (const char* name : {"GPL-1", "LGPL-2.1"}) {
    const testing::ToolRun run = Pack({"--plain", "--wrap", licences + name, "-o", dir.Path("l")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("form feeds left out"), std::string::npos) << run.out;
  }
  const testing::ToolRun gpl3 =
      Pack({"--plain", "--split", licences + "GPL-3", "-o", dir.Path("gpl")});
  ASSERT_EQ(gpl3.code, 0) << gpl3.err;
  // Without --title the parts are titled with the input's file name.
  EXPECT_EQ(Open("gpl-1")->Trimmed(1), "GPL-3 (1 of 2)");
  EXPECT_EQ(Open("gpl-2")->Trimmed(1), "GPL-3 (2 of 2)");
}

}  // namespace
}  // namespace selfdoc::pack

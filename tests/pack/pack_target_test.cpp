// selfdoc-pack --target: which reader beside selfdoc-pack a new reader is copied from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "pack_test_support.h"

namespace selfdoc::pack {
namespace {

using testing::BlockOf;
using testing::FakeReader;
using testing::RunPackTool;
using testing::ScratchDir;
using testing::Text;

// Lays out a scratch directory the way the packer expects its own to look: three fake readers at
// fixed places, told apart by title, size and first bytes. The packer learns where to look from
// the path in self, though no file of that name is written.
class PackTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.Path("dos"));
    std::filesystem::create_directory(dir.Path("windows"));
    dir.Write("selfdoc", FakeReader("#Linux reader\r"), 0755);
    dir.Write("dos/SELFDOC.EXE", "MZ" + FakeReader("#DOS reader\r"), 0644);
    // A Windows program: the MZ header's word at 3Ch leads to the PE signature.
    std::string windows = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4);
    // The signature starts at offset 2 + 58 + 4 = 64, the 40h in that word. The lengths are given
    // because a literal with zero bytes would otherwise end at the first of them.
    windows += std::string("PE\0\0", 4) + FakeReader("#Windows reader\r");
    dir.Write("windows/selfdoc.exe", windows, 0755);
    input = dir.Write("doc.txt", "Hello\n");
    self = dir.Path("selfdoc-pack");
  }

  testing::ToolRun Pack(std::vector<std::string> args) { return RunPackTool(args, self); }

  ScratchDir dir;
  std::string input, self;
};

TEST_F(PackTarget, ChoosesTheReaderBesideThePacker) {
  struct Case {
    // Empty for the default, which must give the Linux reader.
    std::vector<std::string> target_args;
    const char* reader;  // the file the new reader must be a copy of
  };
  const Case cases[] = {
      {{}, "selfdoc"},
      {{"--target", "linux"}, "selfdoc"},
      {{"--target", "dos"}, "dos/SELFDOC.EXE"},
      {{"--target=dos"}, "dos/SELFDOC.EXE"},
      {{"--target", "windows"}, "windows/selfdoc.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    // The target comes after the input and the output here. The same out is written again for each
    // case, so an existing file has to be replaced.
    std::vector<std::string> args = {input, "-o", dir.Path("out")};
    args.insert(args.end(), c.target_args.begin(), c.target_args.end());
    const testing::ToolRun run = Pack(args);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string original = dir.Read(c.reader), copy = dir.Read("out");
    // The new text has another length than the old one but leaves the file size alone, since it
    // goes into a block of fixed size. The size also tells the two MZ readers apart: the Windows
    // one is 66 bytes longer than the DOS one.
    ASSERT_EQ(copy.size(), original.size());
    EXPECT_EQ(copy.substr(0, 2), original.substr(0, 2));
    EXPECT_EQ(Text(BlockOf(copy).text), "Hello\r");
    // The copy gets the file mode of the reader it copies.
    struct stat st {};
    struct stat from {};
    ASSERT_EQ(stat(dir.Path("out").c_str(), &st), 0);
    ASSERT_EQ(stat(dir.Path(c.reader).c_str(), &from), 0);
    // The mask drops the file type. The DOS reader is 0644 and the others are 0755, so going from
    // linux to dos must also change the mode of the out left by the case before.
    EXPECT_EQ(st.st_mode & 0777, from.st_mode & 0777);
  }
}

TEST_F(PackTarget, ADosReaderUnderANameThatDosCannotRunIsWarnedAbout) {
  struct Case {
    const char* name;
    bool warned;
  };
  // The names without a warning have at most eight characters, one dot and EXE in either case of
  // letters; GUIDE2_A is exactly eight long. The others break this by length, by a longer, missing
  // or different extension, by a space or by a second dot.
  const Case cases[] = {
      {"GUIDE.EXE", false},
      {"guide.exe", false},
      {"A.EXE", false},
      {"GUIDE2_A.EXE", false},
      {"GUIDE-TO-THE-ISLAND.EXE", true},
      {"GUIDE.EXEC", true},
      {"GUIDE", true},
      {"GUIDE.TXT", true},
      {"MY GUIDE.EXE", true},
      {"GUIDE.V1.EXE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ToolRun run = Pack({input, "-o", dir.Path(c.name), "--target", "dos"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path(c.name))) << "written all the same";
    if (c.warned) {
      // The name follows the word warning directly, so the message gives it without its directory.
      EXPECT_NE(run.err.find(std::string("warning: ") + c.name + " is no DOS program name"),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
  // A Linux or Windows reader may have any name.
  const testing::ToolRun linux = Pack({input, "-o", dir.Path("GUIDE-TO-THE-ISLAND.EXE")});
  EXPECT_EQ(linux.err, "");
  const testing::ToolRun windows =
      Pack({input, "-o", dir.Path("Guide to the island.exe"), "--target", "windows"});
  EXPECT_EQ(windows.err, "");
}

TEST_F(PackTarget, ExtractAndCheckWorkOnDosAndWindowsReaders) {
  for (const std::string target : {"dos", "windows"}) {
    SCOPED_TRACE(target);
    const std::string reader = dir.Path("hello-" + target + ".exe");
    ASSERT_EQ(Pack({input, "-o", reader, "--target", target}).code, 0);
    const testing::ToolRun extract = Pack({"--extract", reader});
    ASSERT_EQ(extract.code, 0) << extract.err;
    EXPECT_EQ(extract.out, "Hello\n");
    const testing::ToolRun check = Pack({"--check", "--target", target, input});
    EXPECT_EQ(check.code, 0) << check.err;
    // A reader given to --check is taken apart: its document is what is checked.
    const testing::ToolRun check_reader = Pack({"--check", reader});
    EXPECT_EQ(check_reader.code, 0) << check_reader.err;
    EXPECT_EQ(check_reader.out, reader +
                                    ": a reader whose document fits (6 of 30000 bytes, 1 of "
                                    "6999 lines)\n");
  }
}

TEST_F(PackTarget, CheckOfAReaderReportsWhatItsDocumentBreaks) {
  // FakeReader puts the text in a block without going through the packer's commands, so a line one
  // column over the limit of 80 gets into a reader.
  const std::string wide = dir.Write("wide", FakeReader(std::string(81, 'x') + "\r"), 0755);
  const testing::ToolRun check = Pack({"--check", wide});
  EXPECT_EQ(check.code, 1);
  EXPECT_NE(check.err.find(wide + ":1:81: error: the line is 81 columns wide"), std::string::npos)
      << check.err;
  EXPECT_EQ(check.out, "");
}

TEST_F(PackTarget, PreviewRefusesTheWindowsReader) {
  const testing::ToolRun run = Pack({"--preview", "--target", "windows", input});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("a reader for --target windows does not run here"), std::string::npos)
      << run.err;
}

TEST_F(PackTarget, BadTargetsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--target", "mac", "doc.txt", "-o", "out"},
       "unknown --target mac; choose one of linux, dos, web, windows"},
      {{"--target", "dos", "--reader", "selfdoc", "doc.txt", "-o", "out"},
       "--reader and --target both choose the reader"},
      {{"--extract", "selfdoc", "--target", "dos"}, "--reader and --target are not needed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    // File names become scratch paths and other words stay as they are. As selfdoc then exists,
    // the second case fails for its pair of options and not for a missing file.
    for (const std::string& a : c.args)
      args.push_back(a == "doc.txt" || a == "out" || a == "selfdoc" ? dir.Path(a) : a);
    const testing::ToolRun run = Pack(args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Checked once after the loop, since no refused run may leave an output.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out")));
}

TEST_F(PackTarget, AMissingDosReaderIsNamed) {
  // With the file gone the packer must stop and name it, not fall back to the Linux reader that is
  // still there.
  std::filesystem::remove(dir.Path("dos/SELFDOC.EXE"));
  const testing::ToolRun run = Pack({input, "-o", dir.Path("out"), "--target", "dos"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("dos/SELFDOC.EXE"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace selfdoc::pack

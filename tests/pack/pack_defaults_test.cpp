// selfdoc-pack FILE -o OUT on the texts people have: how the kind of input is chosen,
// what a refusal names first, and the messages and --check answers of hard cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

class PackDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("selfdoc", FakeReader(), 0755);
    self = dir.Path("selfdoc-pack");
  }

  testing::ToolRun Pack(std::vector<std::string> args) { return RunPackTool(args, self); }

  std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

  ScratchDir dir;
  std::string self;
};

// Each file packs with the defaults, read as the kind the table says.
TEST_F(PackDefaults, TheKindOfInputIsChosenByNameAndContents) {
  struct Case {
    const char* name;
    std::string text;
    std::string doc_text;  // DocText, or its start
  };
  const Case cases[] = {
      // A FAQ: a ~ in an address and *roff stay as they are.
      {"FAQ", "See http://example.org/~user and *roff pages.\n",
       "See http://example.org/~user and *roff pages.\r"},
      {"LICENSE", "Copyright (c) 2027 {the authors}\n", "Copyright (c) 2027 {the authors}\r"},
      // A shell's braces are no markup.
      {"NOTES", "echo ${#list} *items\n", "echo ${#list} *items\r"},
      // The markup's own braces make a text one with markup.
      {"guide.txt", "Go to *2{>end}.*\n{#end}The end\n",
       "Go to \x06"
       "2\x0F"
       "2.\x05\rThe end\r"},
      {"README.md", "# Title\n\nSome **bold** text.\n", "#Title\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir.Write(c.name, c.text);
    const testing::ToolRun run = Pack({input, "-o", dir.Path("out")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Text(BlockOf(dir.Read("out")).text).substr(0, c.doc_text.size()), c.doc_text);
  }
  // A plain line too wide is wrapped, with a warning that names it; --strict refuses it.
  const std::string wide =
      dir.Write("NEWS", "short\n" + std::string(50, 'a') + " " + std::string(50, 'b') + "\n");
  const testing::ToolRun run = Pack({wide, "-o", dir.Path("out")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, wide +
                         ":2:1: warning: lines wider than 80 columns are wrapped at blanks (line "
                         "2); --strict refuses them\n");
  EXPECT_EQ(Text(BlockOf(dir.Read("out")).text),
            "short\r" + std::string(50, 'a') + "\r" + std::string(50, 'b') + "\r");
  EXPECT_EQ(Pack({"--strict", wide, "-o", dir.Path("out2")}).code, 1);
}

// A Markdown README with what READMEs hold: emoji, check marks, other scripts, quotes.
TEST_F(PackDefaults, MarkdownCharactersAreTransliteratedWithTheirLines) {
  const std::string input = dir.Write("README.md",
                                      "# Tool \xF0\x9F\x8E\x89\n"
                                      "\n"
                                      "- \xE2\x9C\x94 fast\n"
                                      "- \xE2\x80\x9Csafe\xE2\x80\x9D\n"
                                      "\n"
                                      "Thanks to \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD.\n");
  const testing::ToolRun run = Pack({input, "-o", dir.Path("out")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err,
            input +
                ":4:1: warning: typographic punctuation is written in ASCII (line 4); --strict "
                "refuses them\n" +
                input +
                ":6:1: warning: letters that code page 437 lacks are transliterated to Latin "
                "letters (line 6); --strict refuses them\n" +
                input +
                ":3:1: warning: symbols are written as the nearest glyph of code page 437 (line "
                "3); --strict refuses them\n" +
                input +
                ":1:1: warning: characters that code page 437 cannot show are written as their "
                "names in brackets (line 1); --strict refuses them\n");
  const std::string text = Text(BlockOf(dir.Read("out")).text);
  EXPECT_EQ(text.substr(0, 20), "#Tool [party popper]");
  for (const char* shown : {"\xFB fast", "\"safe\"", "Thanks to Ivan."}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
}

// The first message of a refusal names the kind of input that packs the text.
TEST_F(PackDefaults, ARefusalNamesTheKindThatPacks) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string text;
    std::string first;  // the start of the first line of the messages
  };
  const Case cases[] = {
      {"markup.txt",
       {},
       "A {>label} in {em}text\n*roff is *open\n",
       "selfdoc-pack: IN was read as a text with the selfdoc markup, which it breaks; as plain "
       "text it packs: give --plain"},
      {"asked.txt",
       {"--markup"},
       "*roff\n",
       "selfdoc-pack: IN was read as a text with the selfdoc markup as asked, which it breaks; "
       "as plain text it packs: give --plain"},
      {"notes.md",
       {"--markup"},
       "# Notes\n\n*roff\n",
       "selfdoc-pack: IN looks like Markdown (its name ends in .md)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir.Write(c.name, c.text);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {input, "-o", dir.Path("out")});
    const testing::ToolRun run = Pack(args);
    EXPECT_EQ(run.code, 1);
    std::string first = c.first;
    first.replace(first.find("IN"), 2, input);
    EXPECT_EQ(run.err.substr(0, first.size()), first) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out")));
  }
}

// --check takes a reader apart only when it is one, and reads its input once.
TEST_F(PackDefaults, CheckTellsTextsFromReaders) {
  // A text that begins like a DOS program.
  const std::string mz = dir.Write("mz.txt", "MZ-80K: the user manual\n");
  testing::ToolRun run = Pack({"--check", mz});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, mz + ": fits a reader (24 of 30000 bytes, 1 of 6999 lines)\n");

  // A pipe: its bytes come only once.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "Hello\n", 6), 6);
  close(fds[1]);
  const std::string pipe_path = "/dev/fd/" + std::to_string(fds[0]);
  run = Pack({"--check", pipe_path});
  close(fds[0]);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, pipe_path + ": fits a reader (6 of 30000 bytes, 1 of 6999 lines)\n");

#ifdef SELFDOC_PACK_PATH
  // A program that is no reader (the packer itself holds the page's markers as strings).
  run = Pack({"--check", SELFDOC_PACK_PATH});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("no document block found"), std::string::npos) << run.err;
#endif
}

TEST_F(PackDefaults, MessagesOfHardCases) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // IN is the file, OUT the output
    std::string text;
    int code;
    std::string err;  // exactly; IN stands for the file's path
  };
  const Case cases[] = {
      // A heading's fault, found in the heading and in the title, is told once.
      {"snow.md",
       {"--strict", "--check", "IN"},
       "# Snow \xE2\x98\x83 man\n",
       1,
       "IN:1:8: error: U+2603 '\xE2\x98\x83' has no glyph in code page 437, the PC's character "
       "set; leave out --strict to have it written as '[snowman]'\nselfdoc-pack: IN: 1 error; "
       "it does not fit a reader\n"},
      // NUL is NUL, not the parser's replacement character.
      {"nul.md",
       {"--check", "IN"},
       std::string("a\0b\n", 4),
       1,
       "IN:1:2: error: byte 0 (NUL) is a control character, which a source text cannot hold\n"
       "selfdoc-pack: IN: 1 error; it does not fit a reader\n"},
      // A Latin-1 or Windows-1252 text: its bytes as those characters, then transliterated.
      {"latin1.txt",
       {"--check", "IN"},
       "caf\xE9 \x93q\x94\nok\n",
       0,
       "IN:1:1: warning: the text is not all UTF-8: the bytes that are not are read as "
       "Windows-1252 (Latin-1) (line 1); --strict refuses them\nIN:1:1: warning: typographic "
       "punctuation is written in ASCII (line 1); --strict refuses them\n"},
      {"empty-output.txt",
       {"IN", "-o", ""},
       "x\n",
       2,
       "selfdoc-pack: -o needs a file name, not an empty one\nTry 'selfdoc-pack --help' for "
       "more.\n"},
      // Counts in words of their number.
      {"html.md",
       {"--check", "IN"},
       "# T\n\ntext <b>bold</b> and <i>it</i> <!-- a note -->\n",
       0,
       "IN:3:1: warning: HTML scripts, styles and comments are left out of the document "
       "(line 3): a reader shows text\n"},
      {"long.txt",
       {"--check", "IN"},
       [] {
         std::string s;
         for (int k = 0; k < 7000; ++k) s += "x\n";
         return s;
       }(),
       1,
       "selfdoc-pack: IN is 1 line over what one reader holds (30000 bytes, 6999 lines); "
       "--split writes it as several readers\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = dir.Write(c.name, c.text);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "IN" ? input : a);
    const testing::ToolRun run = Pack(args);
    EXPECT_EQ(run.code, c.code);
    std::string err = c.err;
    for (size_t at = err.find("IN"); at != std::string::npos; at = err.find("IN", at + 1)) {
      err.replace(at, 2, input);
    }
    if (c.code == 1 && std::string(c.name) == "long.txt") {
      EXPECT_EQ(run.err.substr(0, err.size()), err);
    } else {
      EXPECT_EQ(run.err, err);
    }
  }
}

TEST_F(PackDefaults, ExtractTakesItsReaderAfterItsOptions) {
  const std::string reader = dir.Path("selfdoc");
  const testing::ToolRun raw = Pack({"--extract", "--raw", reader});
  EXPECT_EQ(raw.code, 0) << raw.err;
  EXPECT_EQ(raw.out, "#Built-in\rHello\r");
  const testing::ToolRun to_file = Pack({"--extract", "-o", dir.Path("x.txt"), reader});
  EXPECT_EQ(to_file.code, 0) << to_file.err;
  EXPECT_EQ(dir.Read("x.txt"), "Hello\n");
  EXPECT_EQ(Pack({"--extract", "--raw"}).code, 2);
}

// A reader that is not built yet names the command that builds it; a name that the
// target's system does not run is warned about.
TEST_F(PackDefaults, MissingReadersAndExtensions) {
  const std::string input = dir.Write("doc.txt", "Hello\n");
  dir.Write("CMakeCache.txt", "");  // a build folder
  const std::string folder = self.substr(0, self.rfind('/'));
  const testing::ToolRun missing = Pack({input, "--target", "windows", "-o", dir.Path("x.exe")});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err,
            "selfdoc-pack: the reader for --target windows, " + dir.Path("windows/selfdoc.exe") +
                ", is not built yet; build it with: cmake -B " + folder +
                " -DSELFDOC_WINDOWS=ON && cmake --build " + folder + " --target selfdoc_windows\n");

  std::filesystem::create_directory(dir.Path("windows"));
  std::filesystem::create_directory(dir.Path("web"));
  std::string windows = "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0", 4);
  windows += std::string("PE\0\0", 4) + FakeReader();
  dir.Write("windows/selfdoc.exe", windows, 0755);
  const testing::ToolRun exe = Pack({input, "--target", "windows", "-o", dir.Path("guide")});
  EXPECT_EQ(exe.code, 0) << exe.err;
  EXPECT_EQ(exe.err, "selfdoc-pack: warning: " + dir.Path("guide") +
                         " does not end in .exe, so Windows cannot start it so named; name it "
                         "such as " +
                         dir.Path("guide") + ".exe\n");
  EXPECT_EQ(Pack({input, "--target", "windows", "-o", dir.Path("guide.EXE")}).err, "");
}

}  // namespace
}  // namespace selfdoc::pack

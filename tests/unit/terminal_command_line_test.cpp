/*
 * Checks the texts the readers give on the command line: usage, help, version and the hint for a
 * file name given as the colour. Most tests build a document block in memory, ask for the text and
 * search it for phrases that must or must not occur, so wording outside those phrases can change
 * freely. Help also depends on the digest of the manual, which decides whether the reader speaks
 * as selfdoc itself or as a packed document. The hint test works on real files in a temporary
 * directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/block_digest.h"
#include "programs/terminal/command_line.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

TEST(TerminalCommandLine, HelpAndVersionOnlyAsTheOneArgument) {
  struct Case {
    std::vector<std::string> args;
    InfoRequest request;
  };
  const Case cases[] = {
      {{"--help"}, InfoRequest::kHelp},
      {{"--version"}, InfoRequest::kVersion},
      {{}, InfoRequest::kNone},
      {{"3"}, InfoRequest::kNone},
      {{"-h"}, InfoRequest::kNone},
      {{"--HELP"}, InfoRequest::kNone},
      {{"--help", "3"}, InfoRequest::kNone},  // two parameters: both ignored by the reader
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InfoRequestOf(c.args), c.request) << testing::PrintToString(c.args);
  }
}

TEST(TerminalCommandLine, TheUsageNamesTheProgramTheDocumentKeysAndSettings) {
  // The title holds byte 0x82, an e with an acute accent in the PC's character set, and the usage
  // has to give it as the UTF-8 bytes C3 A9.
  const std::string usage =
      UsageText("guide", *MakeBlock("#Caf\x82 guide\rbody\r"), kTerminalReader);
  for (const char* part : {"Usage: guide [COLOUR]", "It carries \"Caf\xC3\xA9 guide\".", "Esc or Q",
                           "F or /", "R or N", "Backspace", "? or F1", "0 to 18", "SELFDOC_ADAPTER",
                           "SELFDOC_PRINTER", "man selfdoc", "(run\nselfdoc without"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // Measures each line up to its newline, so 79 characters pass and 80 fail. The length counts
  // bytes, and text after the last newline is not measured.
  for (size_t start = 0, end; (end = usage.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
  }
  EXPECT_EQ(UsageText("selfdoc", *MakeBlock("no title\r"), kTerminalReader).find("It carries"),
            std::string::npos);
  // Finding the name at position 0 makes this a test of how the text begins.
  EXPECT_EQ(VersionText("selfdoc", kTerminalReader).rfind("selfdoc ", 0), 0u);
  EXPECT_NE(VersionText("guide", kTerminalReader).find("guide (selfdoc "), std::string::npos);
}

// Lengths are in bytes, so an accented letter in UTF-8 counts as two. Text after the last newline
// goes unmeasured.
void ExpectLinesUnder80Columns(const std::string& text) {
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LT(end - start, 80u) << text.substr(start, end - start);
  }
}

TEST(TerminalCommandLine, APackedReaderSpeaksToThePersonWhoReceivedIt) {
  const auto manual = MakeBlock("fselfdoc: the reader's manual\rbody\r");
  // HelpText compares a block with this digest, so a document equal to the manual gets the
  // reader's own usage and a different one gets the text for a packed document.
  const uint64_t manual_digest = BlockDigest(*manual);
  struct Case {
    const char* name;
    std::string text;
    std::vector<const char*> present, absent;
  };
  // The first character of the text sets what the document allows: with "p" or "f" the help speaks
  // of printing or exporting and names SELFDOC_PRINTER, with "#" it does not. The last case leaves
  // its text empty to ask for the manual in other colours.
  const Case cases[] = {
      {"the manual as built keeps the reader's usage",
       "fselfdoc: the reader's manual\rbody\r",
       {"guide shows the document it carries", "man selfdoc", "selfdoc-pack FILE", "P   ",
        "SELFDOC_PRINTER"},
       {"with its own reader"}},
      {"a packed document with a title",
       "#Caf\x82 guide\rbody\r",
       {"guide is a document with its own reader. Its title:\n\n  Caf\xC3\xA9 guide\n",
        "Run it without an argument", "Usage: guide [COLOUR]", "j Enter", "End >", "Esc or Q",
        "0 to 18", "SELFDOC_ADAPTER", "guide --version shows the selfdoc version"},
       {"man selfdoc", "selfdoc-pack", "It carries", "SELFDOC_PRINTER", "print or export"}},
      {"a packed document without a title",
       "body\r",
       {"guide is a document with its own reader.\n\nRun it"},
       {"Its title", "man selfdoc", "SELFDOC_PRINTER"}},
      {"a packed document that may be printed",
       "pT\rbody\r",
       {"Its title:\n\n  T\n", "print or export", "SELFDOC_PRINTER"},
       {"man selfdoc"}},
      {"a packed document that may be exported",
       "fT\rbody\r",
       {"print or export", "SELFDOC_PRINTER"},
       {"man selfdoc"}},
      {"the manual packed anew with other colours is a packed document",
       "",
       {"with its own reader", "selfdoc: the reader's manual"},
       {"man selfdoc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The same text with attribute 0x07 gives another digest, so even the manual counts as a
    // packed document once its colours differ.
    const auto block = c.text.empty() ? MakeBlock("fselfdoc: the reader's manual\rbody\r", 0x07)
                                      : MakeBlock(c.text);
    const std::string help = HelpText("guide", *block, manual_digest, kTerminalReader);
    for (const char* part : c.present) EXPECT_NE(help.find(part), std::string::npos) << part;
    for (const char* part : c.absent) EXPECT_EQ(help.find(part), std::string::npos) << part;
    ExpectLinesUnder80Columns(help);
  }
}

// The Windows reader says what the terminal reader says, in the words of its console.
TEST(TerminalCommandLine, TheWindowsReaderSpeaksAsTheTerminalReaderDoes) {
  const auto manual = MakeBlock("fselfdoc: the reader's manual\rbody\r");
  const uint64_t manual_digest = BlockDigest(*manual);
  struct Case {
    const char* name;
    std::string text;
    std::vector<const char*> present, absent;
  };
  // The absent phrases guard against terminal wording, such as the man page or /dev/lp0, slipping
  // into the Windows texts.
  const Case cases[] = {
      {"the manual as built",
       "fselfdoc: the reader's manual\rbody\r",
       {"Usage: guide.exe [COLOUR]", "It carries \"selfdoc: the reader's manual\".",
        "on rows 2 to 24", "SELFDOC_PRINTER  where the printer port LPT1 goes: a file, a device",
        "SELFDOC_CONSOLE", "Ctrl-Break", "selfdoc-pack --target windows"},
       {"man selfdoc", "/dev/lp0", "with its own reader"}},
      {"a packed document with a title that may not be printed",
       "#Caf\x82 guide\rbody\r",
       {"guide.exe is a document with its own reader. Its title:\n\n  Caf\xC3\xA9 guide\n",
        "console window", "Esc or Q", "SELFDOC_ADAPTER", "SELFDOC_CONSOLE",
        "guide.exe --version shows the selfdoc version"},
       {"SELFDOC_PRINTER", "print or export", "in the terminal", "man selfdoc", "selfdoc-pack"}},
      {"a packed document that may be printed",
       "pT\rbody\r",
       {"Its title:\n\n  T\n", "print or export", "SELFDOC_PRINTER", "LPT2 or COM1"},
       {"/dev/lp0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string help =
        HelpText("guide.exe", *MakeBlock(c.text), manual_digest, kWindowsReader);
    for (const char* part : c.present) EXPECT_NE(help.find(part), std::string::npos) << part;
    for (const char* part : c.absent) EXPECT_EQ(help.find(part), std::string::npos) << part;
    ExpectLinesUnder80Columns(help);
  }
  // The reader under its own name says the version alone, as the terminal reader does.
  EXPECT_EQ(VersionText("selfdoc.exe", kWindowsReader), VersionText("selfdoc", kTerminalReader));
  // The name is matched in any case and with its extension, while another program name, as in the
  // next check, is followed by selfdoc and the version in brackets.
  EXPECT_EQ(VersionText("SELFDOC.EXE", kWindowsReader), VersionText("selfdoc", kTerminalReader));
  EXPECT_EQ(VersionText("guide.exe", kWindowsReader).rfind("guide.exe (selfdoc ", 0), 0u);
}

TEST(TerminalCommandLine, AFileGivenAsTheColourGetsAHowToReadIt) {
  // The process number keeps test runs at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("selfdoc-hint-" + std::to_string(::getpid()));
  fs::create_directories(dir / "folder");
  for (const char* name : {"notes.txt", "LICENSE", "it's mine.md", "-1"}) {
    std::ofstream(dir / name) << "text\n";
  }
  const fs::path old = fs::current_path();
  // The arguments are relative names, so the files are found only from inside this directory. The
  // old directory is restored before the removal at the end, as some systems refuse to remove the
  // current one.
  fs::current_path(dir);
  struct Case {
    const char* argument;
    const char* hint;  // empty: none
  };
  // The suggested output name drops the extension, or adds "-reader" when there is none, so that
  // it never equals the input: notes.txt gives notes, LICENSE gives LICENSE-reader. A name with a
  // blank or an apostrophe is quoted for the shell, and one with a leading dash gets "./" so that
  // it is not taken for an option. A missing file, a folder and an empty argument give no hint.
  const Case cases[] = {
      {"notes.txt",
       "To read the file notes.txt, make a reader of it: selfdoc-pack notes.txt -o notes (or see "
       "it at once: selfdoc-pack --preview notes.txt)\n"},
      {"LICENSE",
       "To read the file LICENSE, make a reader of it: selfdoc-pack LICENSE -o LICENSE-reader (or "
       "see it at once: selfdoc-pack --preview LICENSE)\n"},
      {"it's mine.md",
       "To read the file 'it'\\''s mine.md', make a reader of it: selfdoc-pack 'it'\\''s mine.md' "
       "-o 'it'\\''s mine' (or see it at once: selfdoc-pack --preview 'it'\\''s mine.md')\n"},
      {"-1",
       "To read the file ./-1, make a reader of it: selfdoc-pack ./-1 -o ./-1-reader (or see it "
       "at once: selfdoc-pack --preview ./-1)\n"},
      {"missing.txt", ""},
      {"folder", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadFileHint(c.argument), c.hint) << c.argument;
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace selfdoc

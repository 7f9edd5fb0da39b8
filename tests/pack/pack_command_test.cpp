// selfdoc-pack's command line, run in-process on files in a scratch directory, with a
// stand-in reader: program bytes around one document block.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

#include "document/document_block.h"
#include "pack_test_support.h"
#include "packer/source_text.h"

namespace selfdoc::pack {
namespace {

using testing::BlockOf;
using testing::Bytes;
using testing::FakeReader;
using testing::RunPackTool;
using testing::ScratchDir;
using testing::Text;

const char kDoc[] =
    "Contents\n"
    "  *1{>end}.* To the end\n"
    "{#end}The end\n";

// Gives each test a fresh scratch folder holding one reader and one source text. Tests that
// compare the whole list of names in the folder rely on this starting state, so a file added here
// must be added to those lists too.
class PackCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name selfdoc matters: without --reader the tool looks for a file so named beside its own
    // path. Mode 0751 is an unusual one, so that a copy made with some ordinary default mode would
    // be noticed.
    reader = dir.Write("selfdoc", FakeReader(), 0751);
    input = dir.Write("doc.txt", kDoc);
    // Just a path, with no file made there. It tells the tool which folder to search for the
    // default reader, and so selfdoc-pack is absent from the expected folder listings.
    self = dir.Path("selfdoc-pack");
  }

  // Hands the tool self as its program path, so a run that names no reader picks up the one SetUp
  // wrote. A test that needs another program path calls RunPackTool itself.
  testing::ToolRun Pack(std::vector<std::string> args) { return RunPackTool(args, self); }

  ScratchDir dir;
  std::string reader, input, self;
};

TEST_F(PackCommand, WritesACopyOfTheReaderWithTheNewBlock) {
  // The three colours are deliberately spelt differently, in lower case and with a 0x prefix, and
  // must come out as plain byte values in the block below.
  const testing::ToolRun run = Pack({input, "-o", dir.Path("out"), "--title", "Doc", "--output",
                                     "print", "--colours", "07,0e,0x70"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("out: a reader carrying"), std::string::npos);

  const std::string before = dir.Read("selfdoc");
  const std::string after = dir.Read("out");
  ASSERT_EQ(after.size(), before.size());
  // The block has a fixed size, so packing overwrites it in place: the bytes before this offset
  // and those from offset + kDocumentBlockSize on must equal the reader's, and the file keeps its
  // length.
  const size_t offset = LocateBlock(Bytes(after), "out");
  EXPECT_EQ(after.substr(0, offset), before.substr(0, offset));
  EXPECT_EQ(after.substr(offset + kDocumentBlockSize), before.substr(offset + kDocumentBlockSize));

  const DecodedBlock block = BlockOf(after);
  EXPECT_EQ(Text(block.text),
            "pDoc\rContents\r  \x06"
            "1\x0F"
            "3.\x05 To the end\rThe end\r");
  // The order is that of --colours: title and status rows, normal text, highlighted text.
  EXPECT_EQ(block.attributes, (Attributes{0x07, 0x0E, 0x70}));
  // The filler after the text is blanks.
  const std::string filler =
      after.substr(offset + kDocTextOffset + block.text.size(), kDocCapacity - block.text.size());
  EXPECT_EQ(filler, std::string(filler.size(), ' '));

  struct stat st {};
  ASSERT_EQ(stat(dir.Path("out").c_str(), &st), 0);
  // The copy takes the reader's permission bits, so it can be run just as the reader can.
  EXPECT_EQ(st.st_mode & 0777, 0751u);
  EXPECT_EQ(dir.Read("doc.txt"), kDoc);
  // An exact listing also proves that no temporary file stayed behind.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "out", "selfdoc"}));
}

TEST_F(PackCommand, DefaultsAndChoices) {
  // With no title, output or colour options the text starts straight with the document and the
  // block carries the delivered attributes.
  ASSERT_EQ(Pack({input, "-o", dir.Path("plain")}).code, 0);
  const DecodedBlock plain = BlockOf(dir.Read("plain"));
  EXPECT_EQ(plain.attributes, DeliveredAttributes());
  EXPECT_EQ(Text(plain.text).substr(0, 9), "Contents\r");  // no title line

  ASSERT_EQ(Pack({input, "-o", dir.Path("titled"), "--title=T"}).code, 0);
  EXPECT_EQ(Text(BlockOf(dir.Read("titled")).text).substr(0, 3), "#T\r");

  ASSERT_EQ(Pack({"--scheme", "5", input, "-o", dir.Path("scheme")}).code, 0);
  // A scheme number is stored as its three attributes; the block keeps no trace of the number,
  // which is why extracting later reports --colours.
  EXPECT_EQ(BlockOf(dir.Read("scheme")).attributes, (Attributes{0x4F, 0x0F, 0x0E}));

  // --reader instead of the selfdoc beside the program; packing a reader in place.
  const std::string other = dir.Write("other", FakeReader("x\r"), 0700);
  // Reader and output are the same file, so its old bytes must have been taken in before they are
  // replaced. The old document was "x", so finding "Contents" shows that the new one went in.
  ASSERT_EQ(Pack({input, "--reader", other, "-o", other}).code, 0);
  EXPECT_EQ(Text(BlockOf(dir.Read("other")).text).substr(0, 9), "Contents\r");

  // Raw input is already in the block's form, title line included, and must arrive byte for byte.
  // The literal is split after 0x06 because the b of "bytes" is a hex digit and would join the
  // escape.
  const std::string raw = dir.Write("doc.raw",
                                    "fRaw\r\x06"
                                    "bytes\x05\r");
  ASSERT_EQ(Pack({"--raw", raw, "-o", dir.Path("raw")}).code, 0);
  EXPECT_EQ(Text(BlockOf(dir.Read("raw")).text),
            "fRaw\r\x06"
            "bytes\x05\r");
}

TEST_F(PackCommand, DocumentBreakingARuleIsRefusedAndNothingWritten) {
  dir.Write("bad.txt", "good\n" + std::string(81, 'x') + "\n2{>9}\n");
  const testing::ToolRun run = Pack({dir.Path("bad.txt"), "-o", dir.Path("out")});
  // Code 1 means that the document was refused; bad usage and files that cannot be read or written
  // give 2.
  EXPECT_EQ(run.code, 1);
  const std::string bad = dir.Path("bad.txt");
  EXPECT_NE(
      run.err.find(bad + ":2:81: error: the line is 81 columns wide; a line shows at most 80"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(bad + ":3:2: error: menu target 9 is not a line of the document: targets "
                               "run from 1 to 3"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("2 errors; nothing written"), std::string::npos);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.txt", "doc.txt", "selfdoc"}));
}

TEST_F(PackCommand, UnusableReadersAreRefused) {
  // A well-formed block to cut and join into broken readers. It starts with a two-byte length
  // field, and the marker follows at offset 2.
  const std::string block = Text(EncodeBlock(Bytes("x\r"), DeliveredAttributes()));
  struct Case {
    const char* name;
    std::string exe;
    const char* message;
  };
  // The offsets follow from the block's size: the first marker is at 2, and the second at 30011 +
  // 7 for "between" + 2 = 30020. Dropping the first two bytes puts the marker at offset 0, leaving
  // no place for the length field before it. Two 0xFF bytes in that field read as 65535.
  const Case cases[] = {
      {"no marker", "just a program", "no document block found"},
      {"two markers", block + "between" + block, "2 block markers (at offsets 2, 30020)"},
      {"cut short", block.substr(0, 20000), "has no room for a whole 30011-byte document block"},
      {"marker at the start", block.substr(2), "has no room"},
      {"bad length", "\xFF\xFF" + block.substr(2),
       "has the length field 65535, outside 1 to 30001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the folder listing expected below is the same for
    // every case.
    const std::string reader_path = dir.Write("reader", c.exe, 0755);
    const testing::ToolRun run = Pack({input, "--reader", reader_path, "-o", dir.Path("out")});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "reader", "selfdoc"}));

    // Extracting finds the block by the same rules as packing, so it must fail with the same
    // message and code.
    const testing::ToolRun extract = Pack({"--extract", reader_path});
    EXPECT_EQ(extract.code, 2);
    EXPECT_NE(extract.err.find(c.message), std::string::npos) << extract.err;
  }
  EXPECT_EQ(Pack({input, "--reader", dir.Path("missing"), "-o", dir.Path("out")}).code, 2);
}

TEST_F(PackCommand, OutputThatCannotBeWrittenLeavesNothingBehind) {
  // An existing directory in OUTPUT's place: the rename fails after the temporary file was
  // written, and the temporary file goes.
  std::filesystem::create_directory(dir.Path("taken"));
  const testing::ToolRun into_dir = Pack({input, "-o", dir.Path("taken")});
  EXPECT_EQ(into_dir.code, 2);
  EXPECT_NE(into_dir.err.find("cannot write " + dir.Path("taken")), std::string::npos);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "selfdoc", "taken"}));
  // Looks inside the directory as well as beside it, since a stray file could have landed in
  // either place.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("taken")));

  // The parent folder does not exist, and the tool must not create it: the listing afterwards has
  // no entry named missing.
  const testing::ToolRun no_dir = Pack({input, "-o", dir.Path("missing/out")});
  EXPECT_EQ(no_dir.code, 2);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "selfdoc", "taken"}));

  // OUTPUT naming INPUT is refused before anything is read or written.
  const testing::ToolRun over_input = Pack({input, "-o", input});
  EXPECT_EQ(over_input.code, 2);
  // The code alone would not show that the source text survived, so its contents are compared too.
  EXPECT_EQ(dir.Read("doc.txt"), kDoc);
}

TEST_F(PackCommand, MissingDefaultReaderSaysHowToNameOne) {
  // An empty folder as the program's home, so the search for the default reader fails while the
  // input and output paths stay good.
  ScratchDir elsewhere;
  const testing::ToolRun run =
      RunPackTool({input, "-o", dir.Path("out")}, elsewhere.Path("selfdoc-pack"));
  EXPECT_EQ(run.code, 2);
  // Compares the whole message, so the path tried, the system's reason and the list of targets are
  // all fixed here; a new target needs a change to this text.
  EXPECT_EQ(run.err, "selfdoc-pack: cannot read the reader " + elsewhere.Path("selfdoc") +
                         ", the default one beside selfdoc-pack: No such file or directory; "
                         "name the reader to copy with --reader PATH, or choose one with --target "
                         "(linux, dos, web, windows)\n");
}

TEST_F(PackCommand, InputLargerThanAnyDocumentIsRefusedUnread) {
  // One byte over the limit of 960000. The single line is also far too wide, yet the size message
  // must be the whole of the error output, so the size is judged before the text is converted.
  const std::string big = dir.Write("big.txt", std::string(960001, 'x'));
  const testing::ToolRun run = Pack({big, "-o", dir.Path("out")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "selfdoc-pack: " + big +
                         ": more than 960000 bytes, far more than a source text of a document of "
                         "30000 bytes takes; --split packs a text of up to 4194304 bytes as "
                         "several readers; nothing read past that\n");
  // A device that never ends: the same, in bounded memory.
  const std::string zero = dir.Path("zero");
  // Device 1,5 is /dev/zero on Linux. Making a node takes a privilege that ordinary users lack, so
  // the test skips here, after the first half has already been checked.
  if (mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
    GTEST_SKIP() << "cannot make a device node here";
  }
  const testing::ToolRun endless = Pack({"--check", "--raw", zero});
  EXPECT_EQ(endless.code, 1);
  EXPECT_NE(endless.err.find(": more than 960000 bytes"), std::string::npos) << endless.err;
}

TEST_F(PackCommand, SplitTakesATextLargerThanOneReadersInput) {
  // Just over what one reader's input may be: --split makes readers of it all.
  std::string text;
  // Stops at the first line that takes the text past 960000 bytes, so it is over by less than one
  // line. The lines stay under 80 columns, so none is wrapped and each keeps its length.
  for (int k = 1; text.size() <= 960000; ++k) {
    text += "Line " + std::to_string(k) + " of a changelog far longer than one reader.\n";
  }
  const std::string big = dir.Write("big.txt", text);
  const testing::ToolRun run = Pack({"--split", big, "-o", dir.Path("big")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path("big-1")));
  // 32 readers of 30000 bytes hold exactly 960000, and the text is longer than that, so there must
  // be a part 33. The total is left open.
  EXPECT_NE(run.out.find("part 33 of"), std::string::npos) << run.out;

  // --split has a limit of its own: 4 << 20 is 4194304, and this is one byte more.
  const std::string huge = dir.Write("huge.txt", std::string((4u << 20) + 1, 'x'));
  const testing::ToolRun refused = Pack({"--split", huge, "-o", dir.Path("huge")});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find(": more than 4194304 bytes"), std::string::npos) << refused.err;
}

TEST_F(PackCommand, OutputThatIsNoRegularFileIsRefusedUntouched) {
  // Opening a FIFO for writing blocks until someone reads from it, so the tool has to find out
  // what the path is before it opens it; otherwise this test would hang.
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.Path("folder"));
  struct Case {
    std::string path;
    const char* kind;
  };
  std::vector<Case> cases = {{fifo, "a FIFO"}, {dir.Path("folder"), "a directory"}};
  const std::string device = dir.Path("device");
  // Device 1,3 is /dev/null on Linux. Where the node cannot be made the case is left out and the
  // FIFO and the directory are still tested.
  if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
    cases.push_back({device, "a device"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Packing and extracting both write to -o, and both must refuse with the same words.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{input, "-o", c.path},
          std::vector<std::string>{"--extract", reader, "-o", c.path}}) {
      const testing::ToolRun run = Pack(args);
      EXPECT_EQ(run.code, 2);
      EXPECT_EQ(run.err, "selfdoc-pack: cannot write " + c.path + ": it is " + c.kind +
                             ", not a regular file; nothing written\n");
    }
    // Uses lstat to look at the entry itself. Had the tool renamed a finished file over the path,
    // a regular file would stand here now.
    struct stat st {};
    ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
  }
}

TEST_F(PackCommand, OutputThroughASymbolicLinkReplacesItsTarget) {
  std::filesystem::create_directory(dir.Path("real"));
  const std::string target = dir.Write("real/guide", "old reader");
  const std::string link = dir.Path("guide");
  std::filesystem::create_symlink("real/guide", link);  // relative to the link's folder
  ASSERT_EQ(Pack({input, "-o", link}).code, 0);
  // A rename onto the link's own path would replace the link with a regular file, so the link must
  // be resolved first and the file it points to replaced.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "real/guide");
  EXPECT_EQ(Text(BlockOf(dir.Read("real/guide")).text).substr(0, 9), "Contents\r");
  EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("real"))->path().filename(), "guide");

  // A link to a file not there yet: the file is made where the link points.
  std::filesystem::create_symlink("real/new", dir.Path("dangling"));
  ASSERT_EQ(Pack({input, "-o", dir.Path("dangling")}).code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("real/new")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling")));
}

TEST_F(PackCommand, DashAsOutputWritesTheReaderToStandardOutput) {
  const testing::ToolRun run = Pack({input, "-o", "-"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Text(BlockOf(run.out).text).substr(0, 9), "Contents\r");
  EXPECT_EQ(run.out.size(), FakeReader().size());
  // The summary moves to standard error, because standard output now carries the program's bytes
  // and extra text would spoil them.
  EXPECT_NE(run.err.find("standard output: a reader carrying"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "selfdoc"}));
}

TEST_F(PackCommand, SummaryCountsTransliteratedCharacters) {
  // Of the accented letters, code page 437 has á and ó but lacks Č, Ł and ź, hence 3
  // transliterated. Each letter becomes one byte: 6 + 1 blank + 4 + the line end makes 12. The d
  // starts a new literal because it would otherwise extend the hex escape.
  dir.Write("names.txt",
            "\xC4\x8C\xC3\xA1slav \xC5\x81\xC3\xB3"
            "d\xC5\xBA\n");
  // Transliteration is the default; --translit is what it was, and --strict refuses.
  for (const char* option : {"--translit", "--plain"}) {
    const testing::ToolRun run = Pack({option, dir.Path("names.txt"), "-o", dir.Path("out")});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("(12 of 30000 bytes, 1 of 6999 lines, 3 letters transliterated)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, dir.Path("names.txt") +
                           ":1:1: warning: letters that code page 437 lacks are transliterated "
                           "to Latin letters (line 1); --strict refuses them\n");
  }
  const testing::ToolRun check = Pack({"--check", dir.Path("names.txt")});
  EXPECT_NE(check.out.find("3 letters transliterated"), std::string::npos) << check.out;
  // The same text now fails with code 1, and the message tells what leaving out --strict would
  // give: the first letter written as C.
  const testing::ToolRun strict = Pack({"--check", "--strict", dir.Path("names.txt")});
  EXPECT_EQ(strict.code, 1);
  EXPECT_NE(strict.err.find("leave out --strict to have it written as 'C'"), std::string::npos)
      << strict.err;
}

TEST_F(PackCommand, CheckWritesNothing) {
  const testing::ToolRun good = Pack({"--check", input});
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_NE(good.out.find("fits a reader (37 of 30000 bytes, 3 of 6999 lines)"), std::string::npos)
      << good.out;

  dir.Write("bad.txt", "*open\n");
  // --markup is needed for this to be an error: by default a lone asterisk in a text without the
  // markup's braces is kept as an ordinary character.
  const testing::ToolRun bad = Pack({"--check", "--markup", dir.Path("bad.txt")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("bad.txt:1:1: error: emphasis opened"), std::string::npos);

  // A title wider than the row is a warning only.
  const testing::ToolRun wide = Pack({"--check", "--title", std::string(80, 't'), input});
  EXPECT_EQ(wide.code, 0);
  EXPECT_NE(wide.err.find("--title:1:80: warning: the title is 80 columns wide"),
            std::string::npos);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.txt", "doc.txt", "selfdoc"}));
}

TEST_F(PackCommand, CheckWarnsOfChosenColoursThatAMonochromeScreenLoses) {
  struct Case {
    std::vector<std::string> colours;
    std::vector<std::string> warnings;  // the parts of each warning, in order
  };
  // On a monochrome adapter the hue is lost and just a few looks remain: 00, 08 and 80 show
  // nothing, 01 is underlined, 70 is reversed, and the bit worth 8 makes text bright. So 0E and 0F
  // both appear as bright text and cannot be told apart, and neither can 02 and 03, while 07 and
  // 0F differ.
  const Case cases[] = {
      {{}, {}},  // the delivered colours
      {{"--colours", "70,07,0F"}, {}},
      {{"--colours", "70,01,0F"}, {}},  // underlined, bright
      {{"--scheme", "1"}, {"the title and status rows (attribute 80) show nothing"}},
      {{"--scheme", "6"},
       {"the title and status rows (attribute 80) show nothing",
        "highlighted text (attribute 03) looks the same as normal text (attribute 02)"}},
      {{"--colours", "00,07,70"}, {"the title and status rows (attribute 00) show nothing"}},
      {{"--colours", "70,08,0F"}, {"normal text (attribute 08) shows nothing"}},
      {{"--colours", "70,0E,0F"},
       {"highlighted text (attribute 0F) looks the same as normal text (attribute 0E)"}},
      {{"--colours", "07,07,0F"},
       {"the title and status rows (attribute 07) look the same as normal text (attribute 07)"}},
  };
  for (const Case& c : cases) {
    // The second element is the value given to the option, such as "70,0E,0F", which names the
    // case in a failure.
    SCOPED_TRACE(c.colours.empty() ? "delivered" : c.colours[1]);
    std::vector<std::string> args = {"--check", input};
    args.insert(args.end(), c.colours.begin(), c.colours.end());
    const testing::ToolRun run = Pack(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("fits a reader"), std::string::npos);
    size_t at = 0;
    for (const std::string& warning : c.warnings) {
      // Each search starts where the previous warning was found, so the warnings must come in the
      // listed order. The assertion below ends the test on a miss, before npos could be used as a
      // start.
      at = run.err.find("warning: on a monochrome screen " + warning, at);
      ASSERT_NE(at, std::string::npos) << run.err;
    }
    // A case with warnings is checked just for the listed ones; a case without any must leave
    // standard error quite empty.
    if (c.warnings.empty()) {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(PackCommand, BadUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string in = input;
  // The messages are matched as parts, and the line end after --frobnicate matters: it shows that
  // no "did you mean" follows when no option is close. Names such as x and r need not exist,
  // because the command line is judged before files are opened. "1FF" is refused as it does not
  // fit in a byte.
  const Case cases[] = {
      {{}, "no INPUT given"},
      {{in}, "no OUTPUT given"},
      {{in, "x", "-o", "y"}, "one INPUT at a time"},
      {{"--frobnicate", in}, "unknown option --frobnicate\n"},
      {{in, "-o"}, "-o needs a file name"},
      {{"--title"}, "--title needs a value"},
      {{"--output", "print", in, "-o", "y"}, "--output needs a title line"},
      {{"--title", "T", "--output", "out.exe", in}, "--output takes none, print or file"},
      {{"--colours", "70,1E", in, "-o", "y"}, "--colours takes three hexadecimal"},
      {{"--colours", "70,1E,1FF", in, "-o", "y"}, "--colours takes three hexadecimal"},
      {{"--scheme", "19", in, "-o", "y"}, "--scheme takes a colour scheme number from 0 to 18"},
      {{"--scheme", "1", "--colours", "1,2,3", in, "-o", "y"}, "give one of them"},
      {{"--raw", "--title", "T", in, "-o", "y"}, "with --raw the title line is part"},
      {{"--check", in, "-o", "y"}, "--check writes nothing"},
      {{"--extract", "r", in}, "--extract READER takes no INPUT"},
      {{"--extract", "r", "--title", "T"}, "--extract takes only --raw and -o"},
      {{"--extract", "r", "--check"}, "cannot be given together"},
      {{"--extract", "r", "--plain"}, "--extract takes only --raw and -o"},
      {{"--markup", "--wrap", in, "-o", "y"}, "--wrap wraps only text without markup"},
      {{"--strict", "--translit", in, "-o", "y"}, "--strict refuses the characters"},
      {{"--raw", "--strict", in, "-o", "y"}, "--strict cannot be given with it"},
      {{"--raw", "--plain", in, "-o", "y"}, "--plain cannot be given with it"},
      {{"--raw", "--translit", in, "-o", "y"}, "--translit cannot be given with it"},
      {{"--preview", in, "-o", "y"}, "--preview leaves no file; -o cannot be given"},
      {{"--preview", "--check", in}, "--preview and --check cannot be given together"},
      {{"--preview"}, "no INPUT given"},
      {{"--preview", "--target", "dos", in}, "a reader for --target dos does not run here"},
      {{"--targte", "dos", in, "-o", "y"}, "unknown option --targte; did you mean --target?"},
      // The option probably meant, for a slip of the hand.
      {{"--colour", "70,1E,1F", in, "-o", "y"}, "unknown option --colour; did you mean --colours?"},
      {{"--tilte=Guide", in, "-o", "y"}, "unknown option --tilte=Guide; did you mean --title?"},
      {{"--preveiw", in}, "unknown option --preveiw; did you mean --preview?"},
      {{"-raw", in, "-o", "y"}, "unknown option -raw; did you mean --raw?"},
      {{"--Plain", in, "-o", "y"}, "unknown option --Plain; did you mean --plain?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const testing::ToolRun run = Pack(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Usage errors add this pointer to the help.
    EXPECT_NE(run.err.find("Try 'selfdoc-pack --help'"), std::string::npos);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc.txt", "selfdoc"}));
}

TEST_F(PackCommand, HelpAndVersion) {
  const testing::ToolRun help = Pack({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage: selfdoc-pack [OPTIONS] INPUT -o OUTPUT"), std::string::npos);
  // Every line fits a terminal of 80 columns with the cursor after it.
  const testing::ToolRun blockgen = testing::RunBlockgenTool({"--help"});
  for (const std::string* text : {&help.out, &blockgen.out}) {
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
      // 79, not 80: on many terminals a character in the last column can make the cursor wrap and
      // leave a blank line.
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
  const testing::ToolRun version = Pack({"--version"});
  EXPECT_EQ(version.code, 0);
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(version.out.rfind("selfdoc-pack ", 0), 0u);
}

TEST_F(PackCommand, ExtractThenPackGivesTheSameReader) {
  ASSERT_EQ(Pack({input, "-o", dir.Path("r1"), "--title", "It's mine", "--output", "file",
                  "--scheme", "12"})
                .code,
            0);

  const testing::ToolRun extract = Pack({"--extract", dir.Path("r1"), "-o", dir.Path("x.txt")});
  ASSERT_EQ(extract.code, 0) << extract.err;
  // The label is gone, since the block stores the line number alone: {>end} comes back as {>3},
  // and {#end} disappears. The title line is left out because it came from an option.
  EXPECT_EQ(dir.Read("x.txt"), "Contents\n  *1{>3}.* To the end\nThe end\n");
  // The options that the source text cannot hold, ready to be given again.
  const std::string add = "add: --title 'It'\\''s mine' --output file --colours 30,1F,1E\n";
  EXPECT_NE(extract.err.find(add), std::string::npos) << extract.err;

  ASSERT_EQ(Pack({dir.Path("x.txt"), "-o", dir.Path("r2"), "--title", "It's mine", "--output",
                  "file", "--colours", "30,1F,1E"})
                .code,
            0);
  // Compares the whole files, so program bytes, length field, text, filler and colours must all
  // agree.
  EXPECT_EQ(dir.Read("r2"), dir.Read("r1"));

  // The same with the raw bytes.
  const testing::ToolRun raw =
      Pack({"--extract", dir.Path("r1"), "--raw", "-o", dir.Path("x.raw")});
  ASSERT_EQ(raw.code, 0);
  EXPECT_EQ(dir.Read("x.raw"), Text(BlockOf(dir.Read("r1")).text));
  // Raw bytes include the title line, so neither --title nor --output is suggested; the colours
  // lie outside the text and still have to be given.
  EXPECT_NE(raw.err.find("add: --colours 30,1F,1E --raw\n"), std::string::npos) << raw.err;
  ASSERT_EQ(Pack({"--raw", dir.Path("x.raw"), "-o", dir.Path("r3"), "--colours", "30,1F,1E"}).code,
            0);
  EXPECT_EQ(dir.Read("r3"), dir.Read("r1"));
}

TEST_F(PackCommand, ExtractWarnsOfBytesASourceTextCannotHold) {
  // The length 4 is passed because a plain C string would end at the zero byte. Such a byte brings
  // a warning but does not stop the extraction.
  const std::string odd = dir.Write("odd", FakeReader(std::string("a\0b\r", 4)), 0755);
  const testing::ToolRun run = Pack({"--extract", odd});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find(odd + ": warning: the document holds bytes that a source text cannot "
                               "hold (such as byte 0)"),
            std::string::npos)
      << run.err;
  // The fixture's reader has the delivered colours and no output choice, so the title is the one
  // option listed.
  EXPECT_EQ(Pack({"--extract", reader}).err,
            "selfdoc-pack: the title line is not part of the "
            "extract; to pack it as it was, add: --title "
            "'Built-in'\n");
}

TEST_F(PackCommand, ExtractToStandardOutputWarnsOfBrokenRules) {
  // The document breaks two rules: it has a menu target 9 in 3 lines and no line end at its close.
  // Extraction still succeeds, so that a faulty document can be got out and mended.
  const std::string broken = dir.Write("broken",
                                       FakeReader("#T\r1\x0F"
                                                  "9\rno end"),
                                       0755);
  const testing::ToolRun run = Pack({"--extract", broken});
  EXPECT_EQ(run.code, 0);
  // The missing line end is supplied in the extracted text.
  EXPECT_EQ(run.out, "1{>9}\nno end\n");
  EXPECT_NE(run.err.find(broken + ":2:2: warning: menu target 9"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(":3:6: warning: the text does not end with a line end"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("add: --title 'T'\n"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace selfdoc::pack

#ifdef SELFDOC_READER_PATH
namespace selfdoc::pack {
namespace {

// The reader as built: one block, whose built-in manual reads back to the same bytes and
// which takes a new document.
TEST(BuiltReader, ManualReadsBackAndANewDocumentGoesIn) {
  const std::vector<uint8_t> exe =
      ReadWholeFile(SELFDOC_READER_PATH, "the reader", kProgramFileLimit);
  const DecodedBlock manual = DecodeBlock(exe, LocateBlock(exe, "selfdoc"), "selfdoc");
  const ExtractedDocument doc = ExtractDocument(manual.text);
  // Title and output choice are passed beside the source, as extraction separated them from it;
  // converting must join them again into the same first line.
  const ConvertedText again = ConvertSource(doc.source, "manual", {doc.title, doc.output});
  EXPECT_TRUE(again.ok());
  EXPECT_EQ(again.text, manual.text);

  ScratchDir dir;
  const std::string input = dir.Write("doc.txt", "hello\n");
  // Names the built reader explicitly, as the scratch folder holds no selfdoc for the default
  // search to find.
  const testing::ToolRun run = RunPackTool(
      {input, "--reader", SELFDOC_READER_PATH, "-o", dir.Path("mine")}, dir.Path("selfdoc-pack"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Text(BlockOf(dir.Read("mine")).text), "hello\r");
  struct stat st {};
  ASSERT_EQ(stat(dir.Path("mine").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0100, 0u);  // executable, as the reader is
}

}  // namespace
}  // namespace selfdoc::pack
#endif

// A DOS reader made by selfdoc-pack --target dos from a UTF-8 text, run under DOSBox: it
// shows the text in the PC's characters, jumps from its menu, and gives the text back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dos_machine.h"

namespace selfdoc::dosbox {
namespace {

// The command's status; its output goes to `log`.
int Shell(const std::string& command, const std::string& log) {
  return std::system((command + " >'" + log + "' 2>&1").c_str());
}

const char kGuide[] =
    "{#top}╔══════╗\n"
    " ║ *Café* ║\n"
    " ╚══════╝\n"
    " *1{>end}.* To the end\n"
    "{#end}The end, 4½ hours away\n";

TEST(PackedDosReader, ShowsItsUtf8TextUnderDosBox) {
  ScratchFolder disk;
  WriteFile(disk.File("guide.txt"), kGuide);
  const std::string pack = SELFDOC_PACK_PATH;
  const std::string log = disk.File("pack.log");
  ASSERT_EQ(Shell(pack + " '" + disk.File("guide.txt") + "' -o '" + disk.File("GUIDE.EXE") +
                      "' --target dos --title Guide",
                  log),
            0)
      << ReadFile(log);
  ASSERT_EQ(ReadFile(disk.File("GUIDE.EXE")).substr(0, 2), "MZ");

  WriteFile(disk.File("RUNKEYS.EXE"), ReadFile(SELFDOC_RUNKEYS_EXE));
  WriteFile(disk.File("GUIDE.KEY"), EncodeScript({Char('1'), Char(27)}));
  std::string error;
  ASSERT_TRUE(
      RunDosBox(disk.path(), Adapter::kVga, {"RUNKEYS GUIDE.KEY GUIDE.CAP GUIDE.EXE"}, error))
      << error;
  Capture capture;
  ASSERT_TRUE(ParseCapture(ReadFile(disk.File("GUIDE.CAP")), capture, error)) << error;
  ASSERT_EQ(capture.frames.size(), 3u);  // two key reads and the screen left at the end
  const Frame& first = capture.frames[0];
  EXPECT_EQ(RowText(first, 1).substr(0, 6), "Guide ");
  EXPECT_EQ(RowText(first, 2).substr(0, 8), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(RowText(first, 3).substr(0, 9), " \xBA Caf\x82 \xBA");
  EXPECT_EQ(RowText(first, 5).substr(0, 16), " 1. To the end  ");
  EXPECT_EQ(RowText(capture.frames[1], 2).substr(0, 24), "The end, 4\xAB hours away  ");
  EXPECT_TRUE(capture.ended);
  EXPECT_EQ(capture.exit_code, 0);

  ASSERT_EQ(
      Shell(pack + " --extract '" + disk.File("GUIDE.EXE") + "' -o '" + disk.File("back.txt") + "'",
            log),
      0)
      << ReadFile(log);
  const std::string back = ReadFile(disk.File("back.txt"));
  EXPECT_NE(back.find("╔══════╗\n ║ *Café* ║\n"), std::string::npos) << back;
  EXPECT_NE(back.find("4½ hours"), std::string::npos) << back;
}

}  // namespace
}  // namespace selfdoc::dosbox

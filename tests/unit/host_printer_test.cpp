/*
 * Tests printing to the host through one setting string: a path, a command after "|" or a PDF file
 * after "pdf:". A run is Open, Write and Close, where 0 means success, and Cancel drops a run
 * instead of finishing it. When a write or the end of a command has to be waited for, a waiter
 * callback decides whether to go on. Each test works in a temporary directory of its own, and
 * PrintSystem swaps the environment so that the machine's own print queues play no part.
 */
#include "pc/terminal/host_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

class HostPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As in the program: a command that goes away makes writes fail instead of ending us.
    std::signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/selfdoc-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // One print run: open, write the bytes, close. Returns the first error, 0 if none.
  static uint16_t PrintRun(HostPrinter& printer, const std::string& bytes) {
    uint16_t error = printer.Open();
    if (error != 0) return error;
    error = printer.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Close is called even after a failed write, so that the run is ended in either case. The
    // write's error, being the earlier one, is the one returned.
    const uint16_t closed = printer.Close();
    return error != 0 ? error : closed;
  }

  // The process lives and is not a zombie that nobody has reaped yet.
  static bool Running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // Without a stat file in /proc the process is gone.
    if (!std::getline(stat, line)) return false;
    // The line reads like "42 (sh) S 1", and the name in parentheses may itself contain blanks or
    // a ")". Searching from the end finds the true closing one, and the state letter stands two
    // characters after it.
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
  }

  fs::path dir_;
};

TEST_F(HostPrinterTest, ReadsTheSetting) {
  struct Case {
    const char* setting;
    bool is_command;
    std::string target;
  };
  // Only a "|" in first place makes a command; further on it is an ordinary character of the path.
  const Case cases[] = {
      {nullptr, false, "/dev/lp0"},
      {"", false, "/dev/lp0"},
      {"/tmp/print.prn", false, "/tmp/print.prn"},
      {"|lp -o raw", true, "lp -o raw"},
      {"relative|name", false, "relative|name"},
  };
  for (const auto& c : cases) {
    HostPrinter printer(c.setting);
    EXPECT_EQ(printer.IsCommand(), c.is_command) << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(printer.Target(), c.target) << (c.setting ? c.setting : "(unset)");
  }
}

TEST_F(HostPrinterTest, AFileIsCreatedByTheFirstRunAndAppendedToByEachLaterOne) {
  const std::string path = Path("out.prn");
  HostPrinter printer(path.c_str());
  EXPECT_TRUE(printer.Ready());
  EXPECT_FALSE(fs::exists(path)) << "asking for the status must not create the file";
  // The literal is split because a hex escape takes in all hex digits that follow: in "\x1BC" the
  // C would become part of the number. The 8 bytes are Esc, C, 0x42, "one", CR and LF.
  EXPECT_EQ(PrintRun(printer, std::string("\x1B"
                                          "C\x42"
                                          "one\r\n",
                                          8)),
            0);
  EXPECT_EQ(PrintRun(printer, "two\f"), 0);
  EXPECT_EQ(Read(path), std::string("\x1B"
                                    "C\x42"
                                    "one\r\ntwo\f",
                                    12));
  EXPECT_TRUE(printer.Ready());
}

TEST_F(HostPrinterTest, IsNotReadyWhenThePathCannotBeWritten) {
  fs::create_directory(Path("a-directory"));
  // Opening a FIFO for writing normally blocks until somebody reads it, so Ready has to find out
  // without waiting.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const std::string cases[] = {
      Path("missing-directory/out.prn"),  // cannot be created
      Path("a-directory"),                // not a file
      Path("fifo"),                       // nobody reads it
  };
  for (const auto& path : cases) {
    HostPrinter printer(path.c_str());
    EXPECT_FALSE(printer.Ready()) << path;
  }
  EXPECT_FALSE(fs::exists(Path("missing-directory")));
}

// The print system as the test makes it: PATH holds only a folder of the test's own, with
// stand-ins of lp and lpstat when asked for, and no LPDEST or PRINTER; as it was after.
class PrintSystem {
 public:
  PrintSystem(const fs::path& dir, const std::string& default_queue) : bin_(dir / "bin") {
    for (const char* name : {"PATH", "LPDEST", "PRINTER"}) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, so that the destructor can unset it again instead of
      // leaving it set to nothing.
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
      ::unsetenv(name);
    }
    fs::create_directories(bin_);
    ::setenv("PATH", bin_.c_str(), 1);
    // Without a queue the folder stays empty, so neither lp nor lpstat can be found through PATH.
    if (default_queue.empty()) return;
    Script("lpstat", "echo 'system default destination: " + default_queue + "'");
    // cat needs its full path here, since PATH no longer leads to it. What lp receives on its
    // input is kept in queued.pdf for the test to read.
    Script("lp", "exec /bin/cat > '" + (dir / "queued.pdf").string() + "'");
  }
  ~PrintSystem() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  void Script(const std::string& name, const std::string& body) {
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable.
    std::ofstream(bin_ / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin_ / name, fs::perms::owner_all);
  }
  fs::path bin_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(HostPrinterTest, WithoutTheDefaultDeviceOrADefaultQueueThereIsNoPrinter) {
  // A real device would be used before any queue, so the case cannot be made on such a machine.
  if (fs::exists(kDefaultPrinterDevice)) GTEST_SKIP() << "this machine has the device";
  // A named object keeps the changed environment up to the end of the test; a temporary would
  // restore it at once.
  const PrintSystem none(dir_, "");
  HostPrinter printer(nullptr);
  EXPECT_FALSE(printer.Ready());
  EXPECT_NE(printer.Open(), 0);
  EXPECT_FALSE(fs::exists(kDefaultPrinterDevice)) << "the device must not be made a file";
}

TEST_F(HostPrinterTest, WithoutTheDefaultDeviceTheDefaultQueuePrintsThePdf) {
  if (fs::exists(kDefaultPrinterDevice)) GTEST_SKIP() << "this machine has the device";
  const PrintSystem office(dir_, "office");
  HostPrinter printer(nullptr);
  EXPECT_TRUE(printer.Ready());
  EXPECT_EQ(PrintRun(printer,
                     "\x1B"
                     "C\x42Line 1\r\n"),
            0);
  // The run was plain printer bytes, so lp was handed a converted document and not the bytes
  // themselves.
  EXPECT_EQ(Read(Path("queued.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(HostPrinterTest, APdfFileIsWrittenWholeByEachRunAndNotAtAllByACancelledOne) {
  const std::string pdf = Path("out.pdf");
  HostPrinter printer(("pdf:" + pdf).c_str());
  EXPECT_EQ(printer.PdfTarget(), HostPrinter::Pdf::kFile);
  EXPECT_EQ(printer.Target(), pdf);
  EXPECT_TRUE(printer.Ready());
  ASSERT_EQ(PrintRun(printer, "First\r\n"), 0);
  const std::string first = Read(pdf);
  EXPECT_EQ(first.substr(0, 5), "%PDF-");
  // The end marker is 6 bytes long and must be the very last thing, which shows that the file was
  // finished.
  EXPECT_EQ(first.substr(first.size() - 6), "%%EOF\n");
  // The next run makes it anew.
  ASSERT_EQ(PrintRun(printer, "Second\r\n\fThird\r\n"), 0);
  EXPECT_NE(Read(pdf), first);
  EXPECT_EQ(Read(pdf).rfind("%PDF-", 0), 0u);
  // A cancelled run leaves the last PDF as it was, and nothing beside it.
  const std::string second = Read(pdf);
  ASSERT_EQ(printer.Open(), 0);
  ASSERT_EQ(printer.Write(reinterpret_cast<const uint8_t*>("x"), 1), 0);
  EXPECT_NE(printer.Cancel(), 0xFFFF);
  EXPECT_EQ(Read(pdf), second);
  // The one entry is out.pdf, so no partly written file is left next to it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // Nothing is there to print on: a folder, a folder that is not there, no name.
  fs::create_directory(Path("folder"));
  for (const std::string& setting :
       {"pdf:" + Path("folder"), "pdf:" + Path("none/out.pdf"), std::string("pdf:")}) {
    HostPrinter nowhere(setting.c_str());
    EXPECT_FALSE(nowhere.Ready()) << setting;
  }
}

TEST_F(HostPrinterTest, AWriteThatCannotGoOutFails) {
  // The device opens normally and fails only when bytes are written, so the error has to come from
  // Write.
  HostPrinter printer("/dev/full");
  EXPECT_TRUE(printer.Ready());
  ASSERT_EQ(printer.Open(), 0);
  const uint8_t byte = 'x';
  EXPECT_NE(printer.Write(&byte, 1), 0);
  printer.Close();
  EXPECT_NE(printer.Write(&byte, 1), 0) << "a closed printer takes nothing";
}

TEST_F(HostPrinterTest, ACommandReceivesTheRunOnItsStandardInputAndCloseWaitsForIt) {
  const std::string path = Path("from-command");
  const std::string setting = "|cat > '" + path + "'";
  HostPrinter printer(setting.c_str());
  EXPECT_TRUE(printer.Ready());
  // A Linux pipe holds 64 KiB by default, so Write can finish only while the command is reading.
  std::string run(100000, 'a');  // more than a pipe holds at once
  run += "\r\n\f";
  EXPECT_EQ(PrintRun(printer, run), 0);
  EXPECT_EQ(Read(path), run);  // complete as soon as Close returns
  // The command's own ">" empties the file at each start, so only the second run is left; a plain
  // path would have been appended to.
  EXPECT_EQ(PrintRun(printer, "second"), 0);
  EXPECT_EQ(Read(path), "second") << "each run starts the command afresh";
}

TEST_F(HostPrinterTest, ACommandThatEndsEarlyMakesWritesFailAndNothingElse) {
  HostPrinter printer("|exit 3");
  ASSERT_TRUE(printer.Ready());
  ASSERT_EQ(printer.Open(), 0);
  const std::string block(65536, 'b');
  uint16_t error = 0;
  // The shell may not have ended yet when the first block is written, and a pipe can take 64 KiB
  // unread. Eight blocks are more than it holds, so a write fails once the reading end is closed.
  for (int i = 0; i < 8 && error == 0; ++i) {
    error = printer.Write(reinterpret_cast<const uint8_t*>(block.data()), block.size());
  }
  EXPECT_NE(error, 0);
  EXPECT_NE(printer.Close(), 0);  // the command's failure is told on closing
  // The printer can be used again afterwards.
  EXPECT_TRUE(printer.Ready());
}

TEST_F(HostPrinterTest, ACommandGetsTheUsualBrokenPipeBehaviourAndNoTerminalOutput) {
  // The reader ignores SIGPIPE; its commands must not inherit that. The shell reports
  // its ignored signals in /proc; bit 13 (value 0x1000) is SIGPIPE.
  const std::string path = Path("status");
  const std::string setting = "|cat > '" + Path("input") + "'; grep SigIgn /proc/$$/status > '" +
                              path + "'; echo noise; echo more noise >&2";
  // cat takes the run first, so the command does not count as having left it unread. $$ is the
  // shell's own process number, so grep shows the shell's signals and not its own.
  HostPrinter printer(setting.c_str());
  // The capture works on the file descriptors, so it also sees what a child process prints.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const uint16_t result = PrintRun(printer, "x");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Checked only after both captures are taken back, because a failing ASSERT leaves the test at
  // once.
  ASSERT_EQ(result, 0);
  const std::string line = Read(path);
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // The number follows the 7 characters of "SigIgn:" and is hexadecimal; stoull skips the blank
  // space before it.
  const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & 0x1000ull, 0ull) << line;
}

TEST_F(HostPrinterTest, ACommandThatFailsOrLeavesTheRunUnreadFails) {
  struct Case {
    const char* name;
    std::string command;
  };
  // The first two commands end with status 0, so the exit status alone does not decide: bytes left
  // unread count as a failure too. The last one has no exit status at all, because the shell kills
  // itself.
  const Case cases[] = {
      {"ends at once with status 0, reading nothing", "true"},
      {"reads a part only", "head -c 3 > '" + Path("part") + "'"},
      {"reads everything and then fails", "cat > '" + Path("all") + "'; exit 1"},
      {"is ended by a signal", "cat > '" + Path("killed") + "'; kill -9 $$"},
  };
  for (const auto& c : cases) {
    const std::string setting = "|" + c.command;
    HostPrinter printer(setting.c_str());
    EXPECT_NE(PrintRun(printer, "a print run\r\n"), 0) << c.name;
  }
}

TEST_F(HostPrinterTest, ACommandThatKeepsRunningIsWaitedForWithTheUserWatched) {
  // The command takes the run and then does not end; the waiter is the reader's key
  // check, which sees an Esc at its fifth call.
  const std::string setting = "|echo $$ > '" + Path("pid") + "'; cat > '" + Path("run") +
                              "'; sleep 60 & echo $! >> '" + Path("pid") + "'; wait";
  // The pid file gets the shell's number and then that of its background sleep. cat ends when the
  // printer closes the pipe, so the run is stored whole, and "wait" then keeps the shell alive.
  HostPrinter printer(setting.c_str());
  int calls = 0;
  // True means keep waiting and false gives the run up. The pause of 20 ms keeps the calls from
  // spinning.
  printer.SetWaiter([&](int fd) {
    EXPECT_EQ(fd, -1) << "the run fits in the pipe: only the ending is waited for";
    ::poll(nullptr, 0, 20);
    return ++calls < 5;
  });
  EXPECT_NE(PrintRun(printer, "text\r\n"), 0) << "a cancelled run is no success";
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(Read(Path("run")), "text\r\n");
  // The shell and what it started are ended.
  std::ifstream pids(Path("pid"));
  int shell = 0, sleeper = 0;
  pids >> shell >> sleeper;
  ASSERT_GT(shell, 0);
  ASSERT_GT(sleeper, 0);
  // The shell must be gone as soon as Close has returned. The sleep is the shell's child, not
  // ours, and its end may show a little later, so it is given up to 100 looks 20 ms apart, about
  // two seconds.
  EXPECT_FALSE(Running(shell));
  for (int i = 0; i < 100 && Running(sleeper); ++i) ::poll(nullptr, 0, 20);
  EXPECT_FALSE(Running(sleeper)) << "the command's own child is still running";
}

TEST_F(HostPrinterTest, AWriteThatWouldWaitIsWaitedForWithTheUserWatched) {
  // A FIFO whose reader takes nothing, and a command that reads nothing for a while.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  // With O_NONBLOCK the open returns although no writer is there yet. Holding this end open
  // without reading makes the FIFO ready, yet lets it fill up.
  const int reader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string fifo = Path("fifo");
  for (const std::string& setting : {fifo, std::string("|sleep 60; cat")}) {
    HostPrinter printer(setting.c_str());
    ASSERT_TRUE(printer.Ready()) << setting;
    int calls = 0;
    // Here the waiter gets a real descriptor, unlike the -1 for a command's ending, and gives up
    // at its third call.
    printer.SetWaiter([&](int fd) {
      EXPECT_GE(fd, 0) << setting;
      return ++calls < 3;
    });
    ASSERT_EQ(printer.Open(), 0) << setting;
    // 1 MiB is far more than a pipe holds by default, so Write is bound to wait.
    const std::string block(1 << 20, 'w');
    EXPECT_NE(printer.Write(reinterpret_cast<const uint8_t*>(block.data()), block.size()), 0)
        << setting;
    EXPECT_EQ(calls, 3) << setting;
    const uint16_t closed = printer.Close();
    // For the FIFO the result of Close is left open; only a command must report the cancelled run.
    if (printer.IsCommand()) {
      EXPECT_NE(closed, 0) << "a cancelled command is no success";
    }
  }
  ::close(reader);
}

TEST_F(HostPrinterTest, ABlankCommandIsNotReady) {
  // Blanks after the "|" do not make a command either.
  for (const char* setting : {"|", "|   "}) {
    HostPrinter printer(setting);
    EXPECT_FALSE(printer.Ready()) << '"' << setting << '"';
  }
}

}  // namespace
}  // namespace selfdoc

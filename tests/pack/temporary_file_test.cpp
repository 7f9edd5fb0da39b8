// The temporary file that a reader is written to before it takes its name: a signal that
// ends the tool while it is being written takes it away too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_test_support.h"
#include "packer/diagnostics.h"
#include "packer/reader_file.h"

namespace selfdoc::pack {
namespace {

using testing::ScratchDir;

bool HoldsTemporaryFile(const ScratchDir& dir) {
  for (const std::string& name : dir.Names()) {
    if (name.rfind("out.", 0) == 0) return true;
  }
  return false;
}

// Starts a child that writes a large file atomically as `out` in `dir`, sends it `signal`
// while its temporary file is there, and gives its wait status; false when the write
// ended before the temporary file could be seen.
bool SignalDuringWrite(const ScratchDir& dir, int signal, int& status) {
  const pid_t child = fork();
  if (child == 0) {
    try {
      WriteFileAtomically(dir.Path("out"), std::vector<uint8_t>(size_t{32} << 20, 'x'), 0644);
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  bool seen = false;
  for (;;) {
    if (waitpid(child, &status, WNOHANG) == child) return false;
    if (HoldsTemporaryFile(dir)) {
      seen = true;
      break;
    }
    usleep(100);
  }
  kill(child, signal);
  waitpid(child, &status, 0);
  return seen;
}

TEST(TemporaryFile, GoesWithEverySignalThatEndsTheTool) {
  const int signals[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1,
                         SIGUSR2, SIGPIPE,   SIGALRM, SIGXCPU, SIGVTALRM,
                         SIGPROF, SIGSTKFLT, SIGPWR,  SIGXFSZ, SIGRTMIN + 1};
  for (const int signal : signals) {
    ScratchDir dir;
    int status = 0;
    bool sent = false;
    // A write that ends before the temporary file shows is tried again.
    for (int attempt = 0; attempt < 5 && !sent; ++attempt)
      sent = SignalDuringWrite(dir, signal, status);
    ASSERT_TRUE(sent) << "signal " << signal << ": the write ended before it could be sent";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "signal " << signal << ": the tool did not end by it (status " << status << ")";
    EXPECT_FALSE(HoldsTemporaryFile(dir)) << "signal " << signal << " left the temporary file";
  }
}

// A signal the tool was started with ignored (as nohup does) stays ignored.
TEST(TemporaryFile, AnIgnoredSignalStaysIgnored) {
  ScratchDir dir;
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGHUP, SIG_IGN);
    const int status = [&] {
      int inner = 0;
      return SignalDuringWrite(dir, SIGHUP, inner) ? inner : -1;
    }();
    // The grandchild finished its write: exit 0, and the file has its name.
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out"});
}

// Several files are written as one: a step that fails leaves the old set whole (and no
// temporary file), and says nothing was written; a set that is written is all new.
TEST(TemporaryFile, ASetOfFilesIsWrittenWholeOrNotAtAll) {
  const auto bytes = [](size_t k) { return testing::Bytes("new " + std::to_string(k + 1)); };
  struct Case {
    const char* name;
    int failing_rename;  // 0: none
    bool part_2_is_a_directory;
    std::string message;
  };
  const Case cases[] = {
      {"every rename works", 0, false, ""},
      {"the second rename fails", 2, false, "Input/output error (nothing was written)"},
      {"the third rename fails", 3, false, "Input/output error (nothing was written)"},
      {"a directory has the second part's name", 0, true,
       "doc-2: it is a directory, not a regular file; nothing written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("doc-1", "old 1");
    dir.Write("doc-3", "old 3");
    if (c.part_2_is_a_directory) {
      std::filesystem::create_directory(dir.Path("doc-2"));
    } else {
      dir.Write("doc-2", "old 2");
    }
    int renames = 0;
    FileSteps steps;
    steps.rename = [&](const char* from, const char* to) {
      if (++renames == c.failing_rename) {
        errno = EIO;
        return -1;
      }
      return ::rename(from, to);
    };
    const std::vector<std::string> paths = {dir.Path("doc-1"), dir.Path("doc-2"), dir.Path("doc-3"),
                                            dir.Path("doc-4")};
    std::string message;
    try {
      WriteFilesAtomically(paths, bytes, 0644, steps);
    } catch (const ToolError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.empty(), c.message.empty()) << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    if (c.message.empty()) {
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc-1", "doc-2", "doc-3", "doc-4"}));
      for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(dir.Read("doc-" + std::to_string(k + 1)), testing::Text(bytes(k)));
      continue;
    }
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"doc-1", "doc-2", "doc-3"}));
    EXPECT_EQ(dir.Read("doc-1"), "old 1");
    if (!c.part_2_is_a_directory) {
      EXPECT_EQ(dir.Read("doc-2"), "old 2");
    }
    EXPECT_EQ(dir.Read("doc-3"), "old 3");
  }
}

}  // namespace
}  // namespace selfdoc::pack

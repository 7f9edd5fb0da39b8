// The temporary file that a reader is written to before it takes its name: a signal that
// ends the tool while it is being written takes it away too.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "pack_test_support.h"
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

}  // namespace
}  // namespace selfdoc::pack

#include "pc/terminal/process_group.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace selfdoc {

namespace {

constexpr int kWaitStepMs = 50;
constexpr int kGraceSteps = 20;  // a second

}  // namespace

bool LeaderEnded(pid_t leader, int& status) {
  pid_t waited;
  do {
    waited = ::waitpid(leader, &status, WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) status = -1;
  return waited == leader || waited < 0;
}

void EndProcessGroup(pid_t leader, int& status) {
  ::kill(-leader, SIGTERM);
  for (int step = 0; step < kGraceSteps; ++step) {
    if (LeaderEnded(leader, status)) return;
    ::poll(nullptr, 0, kWaitStepMs);
  }
  if (LeaderEnded(leader, status)) return;
  ::kill(-leader, SIGKILL);
  while (!LeaderEnded(leader, status)) ::poll(nullptr, 0, kWaitStepMs);
}

}  // namespace selfdoc

#include "pc/terminal/process_group.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace selfdoc {

namespace {

constexpr int kWaitStepMs = 50;
constexpr int kGraceSteps = 20;  // a second

// Whether any process of the group is left.
bool GroupLives(pid_t leader) {
  return ::kill(-leader, 0) == 0 || errno == EPERM;
}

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
  // The leader and what it started each have the grace to end; whatever is left of the
  // group then (a part that ignores SIGTERM, also once the leader is gone) is killed.
  bool leader_ended = false;
  for (int step = 0; step < kGraceSteps; ++step) {
    if (!leader_ended) leader_ended = LeaderEnded(leader, status);
    if (leader_ended && !GroupLives(leader)) return;
    ::poll(nullptr, 0, kWaitStepMs);
  }
  ::kill(-leader, SIGKILL);
  while (!leader_ended) {
    leader_ended = LeaderEnded(leader, status);
    if (!leader_ended) ::poll(nullptr, 0, kWaitStepMs);
  }
}

}  // namespace selfdoc

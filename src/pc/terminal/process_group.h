// A child process that leads a process group of its own (a printer command's shell and
// whatever it starts), and its ending as a cancel ends it.
#pragma once

#include <sys/types.h>

namespace selfdoc {

// Whether the leader has ended, without waiting: then it is reaped and `status` holds its
// wait status (-1 when it cannot be waited for).
bool LeaderEnded(pid_t leader, int& status);

// Ends the group: SIGTERM to all of it, a second for all of it to end, then SIGKILL to
// what is left, also where the leader has ended. Reaps the leader into `status`.
// Async-signal-safe, for the way out on a signal.
void EndProcessGroup(pid_t leader, int& status);

}  // namespace selfdoc

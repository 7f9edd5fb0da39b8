#include "pc/terminal/terminal_guard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pc/terminal/process_group.h"

namespace selfdoc {

namespace {

// The signals a fault of the program itself raises; they are never held back.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The signals not taken here: those nobody can catch, and those whose usual course is
// anything but the end of the process (SIGTSTP, SIGCONT and SIGWINCH have handlers of
// their own).
constexpr int kOtherSignals[] = {SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,
                                 SIGCONT, SIGCHLD, SIGURG,  SIGWINCH};

constexpr size_t kSequenceCapacity = 512;
constexpr int kMaxSignal = 65;

// Sets of signals as bits, bit n - 1 for signal n.
using SignalBits = uint64_t;
static_assert(kMaxSignal - 1 <= 64);
constexpr bool Has(SignalBits bits, int signal) {
  return (bits >> (signal - 1) & 1) != 0;
}

template <size_t N>
constexpr SignalBits BitsOf(const int (&signals)[N]) {
  SignalBits bits = 0;
  for (const int s : signals) bits |= SignalBits{1} << (s - 1);
  return bits;
}

constexpr SignalBits kFaultBits = BitsOf(kFaultSignals);
constexpr SignalBits kOtherBits = BitsOf(kOtherSignals);

// The signals from outside whose usual course ends the process, the real-time ones too.
SignalBits OutsideEndingSignals() {
  // SIGRTMAX is asked of the C library at run time.
  const int last = std::min(kMaxSignal - 1, static_cast<int>(SIGRTMAX));
  const SignalBits all = last >= 64 ? ~SignalBits{0} : (SignalBits{1} << last) - 1;
  return all & ~kFaultBits & ~kOtherBits;
}

struct Sequence {
  char bytes[kSequenceCapacity] = {};
  size_t length = 0;
  void Set(const std::string& s) {
    length = std::min(s.size(), kSequenceCapacity);
    std::memcpy(bytes, s.data(), length);
  }
};

// What the handlers read. Changed only while the signals are held back.
struct GuardState {
  volatile sig_atomic_t armed = 0;
  // Set while the program is stopped or runs in the background after a stop: the
  // terminal is the shell's then, and nothing may touch it.
  volatile sig_atomic_t given_back = 0;
  int fd = -1;
  int wake_fd = -1;
  termios saved{};
  termios raw{};
  Sequence restore, start, start_again;
  // The terminal keeps the window's title that `restore` takes back: written `start`
  // and not yet `restore`.
  volatile sig_atomic_t title_kept = 0;
  struct sigaction previous[kMaxSignal] = {};
  bool installed = false;
  // The leader of a command's process group that runs for the program, or 0.
  volatile sig_atomic_t command_group = 0;
};

GuardState guard;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void GiveBack() {
  WriteAll(guard.fd, guard.restore.bytes, guard.restore.length);
  guard.title_kept = 0;
  ::tcsetattr(guard.fd, TCSADRAIN, &guard.saved);
}

bool IsHardwareFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

bool InForeground() {
  const pid_t group = ::tcgetpgrp(guard.fd);
  return group >= 0 && group == ::getpgrp();
}

// After a stop the terminal is taken again only by a program in the foreground: one sent
// to the background leaves it to the shell until it is brought back.
bool TakeBackIfForeground() {
  if (!guard.armed || !guard.given_back || !InForeground()) return false;
  guard.given_back = 0;
  ::tcsetattr(guard.fd, TCSADRAIN, &guard.raw);
  const Sequence& start = guard.title_kept ? guard.start_again : guard.start;
  WriteAll(guard.fd, start.bytes, start.length);
  guard.title_kept = 1;
  WriteAll(guard.wake_fd, "c", 1);
  return true;
}

// A command that runs for the program does not outlive it: it is ended as a cancel ends
// it.
void EndCommand() {
  const pid_t leader = guard.command_group;
  guard.command_group = 0;
  if (leader <= 0) return;
  int status = 0;
  EndProcessGroup(leader, status);
}

void OnEndingSignal(int signal, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (guard.armed) {
    guard.armed = 0;
    if (!guard.given_back) GiveBack();
  }
  EndCommand();
  // The signal's usual course: whatever handled it before us (the default action, or a
  // checker's report).
  if (signal > 0 && signal < kMaxSignal) ::sigaction(signal, &guard.previous[signal], nullptr);
  errno = saved_errno;
  // A real fault happens again when the instruction is retried, now with the earlier
  // handling; any other signal is raised anew.
  if (IsHardwareFault(signal) && info != nullptr && info->si_code > 0) return;
  ::raise(signal);
}

void OnStop(int, siginfo_t*, void*) {
  const int saved_errno = errno;
  if (guard.armed && !guard.given_back) {
    GiveBack();
    guard.given_back = 1;
  }
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = SIG_DFL;
  struct sigaction ours;
  ::sigaction(SIGTSTP, &stop, &ours);
  ::raise(SIGTSTP);  // stops here until continued
  ::sigaction(SIGTSTP, &ours, nullptr);
  TakeBackIfForeground();
  errno = saved_errno;
}

// Every continue, also the one that brings a program from the background to the
// foreground without a stop in between. A stop that could not be caught (SIGSTOP) gave
// the terminal to the shell all the same, which may have set its own modes and drawn on
// the screen: the terminal counts as given back, to be taken again with all it needs.
void OnContinue(int) {
  const int saved_errno = errno;
  if (guard.armed) guard.given_back = 1;
  TakeBackIfForeground();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  if (guard.wake_fd >= 0) WriteAll(guard.wake_fd, "w", 1);
  errno = saved_errno;
}

// Worked out once: every write to the terminal holds them back.
const sigset_t& HeldSignals() {
  static const sigset_t held = [] {
    sigset_t set;
    sigemptyset(&set);
    const SignalBits ending = OutsideEndingSignals();
    for (int s = 1; s < kMaxSignal; ++s) {
      if (Has(ending, s)) sigaddset(&set, s);
    }
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
  }();
  return held;
}

}  // namespace

void TerminalGuard::Install() {
  if (guard.installed) return;
  guard.installed = true;
  std::atexit(EndCommand);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnEndingSignal;
  action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND;
  sigfillset(&action.sa_mask);
  // Each handler is set and the one before read back in one call, every signal held
  // back meanwhile: one that whoever started us ignores is put back before it could
  // reach the handler (and stays ignored).
  sigset_t all, before;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  auto install = [&](int signal, const struct sigaction& with) {
    struct sigaction previous;
    std::memset(&previous, 0, sizeof previous);  // its padding too, for the comparison below
    if (::sigaction(signal, &with, &previous) != 0) return;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) {
      ::sigaction(signal, &previous, nullptr);
      return;
    }
    // The table starts as all defaults: writing a default there again would only touch
    // its pages.
    static const struct sigaction kDefault {};
    if (std::memcmp(&previous, &kDefault, sizeof previous) != 0) guard.previous[signal] = previous;
  };
  const SignalBits handled = OutsideEndingSignals() | kFaultBits;
  for (int s = 1; s < kMaxSignal; ++s) {
    if (Has(handled, s)) install(s, action);
  }

  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_sigaction = OnStop;
  stop.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESTART;
  sigfillset(&stop.sa_mask);
  sigdelset(&stop.sa_mask, SIGCONT);
  sigdelset(&stop.sa_mask, SIGTSTP);
  install(SIGTSTP, stop);

  struct sigaction cont;
  std::memset(&cont, 0, sizeof cont);
  cont.sa_handler = OnContinue;
  cont.sa_flags = SA_RESTART;
  sigfillset(&cont.sa_mask);
  ::sigaction(SIGCONT, &cont, nullptr);

  struct sigaction resize;
  std::memset(&resize, 0, sizeof resize);
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, nullptr);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalGuard::Arm(int fd, const termios& saved, const termios& raw,
                        const std::string& restore, const std::string& start,
                        const std::string& start_again, int wake_fd) {
  QuietOutput quiet;
  guard.armed = 0;
  guard.fd = fd;
  guard.saved = saved;
  guard.raw = raw;
  guard.restore.Set(restore);
  guard.start.Set(start);
  guard.start_again.Set(start_again);
  // The caller writes `start` now.
  guard.title_kept = 1;
  guard.wake_fd = wake_fd;
  guard.armed = 1;
}

void TerminalGuard::UpdateRestore(const std::string& restore) {
  QuietOutput quiet;
  guard.restore.Set(restore);
}

void TerminalGuard::Disarm() {
  QuietOutput quiet;
  guard.armed = 0;
  guard.given_back = 0;
  guard.wake_fd = -1;
}

void TerminalGuard::SetCommandGroup(pid_t leader) {
  guard.command_group = leader > 0 ? leader : 0;
}

bool TerminalGuard::GivenBack() {
  return guard.given_back != 0;
}

bool TerminalGuard::TakeBackInForeground() {
  QuietOutput quiet;
  return TakeBackIfForeground();
}

TerminalGuard::QuietOutput::QuietOutput() {
  ::sigprocmask(SIG_BLOCK, &HeldSignals(), &previous_);
}

TerminalGuard::QuietOutput::~QuietOutput() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace selfdoc

#include "pc/terminal/host_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/terminal/process_group.h"
#include "pc/terminal/terminal_guard.h"

extern char** environ;

namespace selfdoc {

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr int kWaitStepMs = 50;

uint16_t OpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOSPC:
      return kErrorDiskFull;
    default:
      return kErrorAccessDenied;
  }
}

// The directory a new file of that path would be created in.
std::string ParentDirectory(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// An open without waiting: a FIFO without a reader, for one, is not ready.
int OpenForWriting(const std::string& path, int extra_flags) {
  return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags, 0666);
}

bool PathReady(const std::string& path, bool create_if_missing) {
  const int fd = OpenForWriting(path, 0);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != ENOENT || !create_if_missing) return false;
  // Missing: ready when it can be created.
  const std::string dir = ParentDirectory(path);
  struct stat info;
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

HostPrinter::HostPrinter(const char* setting) {
  const std::string value = setting == nullptr ? "" : setting;
  if (value.empty()) {
    target_ = kDefaultPrinterDevice;
    create_if_missing_ = false;
  } else if (value[0] == '|') {
    is_command_ = true;
    target_ = value.substr(1);
  } else {
    target_ = value;
  }
}

HostPrinter::~HostPrinter() {
  Close();
}

bool HostPrinter::Ready() {
  if (is_command_) return !IsBlank(target_) && ::access(kShell, X_OK) == 0;
  return PathReady(target_, create_if_missing_);
}

uint16_t HostPrinter::Open() {
  Close();
  cancelled_ = false;
  if (!is_command_) {
    // Opened without waiting, and left so: a write that would wait waits in Wait, where
    // the user can cancel.
    const int fd = OpenForWriting(target_, (create_if_missing_ ? O_CREAT : 0) | O_APPEND);
    if (fd < 0) return OpenError(errno);
    fd_ = fd;
    return 0;
  }

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return kErrorAccessDenied;
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  // The command reads the run on its standard input. Its output and error messages must
  // not reach the terminal, which shows the reader's screen.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The reader ignores SIGPIPE and SIGXFSZ; the command gets the usual behaviour back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A group of its own, so that a cancel ends the shell and whatever it started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string command = target_;
  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, command.data(), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, kShell, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return OpenError(error);
  }
  fd_ = pipe_fds[1];
  unread_fd_ = pipe_fds[0];
  child_ = pid;
  child_ended_ = false;
  // A reader that ends while the command runs, by a signal or its exit, ends it too.
  TerminalGuard::Install();
  TerminalGuard::SetCommandGroup(pid);
  return 0;
}

bool HostPrinter::Wait(int fd) {
  if (waiter_) return waiter_(fd);
  pollfd out{fd, POLLOUT, 0};
  ::poll(&out, fd >= 0 ? 1 : 0, kWaitStepMs);
  return true;
}

bool HostPrinter::CommandEnded() {
  if (child_ <= 0 || child_ended_) return true;
  if (LeaderEnded(child_, child_status_)) Reaped();
  return child_ended_;
}

void HostPrinter::StopCommand() {
  EndProcessGroup(child_, child_status_);
  Reaped();
}

void HostPrinter::Reaped() {
  child_ended_ = true;
  TerminalGuard::SetCommandGroup(-1);
}

uint16_t HostPrinter::EndCommand() {
  while (!cancelled_ && !CommandEnded()) {
    if (!Wait(-1)) cancelled_ = true;
  }
  if (!CommandEnded()) StopCommand();
  int unread = 0;
  if (::ioctl(unread_fd_, FIONREAD, &unread) != 0) unread = 0;
  ::close(unread_fd_);
  unread_fd_ = -1;
  child_ = -1;
  const bool succeeded = !cancelled_ && unread == 0 && child_status_ != -1 &&
                         WIFEXITED(child_status_) && WEXITSTATUS(child_status_) == 0;
  return succeeded ? 0 : kErrorDeviceFault;
}

uint16_t HostPrinter::Write(const uint8_t* bytes, size_t count) {
  if (fd_ < 0) return kErrorInvalidHandle;
  if (cancelled_) return kErrorDeviceFault;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A command that has ended takes nothing more (the pipe is ours to the end).
      if (is_command_ && CommandEnded()) return kErrorDeviceFault;
      if (!Wait(fd_)) {
        cancelled_ = true;
        return kErrorDeviceFault;
      }
      continue;
    }
    if (n <= 0) return kErrorDeviceFault;
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t HostPrinter::Cancel() {
  cancelled_ = true;
  return Close();
}

uint16_t HostPrinter::Close() {
  uint16_t result = 0;
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) result = kErrorDeviceFault;
    fd_ = -1;
  }
  if (child_ > 0 && EndCommand() != 0) result = kErrorDeviceFault;
  return result;
}

}  // namespace selfdoc

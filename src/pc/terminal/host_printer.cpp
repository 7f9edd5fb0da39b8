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
#include <cstdlib>
#include <cstring>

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

constexpr const char* kPdfPrefix = "pdf:";
constexpr const char* kQueuePrefix = "lp:";
// How long lpstat may take to name the default queue.
constexpr int kQueueQuestionMs = 3000;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The path of a program on PATH, empty when there is none.
std::string FindOnPath(const std::string& program) {
  const char* path = Setting("PATH");
  std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string candidate = dir + "/" + program;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

// Pointers to the strings, ending in null, as exec wants them.
std::vector<char*> ArgumentVector(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The environment with messages in plain English, for a program whose output is read.
std::vector<std::string> PlainEnvironment() {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    if (StartsWith(*e, "LC_ALL=") || StartsWith(*e, "LC_MESSAGES=") || StartsWith(*e, "LANG=") ||
        StartsWith(*e, "LANGUAGE=")) {
      continue;
    }
    result.push_back(*e);
  }
  result.push_back("LC_ALL=C");
  return result;
}

// What `argv` writes on its standard output within `ms` milliseconds; a program still
// running then is ended. Empty when it cannot be started.
std::string OutputWithin(std::vector<std::string> argv, int ms) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> environment = PlainEnvironment();
  std::vector<char*> args = ArgumentVector(argv);
  std::vector<char*> env = ArgumentVector(environment);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[1]);
  std::string output;
  if (error == 0) {
    // Read until the end of its output or the time limit, whichever comes first.
    for (int waited = 0; waited < ms;) {
      pollfd in{pipe_fds[0], POLLIN, 0};
      const int ready = ::poll(&in, 1, kWaitStepMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) {
        waited += kWaitStepMs;
        continue;
      }
      char buffer[512];
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    if (!LeaderEnded(pid, status)) EndProcessGroup(pid, status);
  }
  ::close(pipe_fds[0]);
  return output;
}

}  // namespace

Paper PaperOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    if (const char* value = Setting(name)) return PaperOfLocale(value);
  }
  return PaperOfLocale(nullptr);
}

std::vector<std::string> QueueCommand(const std::string& queue) {
  const std::string lp = FindOnPath("lp");
  if (!lp.empty()) {
    if (queue.empty()) return {lp};
    return {lp, "-d", queue};
  }
  const std::string lpr = FindOnPath("lpr");
  if (lpr.empty()) return {};
  if (queue.empty()) return {lpr};
  return {lpr, "-P", queue};
}

bool DefaultQueueExists() {
  // The print commands take these before the system's own default.
  if (Setting("LPDEST") != nullptr || Setting("PRINTER") != nullptr) return true;
  const std::string lpstat = FindOnPath("lpstat");
  if (lpstat.empty()) return false;
  const std::string answer = OutputWithin({lpstat, "-d"}, kQueueQuestionMs);
  const std::string told = "system default destination: ";
  const size_t at = answer.find(told);
  return at != std::string::npos && at + told.size() < answer.size() &&
         answer[at + told.size()] != '\n';
}

uint16_t WriteFileWhole(const std::string& path, const std::string& data) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = ParentDirectory(path) + "/." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return OpenError(errno);
  // As a file the program creates: readable by all that the user's umask lets read it.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  int error = 0;
  for (size_t done = 0; done < data.size() && error == 0;) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    return error == ENOSPC ? kErrorDiskFull : kErrorAccessDenied;
  }
  return 0;
}

HostPrinter::HostPrinter(const char* setting) {
  const std::string value = setting == nullptr ? "" : setting;
  if (value.empty()) {
    target_ = kDefaultPrinterDevice;
    create_if_missing_ = false;
    queue_if_no_device_ = true;
  } else if (StartsWith(value, kPdfPrefix)) {
    pdf_ = Pdf::kFile;
    target_ = value.substr(std::strlen(kPdfPrefix));
  } else if (StartsWith(value, kQueuePrefix)) {
    pdf_ = Pdf::kQueue;
    target_ = value.substr(std::strlen(kQueuePrefix));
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
  switch (pdf_) {
    case Pdf::kFile: {
      // Made beside its place and renamed there: the folder must take a new file.
      struct stat info;
      if (target_.empty() || target_.back() == '/') return false;
      if (::stat(target_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
      return ::faccessat(AT_FDCWD, ParentDirectory(target_).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    }
    case Pdf::kQueue:
      return !QueueCommand(target_).empty() && (!target_.empty() || DefaultQueueExists());
    case Pdf::kNone:
      break;
  }
  if (is_command_) return !IsBlank(target_) && ::access(kShell, X_OK) == 0;
  if (PathReady(target_, create_if_missing_)) return true;
  return queue_if_no_device_ && !QueueCommand("").empty() && DefaultQueueExists();
}

uint16_t HostPrinter::Open() {
  Close();
  cancelled_ = false;
  const auto start_pdf = [this] {
    printout_ = std::make_unique<PdfPrintout>(PaperOfEnvironment());
    interpreter_ = std::make_unique<PrintInterpreter>(*printout_);
    printing_pdf_ = true;
    return uint16_t{0};
  };
  if (pdf_ != Pdf::kNone) return start_pdf();
  if (!is_command_) {
    // Opened without waiting, and left so: a write that would wait waits in Wait, where
    // the user can cancel.
    const int fd = OpenForWriting(target_, (create_if_missing_ ? O_CREAT : 0) | O_APPEND);
    if (fd >= 0) {
      fd_ = fd;
      return 0;
    }
    const int error = errno;
    // No printer device: the default queue prints the PDF.
    if (queue_if_no_device_ && !QueueCommand("").empty() && DefaultQueueExists()) {
      return start_pdf();
    }
    return OpenError(error);
  }
  return Spawn({kShell, "-c", target_});
}

uint16_t HostPrinter::Spawn(const std::vector<std::string>& argv) {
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

  std::vector<std::string> strings = argv;
  std::vector<char*> args = ArgumentVector(strings);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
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
  if (printing_pdf_) {
    if (cancelled_) return kErrorDeviceFault;
    interpreter_->Feed(bytes, count);
    return 0;
  }
  return WriteAll(bytes, count);
}

uint16_t HostPrinter::WriteAll(const uint8_t* bytes, size_t count) {
  if (fd_ < 0) return kErrorInvalidHandle;
  if (cancelled_) return kErrorDeviceFault;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // A command that has ended takes nothing more (the pipe is ours to the end).
      if (child_ > 0 && CommandEnded()) return kErrorDeviceFault;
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

uint16_t HostPrinter::DeliverPdf() {
  interpreter_->Finish();
  const std::string pdf = printout_->File();
  if (pdf_ == Pdf::kFile) return WriteFileWhole(target_, pdf);
  return SendToQueue(pdf);
}

uint16_t HostPrinter::SendToQueue(const std::string& pdf) {
  const std::vector<std::string> command = QueueCommand(pdf_ == Pdf::kQueue ? target_ : "");
  if (command.empty()) return kErrorFileNotFound;
  const uint16_t started = Spawn(command);
  if (started != 0) return started;
  const uint16_t written = WriteAll(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size());
  // The end of the PDF is the end of its input; then the queue's answer is awaited.
  ::close(fd_);
  fd_ = -1;
  const uint16_t ended = EndCommand();
  return written != 0 ? written : ended;
}

uint16_t HostPrinter::Close() {
  uint16_t result = 0;
  if (printing_pdf_) {
    // A cancelled run prints nothing: no file, nothing queued.
    printing_pdf_ = false;
    if (!cancelled_) result = DeliverPdf();
    interpreter_.reset();
    printout_.reset();
  }
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) result = kErrorDeviceFault;
    fd_ = -1;
  }
  if (child_ > 0 && EndCommand() != 0) result = kErrorDeviceFault;
  return result;
}

}  // namespace selfdoc

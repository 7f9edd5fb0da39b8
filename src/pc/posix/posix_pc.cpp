#include "pc/posix/posix_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace selfdoc {

namespace {

std::string HostName(const String& name) {
  return std::string(reinterpret_cast<const char*>(name.Chars), name.Length);
}

uint16_t DosError(int error, uint16_t not_found) {
  switch (error) {
    case ENOENT:
      return not_found;
    case ENOTDIR:
      return kErrorPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    default:
      return kErrorAccessDenied;
  }
}

}  // namespace

// ---- Memory ------------------------------------------------------------------------------

PcMemory::PcMemory() {
  void* memory = ::mmap(nullptr, Machine::kMemorySize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "selfdoc: no memory for the PC (%s)\n", std::strerror(errno));
    std::exit(1);
  }
  bytes_ = static_cast<uint8_t*>(memory);
}

PcMemory::~PcMemory() {
  ::munmap(bytes_, Machine::kMemorySize);
}

size_t PosixPc::ResidentBytes() const {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t pages = (Machine::kMemorySize + page - 1) / page;
  unsigned char resident[1024];
  if (pages > sizeof resident || ::mincore(Bytes(), Machine::kMemorySize, resident) != 0) {
    return Machine::kMemorySize;
  }
  size_t count = 0;
  for (size_t i = 0; i < pages; ++i) count += resident[i] & 1;
  return count * page;
}

// ---- The PC ------------------------------------------------------------------------------

PosixPc::PosixPc(Adapter adapter) : Machine(adapter, Bytes(), *this) {}

PosixPc::~PosixPc() {
  CloseAllFiles();
}

void PosixPc::SetArguments(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0 || !args[i].empty()) tail += ' ';
    tail += args[i];
    if (tail.size() > kCommandTailLength) break;
  }
  const size_t length = tail.size() < kCommandTailLength ? tail.size() : kCommandTailLength;
  SetCommandTail(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<uint16_t>(length));
}

// ---- Files -------------------------------------------------------------------------------

uint16_t PosixPc::Open(const String& name, HostFile& file) {
  const int fd = ::open(HostName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosError(errno, kErrorFileNotFound);
  file = fd;
  return 0;
}

uint16_t PosixPc::Create(const String& name, HostFile& file) {
  // Without waiting: a FIFO that nobody reads cannot be opened now, and the open would
  // otherwise wait for a reader where no key reaches the program. The descriptor stays
  // non-blocking, so that a reader that stops reading is waited for through AwaitOutput.
  const int fd = ::open(HostName(name).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return DosError(errno, kErrorPathNotFound);
  file = fd;
  return 0;
}

bool PosixPc::Exists(const String& name) {
  // A symbolic link exists whatever it points to, also when that is missing.
  struct stat info;
  return ::lstat(HostName(name).c_str(), &info) == 0;
}

uint16_t PosixPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  size_t done = 0;
  while (done < count) {
    // Standard output is shared and stays blocking: a pipe that is full is waited for
    // through AwaitOutput, and a piece no larger than PIPE_BUF then goes in at once.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 0) {
      if (!AwaitOutput(STDOUT_FILENO)) return kErrorDeviceFault;
      continue;
    }
    const size_t piece = count - done < PIPE_BUF ? count - done : PIPE_BUF;
    const ssize_t n = ::write(STDOUT_FILENO, bytes + done, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return DosError(errno, kErrorAccessDenied);
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint16_t PosixPc::Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) {
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(file, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!AwaitOutput(file)) return kErrorDeviceFault;
      continue;
    }
    if (n < 0) return DosError(errno, kErrorAccessDenied);
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

uint16_t PosixPc::WriteAtOnce(HostFile file, const uint8_t* bytes, uint16_t count,
                              uint16_t& written) {
  written = 0;
  // The descriptor does not block: a FIFO that takes no more ends the write here.
  while (written < count) {
    const ssize_t n = ::write(file, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0) return DosError(errno, kErrorAccessDenied);
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

bool PosixPc::AwaitOutput(int fd) {
  if (fd < 0) {
    ::usleep(kOutputWaitStepMs * 1000);
    return true;
  }
  pollfd out{fd, POLLOUT, 0};
  while (::poll(&out, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

uint16_t PosixPc::Close(HostFile file) {
  if (::close(file) != 0 && errno != EINTR) return DosError(errno, kErrorAccessDenied);
  return 0;
}

}  // namespace selfdoc

#include "packer/reader_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "document/block_encoding.h"
#include "document/document_block.h"
#include "packer/diagnostics.h"

namespace selfdoc::pack {
namespace {

std::string SystemError() {
  return std::strerror(errno);
}

// The temporary file being written, removed if a signal ends the program meanwhile.
char pending_temp_path[4096];
volatile std::sig_atomic_t temp_pending = 0;

extern "C" void RemovePendingTempAndDie(int signal_number) {
  if (temp_pending) unlink(pending_temp_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Whether the signal's default action ends the program: all but the ones that stop,
// continue or are ignored, and the two that cannot be caught.
bool EndsTheProgram(int signal_number) {
  switch (signal_number) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      // The C library keeps the real-time signals below SIGRTMIN for itself.
      return signal_number < 32 || signal_number >= SIGRTMIN;
  }
}

// While alive: every signal that would end the program removes the pending temporary
// file first. A signal the program was started with ignored (as nohup does) stays so.
class PendingTempGuard {
 public:
  explicit PendingTempGuard(const std::string& temp_path) {
    if (temp_path.size() >= sizeof pending_temp_path) return;
    std::memcpy(pending_temp_path, temp_path.c_str(), temp_path.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemovePendingTempAndDie;
    sigfillset(&action.sa_mask);  // one removal at a time, and no other handler in it
    for (int s = 1; s < NSIG; ++s) {
      if (!EndsTheProgram(s) || sigaction(s, nullptr, &saved_[s]) != 0) continue;
      if (saved_[s].sa_handler == SIG_IGN) continue;
      taken_[s] = sigaction(s, &action, nullptr) == 0;
    }
    temp_pending = 1;
    active_ = true;
  }
  ~PendingTempGuard() {
    if (!active_) return;
    temp_pending = 0;
    for (int s = 1; s < NSIG; ++s) {
      if (taken_[s]) sigaction(s, &saved_[s], nullptr);
    }
  }
  PendingTempGuard(const PendingTempGuard&) = delete;
  PendingTempGuard& operator=(const PendingTempGuard&) = delete;

 private:
  struct sigaction saved_[NSIG] {};
  bool taken_[NSIG] = {};
  bool active_ = false;
};

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Attributes DeliveredAttributes() {
  return {kDeliveredStatusAttr, kDeliveredNormalAttr, kDeliveredHighlightAttr};
}

std::vector<uint8_t> EncodeBlock(const std::vector<uint8_t>& text, Attributes attributes) {
  const auto block = std::make_unique<DocumentBlock>();
  const size_t length = std::min(text.size(), size_t{kDocCapacity});
  EncodeDocumentBlock(*block, text.data(), static_cast<uint16_t>(length), attributes.status,
                      attributes.normal, attributes.highlight);
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.get());
  return {bytes, bytes + sizeof(DocumentBlock)};
}

DecodedBlock DecodeBlock(const std::vector<uint8_t>& file, size_t offset,
                         const std::string& file_name) {
  if (offset > file.size() || file.size() - offset < sizeof(DocumentBlock)) {
    throw ToolError(kExitUsage, file_name + ": no room for a whole document block at offset " +
                                    std::to_string(offset));
  }
  const auto block = std::make_unique<DocumentBlock>();
  std::memcpy(block.get(), file.data() + offset, sizeof(DocumentBlock));
  DocumentBlockContents contents;
  if (!DecodeDocumentBlock(*block, contents)) {
    throw ToolError(kExitUsage,
                    file_name + ": the document block at offset " + std::to_string(offset) +
                        " has the length field " + std::to_string(block->DocLength()) +
                        ", outside " + std::to_string(kMinDocLength) + " to " +
                        std::to_string(kMaxDocLength) + ": not a usable document block");
  }
  DecodedBlock decoded;
  decoded.text.assign(contents.Text, contents.Text + contents.TextLength);
  decoded.attributes = {contents.StatusAttr, contents.NormalAttr, contents.HighlightAttr};
  return decoded;
}

std::vector<size_t> FindMarkers(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> found;
  for (size_t i = 0; i + kBlockMarkerLength <= bytes.size(); ++i) {
    if (IsBlockMarkerAt(&bytes[i])) found.push_back(i);
  }
  return found;
}

size_t LocateBlock(const std::vector<uint8_t>& file, const std::string& file_name) {
  const std::vector<size_t> markers = FindMarkers(file);
  if (markers.empty()) {
    throw ToolError(kExitUsage, file_name +
                                    ": no document block found (no block marker): not a "
                                    "selfdoc reader");
  }
  if (markers.size() > 1) {
    std::string where;
    for (size_t i = 0; i < markers.size() && i < 5; ++i) {
      where += (i ? ", " : "") + std::to_string(markers[i]);
    }
    if (markers.size() > 5) where += ", ...";
    throw ToolError(kExitUsage, file_name + ": " + std::to_string(markers.size()) +
                                    " block markers (at offsets " + where +
                                    "); a reader holds exactly one, so its document block "
                                    "cannot be told apart");
  }
  const size_t marker = markers[0];
  if (marker < kBlockMarkerOffset ||
      marker - kBlockMarkerOffset + kDocumentBlockSize > file.size()) {
    throw ToolError(kExitUsage, file_name + ": the block marker at offset " +
                                    std::to_string(marker) + " has no room for a whole " +
                                    std::to_string(kDocumentBlockSize) +
                                    "-byte document block around it");
  }
  return marker - kBlockMarkerOffset;
}

namespace {

// Reads `fd` to its end, refusing more than the limit that `limit_of` gives for the
// first bytes; `name` names it in messages.
std::vector<uint8_t> ReadBounded(int fd, const std::string& name, const std::string& what,
                                 const LimitOfHead& limit_of) {
  std::vector<uint8_t> bytes;
  const FileLimit* limit = nullptr;
  uint8_t buffer[65536];
  auto check = [&] {
    if (limit == nullptr && bytes.size() >= kHeadForLimit) limit = &limit_of(bytes);
    if (limit != nullptr && bytes.size() > limit->bytes) {
      throw ToolError(limit->exit_code, name + ": more than " + std::to_string(limit->bytes) +
                                            " bytes, " + limit->why + "; nothing read past that");
    }
  };
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ToolError(kExitUsage, "cannot read " + what + " " + name + ": " + SystemError());
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
    check();
  }
  if (limit == nullptr) limit = &limit_of(bytes);
  check();
  return bytes;
}

// Closes the descriptor when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What kind of thing a file is, for messages.
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file a path finally names: through every symbolic link (a relative link is read
// from the link's own directory).
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return current;
    target.resize(static_cast<size_t>(n));
    if (target.empty() || target[0] != '/') {
      const size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  throw ToolError(kExitUsage, "cannot write " + path + ": too many levels of symbolic links");
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& what,
                                   const FileLimit& limit) {
  return ReadWholeFile(path, what,
                       [&limit](const std::vector<uint8_t>&) -> const FileLimit& { return limit; });
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& what,
                                   const LimitOfHead& limit_of) {
  const LimitOfHead& limit = limit_of;
  if (path == "-") return ReadBounded(STDIN_FILENO, "standard input", what, limit);
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw ToolError(kExitUsage, "cannot read " + what + " " + path + ": " + SystemError());
  }
  struct stat st {};
  if (fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw ToolError(kExitUsage, "cannot read " + what + " " + path + ": it is a directory");
  }
  return ReadBounded(fd.get(), path, what, limit);
}

void WriteToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& what,
                           std::ostream& out) {
  if (&out == &std::cout && isatty(STDOUT_FILENO)) {
    throw ToolError(kExitUsage, "standard output is a terminal, which cannot take " + what +
                                    "; redirect it to a file or a pipe, or name a file with -o");
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw ToolError(kExitUsage, "cannot write to standard output: " + SystemError());
}

void WriteFileAtomically(const std::string& given_path, const std::vector<uint8_t>& bytes,
                         mode_t mode) {
  const std::string path = FollowLinks(given_path);
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    throw ToolError(kExitUsage, "cannot write " + given_path + ": it is " +
                                    KindOf(existing.st_mode) +
                                    ", not a regular file; nothing written");
  }
  std::string temp = path + ".XXXXXX";
  // Blocks the signals while the name is taken, so that none can leave it behind.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  const int fd = mkstemp(temp.data());
  const int create_error = errno;
  std::optional<PendingTempGuard> guard;
  if (fd >= 0) guard.emplace(temp);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    throw ToolError(kExitUsage, "cannot write " + path + ": cannot create a file in " +
                                    DirectoryOf(path) + ": " + std::strerror(create_error));
  }

  auto fail = [&](const std::string& step) {
    const std::string error = SystemError();
    close(fd);
    unlink(temp.c_str());
    return ToolError(
        kExitUsage, "cannot write " + path + ": " + step + ": " + error + " (nothing was written)");
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail("writing");
    }
    done += static_cast<size_t>(n);
  }
  if (fchmod(fd, mode) != 0) throw fail("setting its mode");
  if (fsync(fd) != 0) throw fail("flushing");
  if (close(fd) != 0) {
    const std::string error = SystemError();
    unlink(temp.c_str());
    throw ToolError(kExitUsage, "cannot write " + path + ": " + error + " (nothing was written)");
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = SystemError();
    unlink(temp.c_str());
    throw ToolError(kExitUsage, "cannot write " + path + ": " + error + " (nothing was written)");
  }
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace selfdoc::pack

/*
 * Reads and writes whole files for the packer, and finds, decodes and encodes the document block
 * inside a reader's bytes. Reading collects a file or standard input up to a limit that may depend
 * on its first bytes. Writing puts each file's new content into a temporary file beside it and
 * renames that into place only when all of them are complete. While this goes on, a guard object
 * and a signal handler share a global list of temporary names, so only one guard may be alive at a
 * time. Failures are thrown as ToolError with a message for the user.
 */
#include "packer/reader_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>

#include "document/block_encoding.h"
#include "document/document_block.h"
#include "packer/diagnostics.h"

namespace selfdoc::pack {
namespace {

// Call it before any cleanup, since close and unlink can change errno.
std::string SystemError() {
  return std::strerror(errno);
}

// The temporary files being written, removed if a signal ends the program meanwhile.
// Room for them is taken before the handlers are set; a name is added with the signals
// blocked, so that the handler sees only whole names.
std::vector<std::string> pending_temp_paths;
// The handler reads this count rather than the vector's size, so a name counts only once it is
// completely stored.
volatile std::sig_atomic_t temps_pending = 0;

// Runs inside a signal handler, so it calls unlink on strings that already exist and allocates
// nothing. Every signal is blocked while it runs: the raised one waits until the handler returns,
// then takes its default action, and the parent process sees a death by that signal.
extern "C" void RemovePendingTempAndDie(int signal_number) {
  for (std::sig_atomic_t k = 0; k < temps_pending; ++k) {
    unlink(pending_temp_paths[static_cast<size_t>(k)].c_str());
  }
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
  // Room for `count` temporary files.
  explicit PendingTempGuard(size_t count) {
    pending_temp_paths.clear();
    // Create never goes past this room, so push_back does not move the strings while the handler
    // may need them.
    pending_temp_paths.reserve(count);
    struct sigaction action {};
    action.sa_handler = RemovePendingTempAndDie;
    sigfillset(&action.sa_mask);  // one removal at a time, and no other handler in it
    for (int s = 1; s < NSIG; ++s) {
      // A signal whose old action cannot be read is left alone, since the destructor could not
      // restore it.
      if (!EndsTheProgram(s) || sigaction(s, nullptr, &saved_[s]) != 0) continue;
      if (saved_[s].sa_handler == SIG_IGN) continue;
      // Records only the signals really taken over, so that the destructor leaves the ignored ones
      // and failed attempts as they are.
      taken_[s] = sigaction(s, &action, nullptr) == 0;
    }
  }
  ~PendingTempGuard() {
    // The count goes to zero first: a signal arriving during the restore then removes nothing, and
    // the names are cleared only after the old handlers are back.
    temps_pending = 0;
    for (int s = 1; s < NSIG; ++s) {
      if (taken_[s]) sigaction(s, &saved_[s], nullptr);
    }
    pending_temp_paths.clear();
  }
  PendingTempGuard(const PendingTempGuard&) = delete;
  PendingTempGuard& operator=(const PendingTempGuard&) = delete;

  // Creates a temporary file beside `path` (blocking the signals while its name is
  // taken, so that none can leave it behind); -1 and errno when it cannot.
  int Create(const std::string& path, std::string& temp) {
    // mkstemp replaces the six X's in place, so out.html may become out.html.a1B2c3. Being in the
    // same directory keeps the later rename within one file system.
    temp = path + ".XXXXXX";
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    const int fd =
        pending_temp_paths.size() < pending_temp_paths.capacity() ? mkstemp(temp.data()) : -1;
    // errno is saved here and set again below, because storing the name and restoring the signal
    // mask may change it before the caller reads it.
    const int error = fd < 0 && errno == 0 ? EMFILE : errno;
    if (fd >= 0) {
      pending_temp_paths.push_back(temp);
      temps_pending = static_cast<std::sig_atomic_t>(pending_temp_paths.size());
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return fd;
  }

 private:
  struct sigaction saved_[NSIG] {};
  bool taken_[NSIG] = {};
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

// Text beyond kDocCapacity bytes is cut off here without an error, so a caller that must keep all
// of it has to check the length first. The result is the block's raw memory, always
// sizeof(DocumentBlock) bytes, ready to be copied over an old block.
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
  // The offset is compared first, since the subtraction would wrap if it lay past the end.
  if (offset > file.size() || file.size() - offset < sizeof(DocumentBlock)) {
    throw ToolError(kExitUsage, file_name + ": no room for a whole document block at offset " +
                                    std::to_string(offset));
  }
  const auto block = std::make_unique<DocumentBlock>();
  // Copied into a real DocumentBlock, because the offset in the file need not suit the type's
  // alignment.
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
  // Copies the text out, so the result does not depend on the local block, which ends with this
  // function.
  decoded.text.assign(contents.Text, contents.Text + contents.TextLength);
  decoded.attributes = {contents.StatusAttr, contents.NormalAttr, contents.HighlightAttr};
  return decoded;
}

std::vector<size_t> FindMarkers(const std::vector<uint8_t>& bytes) {
  std::vector<size_t> found;
  // Adding on the left keeps a file shorter than the marker from wrapping the bound; it simply
  // yields no match. Every offset is tried, so overlapping markers are all found.
  for (size_t i = 0; i + kBlockMarkerLength <= bytes.size(); ++i) {
    if (IsBlockMarkerAt(&bytes[i])) found.push_back(i);
  }
  return found;
}

// Returns where the block starts, not where its marker is: the marker lies kBlockMarkerOffset
// bytes into the block. Exactly one marker is accepted, since with two there is no telling which
// belongs to the document.
size_t LocateBlock(const std::vector<uint8_t>& file, const std::string& file_name) {
  const std::vector<size_t> markers = FindMarkers(file);
  if (markers.empty()) {
    throw ToolError(kExitUsage, file_name +
                                    ": no document block found (no block marker): not a "
                                    "selfdoc reader");
  }
  if (markers.size() > 1) {
    std::string where;
    // Lists at most five offsets: with seven markers the message shows the first five and then ",
    // ...".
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
  // The first test protects the subtraction in the second; together they make sure the whole block
  // lies within the file.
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
  // Stays null until enough bytes are there to choose a limit. It then points at the object
  // limit_of refers to, which must outlive this call.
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
      // A signal interrupted the read before any data came; the same read is tried again.
      if (errno == EINTR) continue;
      throw ToolError(kExitUsage, "cannot read " + what + " " + name + ": " + SystemError());
    }
    // The check follows each append, so once the limit is known, at most one buffer is held beyond
    // it.
    bytes.insert(bytes.end(), buffer, buffer + n);
    check();
  }
  // Input that ended before kHeadForLimit bytes has no limit yet; it is chosen from what there is,
  // even from nothing, and applied once.
  if (limit == nullptr) limit = &limit_of(bytes);
  check();
  return bytes;
}

// Closes the descriptor when it goes.
class FileDescriptor {
 public:
  // Takes ownership, also of a negative result from a failed open, which the destructor skips.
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
  // The bound ends a loop of links, such as a to b to a, with an error instead of running forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A path that does not exist is returned as it is, so a new file, or the missing target of a
    // link, can still be created.
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // Some file systems, such as /proc, report size 0 for a link, hence the fallback size.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return current;
    target.resize(static_cast<size_t>(n));
    // For a link /a/b/c to ../d the next path is /a/b/../d. A link named without a slash keeps its
    // target relative to the current folder.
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
  // The return type is spelled out because the lambda would otherwise return a copy, while
  // ReadBounded keeps the address of the limit.
  return ReadWholeFile(path, what,
                       [&limit](const std::vector<uint8_t>&) -> const FileLimit& { return limit; });
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& what,
                                   const LimitOfHead& limit_of) {
  const LimitOfHead& limit = limit_of;
  // Standard input is not wrapped in FileDescriptor, so it stays open afterwards.
  if (path == "-") return ReadBounded(STDIN_FILENO, "standard input", what, limit);
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    throw ToolError(kExitUsage, "cannot read " + what + " " + path + ": " + SystemError());
  }
  struct stat st {};
  // A directory can be opened for reading and fails only at the first read; this gives a clearer
  // message, and asks the opened file rather than the path.
  if (fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw ToolError(kExitUsage, "cannot read " + what + " " + path + ": it is a directory");
  }
  return ReadBounded(fd.get(), path, what, limit);
}

void WriteToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& what,
                           std::ostream& out) {
  // The terminal test applies only to the real std::cout; another stream passed in is written to
  // directly.
  if (&out == &std::cout && isatty(STDOUT_FILENO)) {
    throw ToolError(kExitUsage, "standard output is a terminal, which cannot take " + what +
                                    "; redirect it to a file or a pipe, or name a file with -o");
  }
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Flushed before the test, as a full disk or a closed pipe may show only when the buffer is
  // written out.
  out.flush();
  if (!out) throw ToolError(kExitUsage, "cannot write to standard output: " + SystemError());
}

// With a single path no old copy is kept: the rename either replaces the file or leaves it as it
// was.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
  WriteFilesAtomically(
      {path}, [&](size_t) { return bytes; }, mode);
}

// Works in stages: check every target, write every temporary file, keep links to the old files if
// there are several, then rename one after another. The targets stay untouched until the renames
// begin, so an ordinary write error such as a full disk leaves them as they were. bytes_of is
// called once for each index, in order, and only one file's bytes are held at a time.
void WriteFilesAtomically(const std::vector<std::string>& given_paths,
                          const std::function<std::vector<uint8_t>(size_t)>& bytes_of, mode_t mode,
                          const FileSteps& steps) {
  // Every name is checked before anything is written.
  std::vector<std::string> paths;
  for (const std::string& given : given_paths) {
    // Renaming onto a symbolic link would replace the link itself, so the file it leads to is
    // written instead.
    const std::string path = FollowLinks(given);
    struct stat existing {};
    // A failed stat passes, since the file may be new. Devices, FIFOs and directories are refused,
    // because a rename would replace them or fail late.
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
      throw ToolError(kExitUsage, "cannot write " + given + ": it is " + KindOf(existing.st_mode) +
                                      ", not a regular file; nothing written");
    }
    paths.push_back(path);
  }

  // Room for each file's temporary name and the link that keeps its old content.
  PendingTempGuard guard(2 * paths.size());
  // kept has one entry for each path; an empty one means that there was no old file, or that its
  // link is already used up.
  std::vector<std::string> temps, kept(paths.size());
  auto remove_temps = [&] {
    for (const std::string& t : temps) unlink(t.c_str());
    for (const std::string& k : kept) {
      if (!k.empty()) unlink(k.c_str());
    }
  };
  for (size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    std::string temp;
    const int fd = guard.Create(path, temp);
    if (fd < 0) {
      const std::string error = SystemError();
      remove_temps();
      throw ToolError(kExitUsage, "cannot write " + path + ": cannot create a file in " +
                                      DirectoryOf(path) + ": " + error + " (nothing was written)");
    }
    temps.push_back(temp);
    auto fail = [&](const std::string& step) {
      // The error text comes first, before close and unlink can change errno.
      const std::string error = SystemError();
      close(fd);
      remove_temps();
      return ToolError(kExitUsage, "cannot write " + path + ": " + step + ": " + error +
                                       " (nothing was written)");
    };
    const std::vector<uint8_t> bytes = bytes_of(k);
    size_t done = 0;
    while (done < bytes.size()) {
      // write may take only part of the bytes, so the loop goes on from where it stopped.
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw fail("writing");
      }
      done += static_cast<size_t>(n);
    }
    // mkstemp makes the file readable and writable by its owner alone; fchmod sets the wanted mode
    // exactly, without the umask.
    if (fchmod(fd, mode) != 0) throw fail("setting its mode");
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // empty or partial file.
    if (fsync(fd) != 0) throw fail("flushing");
    // Some file systems report a failed write only at close, so its result counts too.
    if (close(fd) != 0) {
      const std::string error = SystemError();
      remove_temps();
      throw ToolError(kExitUsage, "cannot write " + path + ": " + error + " (nothing was written)");
    }
  }

  // With several files, each old one is kept under a second name first, so that a
  // rename that fails can put back the ones already replaced.
  if (paths.size() > 1) {
    for (size_t k = 0; k < paths.size(); ++k) {
      if (access(paths[k].c_str(), F_OK) != 0) continue;
      std::string name;
      const int fd = guard.Create(paths[k], name);
      if (fd >= 0) close(fd);
      // Create is used here to get a unique name the signal handler knows. Its empty file must go
      // first, since link refuses an existing name; the hard link then holds the old content
      // without copying it.
      if (fd < 0 || unlink(name.c_str()) != 0 || link(paths[k].c_str(), name.c_str()) != 0) {
        const std::string error = SystemError();
        remove_temps();
        throw ToolError(kExitUsage, "cannot write " + paths[k] +
                                        ": cannot keep the old file while the new ones are "
                                        "put in place: " +
                                        error + " (nothing was written)");
      }
      kept[k] = name;
    }
  }
  for (size_t k = 0; k < paths.size(); ++k) {
    if (steps.rename(temps[k].c_str(), paths[k].c_str()) == 0) continue;
    const std::string error = SystemError();
    std::string lost;
    // Undoes the renames already made: if the third of three fails, files 0 and 1 go back. Where
    // an old file was kept, its link is renamed over the new one; where none existed, the new file
    // is removed.
    for (size_t j = 0; j < k; ++j) {
      const bool put_back = kept[j].empty() ? unlink(paths[j].c_str()) == 0
                                            : rename(kept[j].c_str(), paths[j].c_str()) == 0;
      if (put_back) {
        // The rename used up this link, so the cleanup has nothing left to remove for it.
        kept[j].clear();
      } else {
        lost += (lost.empty() ? "" : ", ") + paths[j];
      }
    }
    remove_temps();
    throw ToolError(kExitUsage, "cannot write " + paths[k] + ": " + error +
                                    (lost.empty() ? " (nothing was written)"
                                                  : " (" + lost + " could not be put back)"));
  }
  // All new files are in place, so the links to the old contents can go.
  for (const std::string& k : kept) {
    if (!k.empty()) unlink(k.c_str());
  }
}

// The umask can be read only by setting it, so it is set to 0 and put back at once. It belongs to
// the whole process: no other thread should create files meanwhile. A mask of 022 gives 0644.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Compares device and inode, so hard links and symbolic links to one file count as the same. False
// also when either path cannot be examined, for example an output that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace selfdoc::pack

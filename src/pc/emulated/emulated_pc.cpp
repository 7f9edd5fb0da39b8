/*
 * Plays a PC inside a host process, with a mapped block as its memory and POSIX calls as its DOS.
 * CallInterrupt sends each BIOS call by number to the video adapter, which shares that memory, or
 * to the keyboard, printer and mouse answers here. Keys pass through one queue that the keyboard
 * BIOS empties. DOS handles are looked up in a table that leads to a host descriptor or to the
 * printer, while standard output bypasses the table. Writes that cannot go on wait in AwaitOutput,
 * and a false result from it ends them with a device fault.
 */
#include "pc/emulated/emulated_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/emulated/pc_memory.h"

namespace selfdoc {

namespace {

constexpr uint32_t kBiosIretVector = 0xF000FF53;  // segment:offset of a dummy handler

std::string HostName(const String& name) {
  return std::string(reinterpret_cast<const char*>(name.Chars), name.Length);
}

// The caller says what ENOENT means: a missing file when opening to read, but a missing directory
// when creating, since O_CREAT makes the file itself. Errors not listed count as access denied.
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

// Ignores case. An unknown name leaves `adapter` untouched, so a default set beforehand survives.
bool AdapterNamed(const char* name, Adapter& adapter) {
  static constexpr struct {
    const char* name;
    Adapter adapter;
  } kNames[] = {{"mda", Adapter::kMda},
                {"hercules", Adapter::kHercules},
                {"cga", Adapter::kCga},
                {"ega", Adapter::kEga},
                {"vga", Adapter::kVga}};
  for (const auto& n : kNames) {
    if (::strcasecmp(name, n.name) == 0) {
      adapter = n.adapter;
      return true;
    }
  }
  return false;
}

namespace {

// The PC's megabyte as zero pages of the host, each made real when first touched.
uint8_t* MapMemory() {
  void* memory = ::mmap(nullptr, EmulatedPc::kMemorySize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null. Ending the process here means the constructor
  // never goes on with a bad pointer.
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "selfdoc: no memory for the PC (%s)\n", std::strerror(errno));
    std::exit(1);
  }
  return static_cast<uint8_t*>(memory);
}

}  // namespace

// The video adapter is handed memory_, so memory_ must stay declared before video_ in the class:
// members are initialised in that order.
EmulatedPc::EmulatedPc(Adapter adapter) : memory_(MapMemory()), video_(adapter, memory_, *this) {
  for (uint16_t vector = 0; vector < 256; ++vector) {
    // A zero mouse vector means that no driver is installed. The entries are four bytes, offset
    // first: vector 10h puts FF53h at 0040h and F000h at 0042h.
    const uint32_t target = vector == kMouseInt ? 0 : kBiosIretVector;
    WriteWord(0, static_cast<uint16_t>(vector * 4), static_cast<uint16_t>(target & 0xFFFF));
    WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), static_cast<uint16_t>(target >> 16));
  }
}

// Files still open are closed here, and a printer job still open is ended as FileClose would end
// it.
EmulatedPc::~EmulatedPc() {
  for (auto& [handle, file] : files_) {
    if (file.kind == OpenFile::Kind::kFile) ::close(file.fd);
    if (file.kind == OpenFile::Kind::kPrinter && printer_ != nullptr) printer_->Close();
  }
  ::munmap(memory_, kMemorySize);
}

// Counts the pages the host really holds in memory. mincore fills one byte per page, with the low
// bit set for a resident one; a megabyte in 4096-byte pages takes 256 of them. If the pages
// outnumber the array or the query fails, the full size is returned as an upper bound.
size_t EmulatedPc::ResidentBytes() const {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t pages = (kMemorySize + page - 1) / page;
  unsigned char resident[1024];
  if (pages > sizeof resident || ::mincore(memory_, kMemorySize, resident) != 0) return kMemorySize;
  size_t count = 0;
  for (size_t i = 0; i < pages; ++i) count += resident[i] & 1;
  return count * page;
}

// ---- Memory and ports -------------------------------------------------------------------

uint8_t EmulatedPc::ReadByte(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadByte(memory_, segment, offset);
}

void EmulatedPc::WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc_memory::WriteByte(memory_, segment, offset, value);
}

uint16_t EmulatedPc::ReadWord(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadWord(memory_, segment, offset);
}

void EmulatedPc::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  pc_memory::WriteWord(memory_, segment, offset, value);
}

// Ports belong to the video adapter alone; no other device answers here.
uint8_t EmulatedPc::InPort(uint16_t port) {
  return video_.InPort(port);
}

void EmulatedPc::OutPort(uint16_t port, uint8_t value) {
  video_.OutPort(port, value);
}

// Makes the vector C000:0100. Nothing is run at that address: the int 33h case only tests that the
// offset word is not zero.
void EmulatedPc::InstallMouseDriver() {
  WriteWord(0, kMouseInt * 4, 0x0100);
  WriteWord(0, kMouseInt * 4 + 2, 0xC000);
}

// Does what the BIOS does on Ctrl-Break: sets bit 7 of the break flag and queues a zero key word,
// which also ends a wait for a key.
void EmulatedPc::PushBreak() {
  memory_[kBreakFlagOffset] = static_cast<uint8_t>(memory_[kBreakFlagOffset] | 0x80);
  keys_.push_back(0x0000);
}

// ---- Keyboard and printer ------------------------------------------------------------

void EmulatedPc::KeyboardBios(Registers& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10:
      // Called once per blocking read, even when a key is queued already. The loop then runs until
      // WaitForKey has led to a queued key.
      KeyRequested();
      while (keys_.empty()) WaitForKey();
      regs.AX = keys_.front();
      keys_.pop_front();
      return;
    case 0x01:
    case 0x11:
      // The query looks for new keys only when the queue is empty, and it leaves the key in place
      // for a later read. The zero flag set means no key, and AX is then unchanged.
      if (keys_.empty()) PollKeys();
      if (keys_.empty()) {
        regs.Flags |= Registers::kZeroFlag;
      } else {
        regs.Flags &= static_cast<uint16_t>(~Registers::kZeroFlag);
        regs.AX = keys_.front();
      }
      return;
    default:
      return;
  }
}

void EmulatedPc::PrinterBios(Registers& regs) {
  // Only the status query (function 02h) for the first printer is answered; other requests leave
  // the record as it was.
  if (regs.AH() != 0x02 || regs.DX != 0) return;
  // Ready: not busy and selected. Otherwise busy with an I/O error.
  const bool ready = printer_ != nullptr && printer_->Ready();
  regs.SetAH(ready ? 0x90 : 0x08);
}

void EmulatedPc::CallInterrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case kVideoInt:
      video_.Bios(regs);
      return;
    case kKeyboardInt:
      KeyboardBios(regs);
      return;
    case kPrinterInt:
      PrinterBios(regs);
      return;
    case kMouseInt:
      // Only the reset call is answered, and only with a driver installed: AX = FFFFh says it is
      // present, BX = 2 gives the buttons. Without one AX stays 0.
      if (regs.AX == 0 && ReadWord(0, kMouseInt * 4) != 0) {
        ++mouse_resets_;
        regs.AX = 0xFFFF;
        regs.BX = 2;
      }
      return;
    default:
      return;
  }
}

// ---- DOS -----------------------------------------------------------------------------

void EmulatedPc::SetArguments(const std::vector<std::string>& args) {
  command_tail_ = String();
  for (size_t i = 0; i < args.size(); ++i) {
    // Each argument gets a blank before it, the first too, as in a DOS command tail: "a" and "b"
    // give " a b". A lone empty argument gives an empty tail.
    if (i > 0 || !args[i].empty()) command_tail_.Append(' ');
    for (char c : args[i]) command_tail_.Append(static_cast<uint8_t>(c));
  }
  // A program's prefix has room for no more than 127 characters of tail.
  command_tail_.CutTo(127);
}

// Numbers go up and a closed one is not handed out next, so a stale handle finds no entry instead
// of another file.
FileHandle EmulatedPc::NewHandle(OpenFile file) {
  const FileHandle handle = next_handle_++;
  files_[handle] = file;
  return handle;
}

uint16_t EmulatedPc::FileOpenRead(const String& name, FileHandle& handle) {
  // The printer can be written to but not read.
  if (IsPrinterName(name)) return kErrorAccessDenied;
  const int fd = ::open(HostName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosError(errno, kErrorFileNotFound);
  handle = NewHandle({OpenFile::Kind::kFile, fd});
  return 0;
}

uint16_t EmulatedPc::FileCreate(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) {
    // Without a printer attached the name fails like a missing file, and no handle is made.
    if (printer_ == nullptr) return kErrorFileNotFound;
    const uint16_t error = printer_->Open();
    if (error != 0) return error;
    handle = NewHandle({OpenFile::Kind::kPrinter, -1});
    return 0;
  }
  if (name.Empty()) return kErrorFileNotFound;
  // Without waiting: a FIFO that nobody reads cannot be opened now, and the open would
  // otherwise wait for a reader where no key reaches the program. The descriptor stays
  // non-blocking, so that a reader that stops reading is waited for through AwaitOutput.
  const int fd = ::open(HostName(name).c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return DosError(errno, kErrorPathNotFound);
  handle = NewHandle({OpenFile::Kind::kFile, fd});
  return 0;
}

bool EmulatedPc::FileExists(const String& name) {
  // An empty name stands for standard output. For the rest stat needs no right to read the file,
  // so an unreadable one still exists.
  if (name.Empty() || IsPrinterName(name)) return true;
  struct stat info;
  return ::stat(HostName(name).c_str(), &info) == 0;
}

uint16_t EmulatedPc::WriteStandardOutput(const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    // Standard output is shared and stays blocking: a pipe that is full is waited for
    // through AwaitOutput, and a piece no larger than PIPE_BUF then goes in at once.
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    // Zero means not writable yet. An error or a closed reader also makes poll return, and the
    // write below then reports it.
    if (::poll(&out, 1, 0) == 0) {
      if (!AwaitOutput(STDOUT_FILENO)) return kErrorDeviceFault;
      continue;
    }
    // With a PIPE_BUF of 4096, 10000 bytes go out as 4096, 4096 and 1808, with a new poll before
    // each piece.
    const size_t piece = count - done < PIPE_BUF ? count - done : PIPE_BUF;
    const ssize_t n = ::write(STDOUT_FILENO, bytes + done, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return DosError(errno, kErrorAccessDenied);
    done += static_cast<size_t>(n);
  }
  return 0;
}

// For a file, `written` grows with each piece and keeps its partial count on an error. For
// standard output and the printer it is the whole count or 0.
uint16_t EmulatedPc::FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                               uint16_t& written) {
  written = 0;
  if (handle == kStandardOutput) {
    const uint16_t error = WriteStandardOutput(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  const auto it = files_.find(handle);
  if (it == files_.end()) return kErrorInvalidHandle;
  if (it->second.kind == OpenFile::Kind::kPrinter) {
    const uint16_t error = printer_->Write(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  if (it->second.kind != OpenFile::Kind::kFile) return kErrorAccessDenied;
  while (written < count) {
    const ssize_t n = ::write(it->second.fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    // The pipe is full: wait, then try the same remaining bytes again.
    if (n < 0 && errno == EAGAIN) {
      if (!AwaitOutput(it->second.fd)) return kErrorDeviceFault;
      continue;
    }
    if (n < 0) return DosError(errno, kErrorAccessDenied);
    // Ends with success and a short count, which is how DOS itself reports a full disk, so callers
    // must compare `written` with `count`.
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

// Writes what a file or FIFO takes now and returns 0 even when that is less than `count`; the
// caller has to offer the rest again. Standard output and the printer go through FileWrite, which
// may wait.
uint16_t EmulatedPc::FileWriteAtOnce(FileHandle handle, const uint8_t* bytes, uint16_t count,
                                     uint16_t& written) {
  written = 0;
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.kind != OpenFile::Kind::kFile) {
    return FileWrite(handle, bytes, count, written);
  }
  // The descriptor does not block: a FIFO that takes no more ends the write here.
  while (written < count) {
    const ssize_t n = ::write(it->second.fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0) return DosError(errno, kErrorAccessDenied);
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

bool EmulatedPc::AwaitOutput(int fd) {
  // Without a descriptor there is nothing to poll, so one short sleep passes before the caller
  // tries again.
  if (fd < 0) {
    ::usleep(kOutputWaitStepMs * 1000);
    return true;
  }
  pollfd out{fd, POLLOUT, 0};
  // Waits without a time limit; a signal only restarts the poll. True tells the writer to try
  // again, and an error on the descriptor shows in that write.
  while (::poll(&out, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

uint16_t EmulatedPc::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  const auto it = files_.find(handle);
  if (it == files_.end()) return kErrorInvalidHandle;
  // Copied because erasing the entry invalidates the iterator. The handle is gone from here on,
  // even if the close below reports an error.
  const OpenFile file = it->second;
  files_.erase(it);
  if (file.kind == OpenFile::Kind::kPrinter) return printer_->Close();
  // An interrupted close counts as done: on Linux the descriptor is released already, and a second
  // close could hit a newer file with the same number.
  if (::close(file.fd) != 0 && errno != EINTR) return DosError(errno, kErrorAccessDenied);
  return 0;
}

// Only a printer job can be cancelled; any other handle is closed normally, so what was written to
// a file stays.
uint16_t EmulatedPc::FileCancel(FileHandle handle) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.kind != OpenFile::Kind::kPrinter) return FileClose(handle);
  files_.erase(it);
  return printer_->Cancel();
}

bool EmulatedPc::FileIsDevice(FileHandle handle) {
  // The standard handles count as devices wherever the host has redirected them.
  if (handle == kStandardInput || handle == kStandardOutput) return true;
  const auto it = files_.find(handle);
  return it != files_.end() && it->second.kind == OpenFile::Kind::kPrinter;
}

}  // namespace selfdoc

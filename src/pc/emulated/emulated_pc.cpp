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

namespace selfdoc {

namespace {

constexpr uint32_t kMonochromeBase = 0xB0000;
constexpr uint32_t kColourBase = 0xB8000;
constexpr uint16_t kColourStatusPort = 0x3DA;
constexpr uint16_t kMonochromeStatusPort = 0x3BA;
constexpr uint16_t kCgaModeControlPort = 0x3D8;
constexpr uint16_t kBlankCell = 0x0720;
constexpr uint32_t kBiosIretVector = 0xF000FF53;  // segment:offset of a dummy handler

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

bool IsMonochrome(Adapter adapter) {
  return adapter == Adapter::kMda || adapter == Adapter::kHercules;
}

namespace {

// The PC's megabyte as zero pages of the host, each made real when first touched.
uint8_t* MapMemory() {
  void* memory = ::mmap(nullptr, EmulatedPc::kMemorySize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    std::fprintf(stderr, "selfdoc: no memory for the PC (%s)\n", std::strerror(errno));
    std::exit(1);
  }
  return static_cast<uint8_t*>(memory);
}

}  // namespace

EmulatedPc::EmulatedPc(Adapter adapter) : adapter_(adapter), memory_(MapMemory()) {
  for (uint16_t vector = 0; vector < 256; ++vector) {
    const uint32_t target = vector == kMouseInt ? 0 : kBiosIretVector;
    WriteWord(0, static_cast<uint16_t>(vector * 4), static_cast<uint16_t>(target & 0xFFFF));
    WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), static_cast<uint16_t>(target >> 16));
  }
  SetMode(IsMonochrome(adapter) ? 7 : 3);
}

EmulatedPc::~EmulatedPc() {
  for (auto& [handle, file] : files_) {
    if (file.kind == OpenFile::Kind::kFile) ::close(file.fd);
    if (file.kind == OpenFile::Kind::kPrinter && printer_ != nullptr) printer_->Close();
  }
  ::munmap(memory_, kMemorySize);
}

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
  return memory_[Address(segment, offset)];
}

void EmulatedPc::WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  memory_[Address(segment, offset)] = value;
}

uint16_t EmulatedPc::ReadWord(uint16_t segment, uint16_t offset) {
  const uint32_t a = Address(segment, offset);
  return static_cast<uint16_t>(memory_[a] | (memory_[(a + 1) & (kMemorySize - 1)] << 8));
}

void EmulatedPc::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  const uint32_t a = Address(segment, offset);
  memory_[a] = static_cast<uint8_t>(value & 0xFF);
  memory_[(a + 1) & (kMemorySize - 1)] = static_cast<uint8_t>(value >> 8);
}

uint8_t EmulatedPc::InPort(uint16_t port) {
  const bool colour_port = port == kColourStatusPort && !IsMonochrome(adapter_);
  const bool mono_port = port == kMonochromeStatusPort && IsMonochrome(adapter_);
  if (!colour_port && !mono_port) return 0xFF;  // nothing answers there
  // The display is inactive (bit 0) on every other read, and a vertical retrace (bit 3)
  // shows once in sixteen reads: enough for a retrace wait to end soon.
  ++status_reads_;
  uint8_t status = (status_reads_ & 1) ? 0x01 : 0x00;
  if ((status_reads_ & 0x0F) == 0x0F) status |= 0x08;
  return status;
}

void EmulatedPc::OutPort(uint16_t port, uint8_t value) {
  if (port == kCgaModeControlPort && adapter_ == Adapter::kCga) {
    blink_enabled_ = (value & 0x20) != 0;
  }
}

void EmulatedPc::InstallMouseDriver() {
  WriteWord(0, kMouseInt * 4, 0x0100);
  WriteWord(0, kMouseInt * 4 + 2, 0xC000);
}

void EmulatedPc::PushBreak() {
  memory_[kBreakFlagOffset] = static_cast<uint8_t>(memory_[kBreakFlagOffset] | 0x80);
  keys_.push_back(0x0000);
}

// ---- Screen -------------------------------------------------------------------------------

const uint8_t* EmulatedPc::ScreenBytes() const {
  return &memory_[video_mode_ == 7 ? kMonochromeBase : kColourBase];
}

uint16_t EmulatedPc::Cell(uint8_t column, uint8_t row) const {
  const uint8_t* screen = ScreenBytes();
  const size_t i = ((row - 1) * 80u + (column - 1)) * 2u;
  return static_cast<uint16_t>(screen[i] | (screen[i + 1] << 8));
}

bool EmulatedPc::CursorVisible() const {
  // The character cell's scan lines; a start beyond the end, or past the cell, or with
  // bit 5 set draws nothing.
  uint8_t cell_height = 16;
  switch (adapter_) {
    case Adapter::kMda:
    case Adapter::kHercules:
    case Adapter::kEga:
      cell_height = 14;
      break;
    case Adapter::kCga:
      cell_height = 8;
      break;
    case Adapter::kVga:
      cell_height = 16;
      break;
  }
  if ((cursor_start_ & 0x20) != 0) return false;
  const uint8_t start = cursor_start_ & 0x1F;
  const uint8_t end = cursor_end_ & 0x1F;
  return start <= end && start < cell_height;
}

void EmulatedPc::SetMode(uint8_t mode) {
  // A monochrome card knows only its mode 7; a colour card has no mode 7.
  if (IsMonochrome(adapter_)) {
    mode = 7;
  } else if (mode == 7 || mode > 3) {
    mode = 3;
  }
  video_mode_ = mode;
  uint8_t* screen = &memory_[mode == 7 ? kMonochromeBase : kColourBase];
  for (size_t i = 0; i < 80u * 25u; ++i) {
    screen[i * 2] = kBlankCell & 0xFF;
    screen[i * 2 + 1] = kBlankCell >> 8;
  }
  cursor_column_ = 0;
  cursor_row_ = 0;
  cursor_start_ = mode == 7 ? 11 : 6;
  cursor_end_ = mode == 7 ? 12 : 7;
  blink_enabled_ = true;
}

void EmulatedPc::ScrollWindow(const Registers& regs, bool up) {
  ScrollEvent event{regs.CH(), regs.CL(), regs.DH(), regs.DL(), regs.AL(), up};
  if (event.Bottom > 24) event.Bottom = 24;
  if (event.Right > 79) event.Right = 79;
  if (event.Top > event.Bottom || event.Left > event.Right) return;
  const int height = event.Bottom - event.Top + 1;
  const int lines = (event.Lines == 0 || event.Lines > height) ? height : event.Lines;
  uint8_t* screen = &memory_[video_mode_ == 7 ? kMonochromeBase : kColourBase];
  const uint16_t blank = static_cast<uint16_t>((regs.BH() << 8) | ' ');
  auto cell = [&](int row, int column) { return &screen[(row * 80 + column) * 2]; };
  for (int i = 0; i < height; ++i) {
    const int row = up ? event.Top + i : event.Bottom - i;
    const int source = up ? row + lines : row - lines;
    for (int column = event.Left; column <= event.Right; ++column) {
      uint8_t* target = cell(row, column);
      if (up ? source <= event.Bottom : source >= event.Top) {
        std::memcpy(target, cell(source, column), 2);
      } else {
        target[0] = blank & 0xFF;
        target[1] = static_cast<uint8_t>(blank >> 8);
      }
    }
  }
  Scrolled(event);
}

void EmulatedPc::Teletype(uint8_t ch) {
  if (ch == 7) {
    RingBell();
    return;
  }
  uint8_t* screen = &memory_[video_mode_ == 7 ? kMonochromeBase : kColourBase];
  screen[(cursor_row_ * 80 + cursor_column_) * 2] = ch;
  if (cursor_column_ < 79) ++cursor_column_;
}

void EmulatedPc::VideoBios(Registers& regs) {
  const bool ega_or_vga = adapter_ == Adapter::kEga || adapter_ == Adapter::kVga;
  switch (regs.AH()) {
    case 0x00:
      SetMode(regs.AL() & 0x7F);
      return;
    case 0x01:
      cursor_start_ = regs.CH();
      cursor_end_ = regs.CL();
      return;
    case 0x02:
      if (regs.DH() < 25 && regs.DL() < 80) {
        cursor_row_ = regs.DH();
        cursor_column_ = regs.DL();
      }
      return;
    case 0x03:
      regs.SetDH(cursor_row_);
      regs.SetDL(cursor_column_);
      regs.SetCH(cursor_start_);
      regs.SetCL(cursor_end_);
      return;
    case 0x06:
    case 0x07:
      ScrollWindow(regs, regs.AH() == 0x06);
      return;
    case 0x08: {
      const uint16_t cell =
          Cell(static_cast<uint8_t>(cursor_column_ + 1), static_cast<uint8_t>(cursor_row_ + 1));
      regs.AX = cell;
      return;
    }
    case 0x0E:
      Teletype(regs.AL());
      return;
    case 0x0F:
      regs.SetAL(video_mode_);
      regs.SetAH(80);
      regs.SetBH(0);
      return;
    case 0x10:
      if (regs.AL() == 0x03 && ega_or_vga) blink_enabled_ = regs.BL() != 0;
      return;
    case 0x12:
      if (regs.BL() == 0x10 && ega_or_vga) {
        regs.SetBH(IsMonochrome(adapter_) ? 1 : 0);
        regs.SetBL(3);     // 256 KB
        regs.SetCH(0);     // feature bits
        regs.SetCL(0x09);  // switch settings
      } else if (regs.BL() == 0x32 && adapter_ == Adapter::kVga) {
        regs.SetAL(0x12);
      }
      return;
    case 0x1C:
      if (adapter_ == Adapter::kVga) {
        regs.SetAL(0x1C);
        regs.BX = 0x0040;  // buffer size in 64-byte blocks
      }
      return;
    default:
      return;
  }
}

// ---- Keyboard and printer ------------------------------------------------------------

void EmulatedPc::KeyboardBios(Registers& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10:
      KeyRequested();
      while (keys_.empty()) WaitForKey();
      regs.AX = keys_.front();
      keys_.pop_front();
      return;
    case 0x01:
    case 0x11:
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
  if (regs.AH() != 0x02 || regs.DX != 0) return;
  // Ready: not busy and selected. Otherwise busy with an I/O error.
  const bool ready = printer_ != nullptr && printer_->Ready();
  regs.SetAH(ready ? 0x90 : 0x08);
}

void EmulatedPc::CallInterrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case kVideoInt:
      VideoBios(regs);
      return;
    case kKeyboardInt:
      KeyboardBios(regs);
      return;
    case kPrinterInt:
      PrinterBios(regs);
      return;
    case kMouseInt:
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
    if (i > 0 || !args[i].empty()) command_tail_.Append(' ');
    for (char c : args[i]) command_tail_.Append(static_cast<uint8_t>(c));
  }
  command_tail_.CutTo(127);
}

bool EmulatedPc::IsPrinterName(const String& name) {
  std::string n = HostName(name);
  for (char& c : n) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return n == "LPT1" || n == "LPT1:" || n == "PRN";
}

FileHandle EmulatedPc::NewHandle(OpenFile file) {
  const FileHandle handle = next_handle_++;
  files_[handle] = file;
  return handle;
}

uint16_t EmulatedPc::FileOpenRead(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) return kErrorAccessDenied;
  const int fd = ::open(HostName(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DosError(errno, kErrorFileNotFound);
  handle = NewHandle({OpenFile::Kind::kFile, fd});
  return 0;
}

uint16_t EmulatedPc::FileCreate(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) {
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
    if (n < 0 && errno == EAGAIN) {
      if (!AwaitOutput(it->second.fd)) return kErrorDeviceFault;
      continue;
    }
    if (n < 0) return DosError(errno, kErrorAccessDenied);
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

bool EmulatedPc::AwaitOutput(int fd) {
  if (fd < 0) {
    ::usleep(kOutputWaitStepMs * 1000);
    return true;
  }
  pollfd out{fd, POLLOUT, 0};
  while (::poll(&out, 1, -1) < 0 && errno == EINTR) {
  }
  return true;
}

uint16_t EmulatedPc::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  const auto it = files_.find(handle);
  if (it == files_.end()) return kErrorInvalidHandle;
  const OpenFile file = it->second;
  files_.erase(it);
  if (file.kind == OpenFile::Kind::kPrinter) return printer_->Close();
  if (::close(file.fd) != 0 && errno != EINTR) return DosError(errno, kErrorAccessDenied);
  return 0;
}

uint16_t EmulatedPc::FileCancel(FileHandle handle) {
  const auto it = files_.find(handle);
  if (it == files_.end() || it->second.kind != OpenFile::Kind::kPrinter) return FileClose(handle);
  files_.erase(it);
  return printer_->Cancel();
}

bool EmulatedPc::FileIsDevice(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return true;
  const auto it = files_.find(handle);
  return it != files_.end() && it->second.kind == OpenFile::Kind::kPrinter;
}

}  // namespace selfdoc

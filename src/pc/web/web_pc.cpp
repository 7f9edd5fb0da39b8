#include "pc/web/web_pc.h"

#include "pc/emulated/pc_memory.h"
#include "pc/web/web_host.h"

namespace selfdoc {

namespace {

constexpr uint16_t kBreakFlagAddress = 0x0471;    // BIOS data: bit 7 set by Ctrl-Break
constexpr uint32_t kBiosIretVector = 0xF000FF53;  // segment:offset of a dummy handler

}  // namespace

WebPc::WebPc(Adapter adapter) : video_(adapter, memory_, *this) {
  // Every vector points at a dummy handler but the mouse's: there is no mouse driver.
  for (uint16_t vector = 0; vector < 256; ++vector) {
    const uint32_t target = vector == kMouseInt ? 0 : kBiosIretVector;
    WriteWord(0, static_cast<uint16_t>(vector * 4), static_cast<uint16_t>(target & 0xFFFF));
    WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), static_cast<uint16_t>(target >> 16));
  }
}

// ---- Memory ----------------------------------------------------------------------------

uint8_t WebPc::ReadByte(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadByte(memory_, segment, offset);
}

void WebPc::WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc_memory::WriteByte(memory_, segment, offset, value);
}

uint16_t WebPc::ReadWord(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadWord(memory_, segment, offset);
}

void WebPc::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  pc_memory::WriteWord(memory_, segment, offset, value);
}

// ---- Keyboard, clock, bell -----------------------------------------------------------------

bool WebPc::PushKey(uint16_t key_word) {
  if (key_count_ == kKeyBufferSize) return false;
  keys_[(key_head_ + key_count_) % kKeyBufferSize] = key_word;
  ++key_count_;
  return true;
}

void WebPc::PushBreak() {
  memory_[kBreakFlagAddress] = static_cast<uint8_t>(memory_[kBreakFlagAddress] | 0x80);
  PushKey(0x0000);
}

uint16_t WebPc::TakeKey() {
  const uint16_t key = keys_[key_head_];
  key_head_ = static_cast<uint16_t>((key_head_ + 1) % kKeyBufferSize);
  --key_count_;
  return key;
}

void WebPc::KeyboardBios(Registers& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10:
      while (!HasKey()) selfdoc_wait_key();
      regs.AX = TakeKey();
      return;
    case 0x01:
    case 0x11:
      if (!HasKey()) selfdoc_poll_keys();
      if (!HasKey()) {
        regs.Flags |= Registers::kZeroFlag;
      } else {
        regs.Flags &= static_cast<uint16_t>(~Registers::kZeroFlag);
        regs.AX = keys_[key_head_];
      }
      return;
    default:
      return;
  }
}

void WebPc::CallInterrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case kVideoInt:
      video_.Bios(regs);
      return;
    case kKeyboardInt:
      KeyboardBios(regs);
      return;
    case kPrinterInt:
      // No printer: busy, with an I/O error.
      if (regs.AH() == 0x02 && regs.DX == 0) regs.SetAH(0x08);
      return;
    default:
      return;  // no mouse driver answers int 33h
  }
}

void WebPc::WaitMilliseconds(uint16_t ms) {
  selfdoc_sleep(ms);
}

void WebPc::RingBell() {
  selfdoc_bell();
}

void WebPc::SetCommandTail(const uint8_t* chars, uint16_t length) {
  command_tail_ = String();
  for (uint16_t i = 0; i < length; ++i) command_tail_.Append(chars[i]);
  command_tail_.CutTo(127);
}

// ---- Files: downloads -------------------------------------------------------------------

uint16_t WebPc::FileOpenRead(const String& name, FileHandle& handle) {
  (void)handle;
  // The page has no files to read.
  return IsPrinterName(name) ? kErrorAccessDenied : kErrorFileNotFound;
}

uint16_t WebPc::FileCreate(const String& name, FileHandle& handle) {
  if (IsPrinterName(name) || name.Empty()) return kErrorFileNotFound;
  const int32_t file = selfdoc_file_create(name.Chars, name.Length);
  if (file < 0) return static_cast<uint16_t>(-file);
  handle = static_cast<FileHandle>(kFirstFileHandle + file);
  return 0;
}

bool WebPc::FileExists(const String& name) {
  // A download never replaces a file: the browser names a new one. The empty name is
  // standard output, and the printer's names are devices: these always exist.
  return name.Empty() || IsPrinterName(name);
}

uint16_t WebPc::FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                          uint16_t& written) {
  written = 0;
  if (handle == kStandardOutput) {
    // Standard output is the console: the screen.
    for (uint16_t i = 0; i < count; ++i) video_.ConsoleOutput(bytes[i]);
    written = count;
    return 0;
  }
  if (handle < kFirstFileHandle) return kErrorInvalidHandle;
  const uint16_t error =
      static_cast<uint16_t>(selfdoc_file_write(handle - kFirstFileHandle, bytes, count));
  if (error == 0) written = count;
  return error;
}

uint16_t WebPc::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  if (handle < kFirstFileHandle) return kErrorInvalidHandle;
  return static_cast<uint16_t>(selfdoc_file_close(handle - kFirstFileHandle));
}

bool WebPc::FileIsDevice(FileHandle handle) {
  return handle == kStandardInput || handle == kStandardOutput;
}

void WebPc::Exit(uint8_t code) {
  selfdoc_exit(code);
}

}  // namespace selfdoc

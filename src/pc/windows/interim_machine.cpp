/*
 * Answers the DOS and BIOS requests of a program: it keeps the interrupt vectors in a block of
 * emulated memory, queues keys, and maps file handles to host files or the printer. Input enters
 * through PushKey and PushBreak and leaves through the keyboard interrupt in CallInterrupt. File
 * calls share one table, where Add hands out the handles that the later calls look up.
 */
#include "pc/windows/interim_machine.h"

#include "pc/emulated/pc_memory.h"

namespace selfdoc {

Machine::Machine(Adapter adapter, uint8_t* memory, Host& host)
    : memory_(memory), host_(host), video_(adapter, memory, *this) {
  for (uint16_t vector = 0; vector < 256; ++vector) {
    // Each vector takes four bytes, offset word first: vector 2 has FF53h at address 8 and F000h
    // at 10. The mouse vector alone stays zero.
    const uint32_t target = vector == kMouseInt ? 0 : 0xF000FF53;
    WriteWord(0, static_cast<uint16_t>(vector * 4), static_cast<uint16_t>(target & 0xFFFF));
    WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), static_cast<uint16_t>(target >> 16));
  }
}

uint8_t Machine::ReadByte(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadByte(memory_, segment, offset);
}
void Machine::WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc_memory::WriteByte(memory_, segment, offset, value);
}
uint16_t Machine::ReadWord(uint16_t segment, uint16_t offset) {
  return pc_memory::ReadWord(memory_, segment, offset);
}
void Machine::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  pc_memory::WriteWord(memory_, segment, offset, value);
}

bool Machine::PushKey(uint16_t key_word) {
  // A full queue refuses the new key and keeps the older ones.
  if (keys_.size() >= 64) return false;
  keys_.push_back(key_word);
  return true;
}

void Machine::PushBreak() {
  // The flag is set even when the queue is full and the zero word is dropped. The word itself ends
  // the wait of a blocking read, which goes on while the queue is empty.
  memory_[0x471] = static_cast<uint8_t>(memory_[0x471] | 0x80);
  PushKey(0);
}

void Machine::CallInterrupt(uint8_t number, Registers& regs) {
  switch (number) {
    case kVideoInt:
      video_.Bios(regs);
      return;
    case kKeyboardInt:
      if (regs.AH() == 0x00 || regs.AH() == 0x10) {
        host_.KeyRequested();
        while (keys_.empty()) host_.WaitForKey();
        regs.AX = keys_.front();
        keys_.erase(keys_.begin());
      } else if (regs.AH() == 0x01 || regs.AH() == 0x11) {
        if (keys_.empty()) host_.PollKeys();
        if (keys_.empty()) {
          regs.Flags |= Registers::kZeroFlag;
        } else {
          regs.Flags &= static_cast<uint16_t>(~Registers::kZeroFlag);
          // The key stays queued, so the next read with AH 00h or 10h returns this same word and
          // removes it.
          regs.AX = keys_.front();
        }
      }
      return;
    case kPrinterInt:
      if (regs.AH() == 0x02 && regs.DX == 0) {
        regs.SetAH(printer_ != nullptr && printer_->Ready() ? 0x90 : 0x08);
      }
      return;
    default:
      return;
  }
}

void Machine::SetCommandTail(const uint8_t* chars, uint16_t length) {
  command_tail_ = String();
  // A longer tail is cut after 127 characters.
  for (uint16_t i = 0; i < length && i < 127; ++i) command_tail_.Append(chars[i]);
}

// The first free slot is used again before the table grows: with handles 5 and 6 open, closing 5
// makes the next file 5, not 7. Numbers below 5 never come from here.
uint16_t Machine::Add(Entry entry, FileHandle& handle) {
  entry.used = true;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (!files_[i].used) {
      files_[i] = entry;
      handle = static_cast<FileHandle>(5 + i);
      return 0;
    }
  }
  files_.push_back(entry);
  handle = static_cast<FileHandle>(5 + files_.size() - 1);
  return 0;
}

uint16_t Machine::FileOpenRead(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) return kErrorAccessDenied;
  if (name.Empty()) return kErrorFileNotFound;
  HostFile file = -1;
  const uint16_t error = host_.Open(name, file);
  return error != 0 ? error : Add({true, false, file}, handle);
}

uint16_t Machine::FileCreate(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) {
    if (printer_ == nullptr) return kErrorFileNotFound;
    const uint16_t error = printer_->Open();
    // A printer entry has no host file; its -1 is never passed on, as the calls look at the
    // printer mark first.
    return error != 0 ? error : Add({true, true, -1}, handle);
  }
  if (name.Empty()) return kErrorFileNotFound;
  HostFile file = -1;
  const uint16_t error = host_.Create(name, file);
  return error != 0 ? error : Add({true, false, file}, handle);
}

bool Machine::FileExists(const String& name) {
  return name.Empty() || IsPrinterName(name) || host_.Exists(name);
}

uint16_t Machine::FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                            uint16_t& written) {
  // Zeroed first, so that a bad handle or a failed write to standard output or the printer reports
  // nothing written.
  written = 0;
  if (handle == kStandardOutput) {
    const uint16_t error = host_.WriteStandardOutput(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  // The slot is read only once the index is known to lie in the table: with two slots, 5 and 6
  // pass and 7 is refused.
  if (handle < 5 || handle - 5u >= files_.size() || !files_[handle - 5].used) {
    return kErrorInvalidHandle;
  }
  const Entry& e = files_[handle - 5];
  if (e.printer) {
    const uint16_t error = printer_->Write(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  return host_.Write(e.file, bytes, count, written);
}

uint16_t Machine::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  if (handle < 5 || handle - 5u >= files_.size() || !files_[handle - 5].used) {
    return kErrorInvalidHandle;
  }
  Entry e = files_[handle - 5];
  // The slot is freed before the close is tried, so the handle is gone even if that fails.
  files_[handle - 5].used = false;
  return e.printer ? printer_->Close() : host_.Close(e.file);
}

uint16_t Machine::FileCancel(FileHandle handle) {
  if (handle < 5 || handle - 5u >= files_.size() || !files_[handle - 5].used) {
    // FileClose sorts out the rest: success for standard input and output, an invalid handle
    // otherwise.
    return FileClose(handle);
  }
  Entry e = files_[handle - 5];
  files_[handle - 5].used = false;
  return e.printer ? printer_->Cancel() : host_.Cancel(e.file);
}

bool Machine::FileIsDevice(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return true;
  if (handle < 5 || handle - 5u >= files_.size() || !files_[handle - 5].used) return false;
  const Entry& e = files_[handle - 5];
  return e.printer || host_.IsDevice(e.file);
}

void Machine::CloseAllFiles() {
  for (size_t i = 0; i < files_.size(); ++i) {
    // Closing only marks a slot free and leaves the table's size alone, so the index stays good
    // throughout; errors are passed over and the remaining files still closed.
    if (files_[i].used) FileClose(static_cast<FileHandle>(5 + i));
  }
}

}  // namespace selfdoc

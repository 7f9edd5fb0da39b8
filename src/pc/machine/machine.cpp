/*
 * Answers the PC's interrupts and DOS file calls over a block of emulated memory, with a Host for
 * whatever needs the platform. CallInterrupt picks a handler by number; the handlers here read
 * their request from the registers and leave the answer there. File calls go through the handle
 * table, which tells whether a handle means the printer or a host file. Keys arrive from the host
 * in a ring buffer, which the keyboard handler empties for the program.
 */
#include "pc/machine/machine.h"

#include <cstddef>

#include "pc/machine/pc_memory.h"

namespace selfdoc {

namespace {

constexpr uint32_t kBiosIretVector = 0xF000FF53;  // segment:offset of a dummy handler
// The low word must not be zero: MouseDriver takes a nonzero offset in the vector as the sign of
// an installed driver.
constexpr uint32_t kMouseDriverVector = 0xC0000100;

}  // namespace

Machine::Machine(Adapter adapter, uint8_t* memory, Host& host)
    : memory_(memory), host_(host), video_(adapter, memory, *this) {
  // A vector takes four bytes at segment 0, offset word first: vector 1 has FF53 at offset 4 and
  // F000 at offset 6. The mouse vector stays zero until InstallMouseDriver.
  for (uint16_t vector = 0; vector < 256; ++vector) {
    const uint32_t target = vector == kMouseInt ? 0 : kBiosIretVector;
    WriteWord(0, static_cast<uint16_t>(vector * 4), static_cast<uint16_t>(target & 0xFFFF));
    WriteWord(0, static_cast<uint16_t>(vector * 4 + 2), static_cast<uint16_t>(target >> 16));
  }
}

// ---- Memory ------------------------------------------------------------------------------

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

// The bytes of `count` words from segment:offset when they lie in one run of the
// megabyte, wrapping neither at the segment's end nor at the megabyte's; else null.
uint8_t* Machine::WordRun(uint16_t segment, uint16_t offset, uint16_t count) {
  const uint32_t address = pc_memory::Address(segment, offset);
  const uint32_t bytes = 2u * count;
  // A run may end exactly at the limit: one word at offset 0xFFFE gives 0x10000 and passes, two
  // words give 0x10002 and do not.
  if (offset + bytes > 0x10000u || address + bytes > VideoAdapter::kMemorySize) return nullptr;
  return memory_ + address;
}

void Machine::FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t count) {
  uint8_t* run = WordRun(segment, offset, count);
  if (run == nullptr) return Pc::FillWords(segment, offset, value, count);
  // Without this an empty fill would still store its first word.
  if (count == 0) return;
  run[0] = static_cast<uint8_t>(value & 0xFF);
  run[1] = static_cast<uint8_t>(value >> 8);
  // The words written so far, copied onto what follows them: a screen in a dozen copies.
  const size_t bytes = 2 * size_t{count};
  // Each copy doubles the filled part until the rest is shorter: 4000 bytes grow 2, 4, 8 up to
  // 2048, then take the last 1952, eleven copies in all. Because n is at most `done`, source and
  // target never overlap, as memcpy requires.
  for (size_t done = 2; done < bytes;) {
    const size_t n = done < bytes - done ? done : bytes - done;
    __builtin_memcpy(run + done, run, n);
    done += n;
  }
}

void Machine::WriteCells(uint16_t segment, uint16_t offset, const uint8_t* chars, uint16_t count,
                         uint8_t attribute) {
  uint8_t* run = WordRun(segment, offset, count);
  if (run == nullptr) return Pc::WriteCells(segment, offset, chars, count, attribute);
  for (uint16_t i = 0; i < count; ++i) {
    run[2 * i] = chars[i];
    run[2 * i + 1] = attribute;
  }
}

void Machine::InstallMouseDriver() {
  WriteWord(0, kMouseInt * 4, static_cast<uint16_t>(kMouseDriverVector & 0xFFFF));
  WriteWord(0, kMouseInt * 4 + 2, static_cast<uint16_t>(kMouseDriverVector >> 16));
}

// ---- The BIOS ----------------------------------------------------------------------------

void Machine::PushBreak() {
  // Sets bit 7 and keeps the other bits of the flag byte.
  WriteByte(kBiosDataSegment, kBreakFlagOffset,
            static_cast<uint8_t>(ReadByte(kBiosDataSegment, kBreakFlagOffset) | 0x80));
  // The zero word ends a wait for a key. If the buffer is full it is lost, but the flag above
  // stays set.
  keys_.Push(0x0000);
}

void Machine::KeyboardBios(Registers& regs) {
  switch (regs.AH()) {
    case 0x00:
    case 0x10:
      host_.KeyRequested();
      while (keys_.Empty()) host_.WaitForKey();
      regs.AX = keys_.Take();
      return;
    case 0x01:
    case 0x11:
      // The host is polled only when nothing is buffered. With no key the zero flag is set and AX
      // keeps its value.
      if (keys_.Empty()) host_.PollKeys();
      if (keys_.Empty()) {
        regs.Flags |= Registers::kZeroFlag;
      } else {
        regs.Flags &= static_cast<uint16_t>(~Registers::kZeroFlag);
        // The key stays in the buffer, so the next function 0 returns the same word.
        regs.AX = keys_.Peek();
      }
      return;
    default:
      return;
  }
}

void Machine::PrinterBios(Registers& regs) {
  // Answers just the status call for the first printer; other requests leave the registers as they
  // were.
  if (regs.AH() != 0x02 || regs.DX != 0) return;
  // Ready: not busy and selected. Otherwise busy with an I/O error.
  const bool ready = printer_ != nullptr && printer_->Ready();
  // 0x90 is 0x80 (not busy) plus 0x10 (selected); 0x08 is the I/O error bit alone.
  regs.SetAH(ready ? 0x90 : 0x08);
}

void Machine::MouseDriver(Registers& regs) {
  // Only an installed driver answers the reset.
  if (regs.AX == 0 && ReadWord(0, kMouseInt * 4) != 0) {
    ++mouse_resets_;
    // The reset's answer: 0xFFFF for a driver present, and two buttons in BX.
    regs.AX = 0xFFFF;
    regs.BX = 2;
  }
}

void Machine::CallInterrupt(uint8_t number, Registers& regs) {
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
      MouseDriver(regs);
      return;
    default:
      return;
  }
}

// ---- DOS ---------------------------------------------------------------------------------

void Machine::SetCommandTail(const uint8_t* chars, uint16_t length) {
  command_tail_ = String();
  // Characters beyond kCommandTailLength are dropped.
  for (uint16_t i = 0; i < length && i < kCommandTailLength; ++i) command_tail_.Append(chars[i]);
}

uint16_t Machine::OpenHostFile(const String& name, bool create, FileHandle& handle) {
  if (name.Empty()) return kErrorFileNotFound;
  HostFile file = -1;
  const uint16_t error = create ? host_.Create(name, file) : host_.Open(name, file);
  if (error != 0) return error;
  if (!files_.Add({false, file}, handle)) {
    // The host file is already open here, so it is closed again, or it would stay open with no
    // handle naming it.
    host_.Close(file);
    return kErrorTooManyOpenFiles;
  }
  return 0;
}

uint16_t Machine::OpenPrinter(FileHandle& handle) {
  if (printer_ == nullptr) return kErrorFileNotFound;
  FileHandle printer_handle = 0;
  // The handle is reserved before the printer is opened, so a full table starts no print run. A
  // failed open gives it back, and the caller's `handle` is set only on success.
  if (!files_.Add({true, -1}, printer_handle)) return kErrorTooManyOpenFiles;
  const uint16_t error = printer_->Open();
  if (error != 0) {
    files_.Remove(printer_handle);
    return error;
  }
  handle = printer_handle;
  return 0;
}

uint16_t Machine::FileOpenRead(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) return kErrorAccessDenied;
  return OpenHostFile(name, false, handle);
}

uint16_t Machine::FileCreate(const String& name, FileHandle& handle) {
  if (IsPrinterName(name)) return OpenPrinter(handle);
  return OpenHostFile(name, true, handle);
}

bool Machine::FileExists(const String& name) {
  // The empty name is standard output, and the printer's names are devices.
  return name.Empty() || IsPrinterName(name) || host_.Exists(name);
}

uint16_t Machine::FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                            uint16_t& written) {
  // Cleared first so that an early error reports nothing written. Standard output and the printer
  // count all bytes or none, while the host gives its own count for a file.
  written = 0;
  if (handle == kStandardOutput) {
    const uint16_t error = host_.WriteStandardOutput(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  const HandleTable::Entry* entry = files_.Find(handle);
  if (entry == nullptr) return kErrorInvalidHandle;
  if (entry->Printer) {
    const uint16_t error = printer_->Write(bytes, count);
    if (error == 0) written = count;
    return error;
  }
  return host_.Write(entry->File, bytes, count, written);
}

uint16_t Machine::FileWriteAtOnce(FileHandle handle, const uint8_t* bytes, uint16_t count,
                                  uint16_t& written) {
  const HandleTable::Entry* entry = files_.Find(handle);
  // Standard output, the printer and unknown handles take the ordinary path, which also supplies
  // the invalid-handle error.
  if (entry == nullptr || entry->Printer) return FileWrite(handle, bytes, count, written);
  written = 0;
  return host_.WriteAtOnce(entry->File, bytes, count, written);
}

uint16_t Machine::FileClose(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return 0;
  const HandleTable::Entry* entry = files_.Find(handle);
  if (entry == nullptr) return kErrorInvalidHandle;
  // Copied because `entry` points into the table. Removing it before the close frees the handle
  // even when closing fails.
  const HandleTable::Entry closed = *entry;
  files_.Remove(handle);
  return closed.Printer ? printer_->Close() : host_.Close(closed.File);
}

uint16_t Machine::FileCancel(FileHandle handle) {
  const HandleTable::Entry* entry = files_.Find(handle);
  // FileClose sorts out what the table does not hold: success for the standard handles, an error
  // for others.
  if (entry == nullptr) return FileClose(handle);
  const HandleTable::Entry cancelled = *entry;
  files_.Remove(handle);
  return cancelled.Printer ? printer_->Cancel() : host_.Cancel(cancelled.File);
}

bool Machine::FileIsDevice(FileHandle handle) {
  if (handle == kStandardInput || handle == kStandardOutput) return true;
  const HandleTable::Entry* entry = files_.Find(handle);
  return entry != nullptr && (entry->Printer || host_.IsDevice(entry->File));
}

void Machine::CloseAllFiles() {
  // Closing while walking is fine because the table's slots do not move. Errors from single closes
  // are ignored, so the remaining files are still closed.
  for (FileHandle handle = HandleTable::kFirst; handle < HandleTable::kFirst + HandleTable::kSlots;
       ++handle) {
    const HandleTable::Entry* entry = files_.Find(handle);
    if (entry == nullptr) continue;
    // A printer taken away meanwhile is not closed.
    if (entry->Printer && printer_ == nullptr) {
      files_.Remove(handle);
      continue;
    }
    FileClose(handle);
  }
}

}  // namespace selfdoc

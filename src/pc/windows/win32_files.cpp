/*
 * Offers DOS-style file calls on top of Win32 handles. A file number is an index into files_,
 * whose entries hold a kind and, for disk files and ports, a handle. Open and Create test the name
 * for a DOS device before they touch the disk; Write, Close and Cancel then act by the entry's
 * kind, handing printer work to printer_. Calls that can fail return 0 or a DOS error code.
 */
#include "pc/windows/win32_files.h"

#include <windows.h>

#include "common/cp437.h"
#include "pc/pc.h"
#include "pc/windows/dos_devices.h"

namespace selfdoc::windows_console {

namespace {

// A port that takes nothing for this long hands back to the writer, who may wait again.
constexpr DWORD kPortWriteStepMs = 50;

// Reduces the name to its port first, so "C:\OUT\LPT2.TXT" opens \\.\LPT2. The share mode of 0
// keeps the port to this handle alone: a second open fails until it is closed.
HANDLE OpenPort(const String& name) {
  String port = DevicePortName(name);
  const std::u16string path = u"\\\\.\\" + WideName(port);
  return CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, 0, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

// Bytes from 0x80 up are code page 437 characters and go through the glyph table; widening them
// directly would name a different file.
std::u16string WideName(const String& name) {
  std::u16string wide;
  for (uint8_t i = 0; i < name.Length; ++i) {
    const uint8_t ch = name.Chars[i];
    // The control codes stay what they are: no file name holds them.
    wide += ch < 0x80 ? static_cast<char16_t>(ch) : static_cast<char16_t>(Cp437Glyph(ch));
  }
  return wide;
}

// The caller chooses what a missing file means: Open passes file not found, Create passes path not
// found. Codes not listed, a sharing violation among them, come back as access denied.
uint16_t DosErrorOf(uint32_t win32_error, uint16_t not_found) {
  switch (win32_error) {
    case ERROR_FILE_NOT_FOUND:
      return not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return kErrorPathNotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kErrorDiskFull;
    default:
      return kErrorAccessDenied;
  }
}

Win32Files::Win32Files(ConsoleWriter console, Waiter waiter)
    : console_(std::move(console)), waiter_(std::move(waiter)) {}

// Free slots need no test here, since Close merely returns an error for them. An entry still open
// on the printer calls printer_, which must still be usable at this point.
Win32Files::~Win32Files() {
  for (int32_t file = 0; file < static_cast<int32_t>(files_.size()); ++file) Close(file);
}

// Takes the lowest free slot before growing the table, so numbers are used again: with 0, 1 and 2
// open, closing 1 makes the next file 1. Growing may move the entries, so a pointer from Find must
// not be kept across this call.
int32_t Win32Files::Add(Kind kind, void* handle) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].kind == Kind::kFree) {
      files_[i] = {kind, handle};
      return static_cast<int32_t>(i);
    }
  }
  files_.push_back({kind, handle});
  return static_cast<int32_t>(files_.size() - 1);
}

Win32Files::Entry* Win32Files::Find(int32_t file) {
  if (file < 0 || file >= static_cast<int32_t>(files_.size())) return nullptr;
  Entry& entry = files_[static_cast<size_t>(file)];
  return entry.kind == Kind::kFree ? nullptr : &entry;
}

uint16_t Win32Files::OpenDevice(const String& name, bool for_writing, int32_t& file) {
  switch (DosDeviceOf(name)) {
    case DosDevice::kConsole:
      file = Add(Kind::kConsole, nullptr);
      return 0;
    case DosDevice::kNull:
      file = Add(Kind::kNull, nullptr);
      return 0;
    case DosDevice::kPrinter: {
      // Spelt otherwise than the machine's printer names, it is the reader's printer all
      // the same, as on DOS.
      if (!for_writing) {
        file = Add(Kind::kNull, nullptr);
        return 0;
      }
      if (printer_ == nullptr) return kErrorFileNotFound;
      // The printer is opened before a slot is taken, so a failure leaves no entry behind and
      // `file` untouched.
      const uint16_t error = printer_->Open();
      if (error != 0) return error;
      file = Add(Kind::kPrinter, nullptr);
      return 0;
    }
    case DosDevice::kPort: {
      if (!for_writing) {
        // Nothing is ever read: the port need not be taken for it.
        file = Add(Kind::kNull, nullptr);
        return 0;
      }
      HANDLE port = OpenPort(name);
      if (port == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), kErrorFileNotFound);
      // A serial port that takes nothing must not hold the reader: writes come back
      // after a moment, and the writer waits with the screen up.
      COMMTIMEOUTS timeouts{};
      // The other timeouts stay zero, so the limit is 50 ms for a whole write, whatever its
      // length.
      timeouts.WriteTotalTimeoutConstant = kPortWriteStepMs;
      SetCommTimeouts(port, &timeouts);
      file = Add(Kind::kPort, port);
      return 0;
    }
    case DosDevice::kNone:
      break;
  }
  return kErrorAccessDenied;
}

uint16_t Win32Files::Open(const String& name, int32_t& file) {
  if (DosDeviceOf(name) != DosDevice::kNone) return OpenDevice(name, false, file);
  const std::u16string path = WideName(name);
  // Sharing for writing lets a file be read while Create's handle on it is still open; without it
  // the open would fail as access denied.
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), kErrorFileNotFound);
  file = Add(Kind::kFile, handle);
  return 0;
}

uint16_t Win32Files::Create(const String& name, int32_t& file) {
  if (DosDeviceOf(name) != DosDevice::kNone) return OpenDevice(name, true, file);
  const std::u16string path = WideName(name);
  // CREATE_ALWAYS empties an existing file and makes a missing one, so a not-found error here can
  // only concern the path.
  HANDLE handle =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ,
                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), kErrorPathNotFound);
  file = Add(Kind::kFile, handle);
  return 0;
}

// Device names exist without a look at the disk, whether or not a printer or port is there. A
// folder counts as existing too, since having attributes is enough.
bool Win32Files::Exists(const String& name) {
  if (DosDeviceOf(name) != DosDevice::kNone) return true;
  const std::u16string path = WideName(name);
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str())) !=
         INVALID_FILE_ATTRIBUTES;
}

// Advances `written` as it goes, so it stays right when an error ends the loop. If a port takes 60
// of 100 bytes and then none, the waiter is asked; true tries again from byte 60, false gives a
// device fault with `written` at 60.
uint16_t Win32Files::WritePort(void* handle, const uint8_t* bytes, uint16_t count,
                               uint16_t& written) {
  while (written < count) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes + written, count - written, &n, nullptr)) {
      return kErrorDeviceFault;
    }
    written = static_cast<uint16_t>(written + n);
    if (n == 0 && !waiter_()) return kErrorDeviceFault;
  }
  return 0;
}

uint16_t Win32Files::Write(int32_t file, const uint8_t* bytes, uint16_t count, uint16_t& written) {
  written = 0;
  Entry* entry = Find(file);
  if (entry == nullptr) return kErrorInvalidHandle;
  switch (entry->kind) {
    case Kind::kConsole:
      for (uint16_t i = 0; i < count; ++i) console_(bytes[i]);
      written = count;
      return 0;
    case Kind::kNull:
      written = count;
      return 0;
    case Kind::kPort:
      return WritePort(entry->handle, bytes, count, written);
    case Kind::kPrinter: {
      const uint16_t error = printer_->Write(bytes, count);
      // The printer reports no partial count: either the whole block counts as written or none of
      // it.
      if (error == 0) written = count;
      return error;
    }
    case Kind::kFile:
      break;
    case Kind::kFree:
      return kErrorInvalidHandle;
  }
  while (written < count) {
    DWORD n = 0;
    if (!WriteFile(entry->handle, bytes + written, count - written, &n, nullptr)) {
      return DosErrorOf(GetLastError(), kErrorAccessDenied);
    }
    // A successful write of no bytes would otherwise loop for ever. The result is still 0, so the
    // caller must compare `written` with `count` to notice the shortfall.
    if (n == 0) break;
    written = static_cast<uint16_t>(written + n);
  }
  return 0;
}

uint16_t Win32Files::Close(int32_t file) {
  Entry* entry = Find(file);
  if (entry == nullptr) return kErrorInvalidHandle;
  // The slot is freed before the closing is tried, so the number is given up even when that fails,
  // and a second Close gets an invalid handle error.
  const Entry closed = *entry;
  *entry = Entry{};
  if (closed.kind == Kind::kPrinter) return printer_->Close();
  // Console and null entries carry no handle, so there is nothing to close for them.
  if (closed.handle != nullptr && !CloseHandle(closed.handle)) {
    return DosErrorOf(GetLastError(), kErrorAccessDenied);
  }
  return 0;
}

uint16_t Win32Files::Cancel(int32_t file) {
  Entry* entry = Find(file);
  if (entry == nullptr) return kErrorInvalidHandle;
  // Only the printer can drop a run; for other kinds this is a plain Close, and what was written
  // stays.
  if (entry->kind != Kind::kPrinter) return Close(file);
  *entry = Entry{};
  return printer_->Cancel();
}

// False covers free and out-of-range numbers as well as disk files, so it does not prove that a
// file is open.
bool Win32Files::IsDevice(int32_t file) const {
  if (file < 0 || file >= static_cast<int32_t>(files_.size())) return false;
  const Kind kind = files_[static_cast<size_t>(file)].kind;
  return kind == Kind::kConsole || kind == Kind::kNull || kind == Kind::kPort ||
         kind == Kind::kPrinter;
}

}  // namespace selfdoc::windows_console

/*
 * Carries a print run to the target named in the settings: a device, a file, a command's standard
 * input or a PDF. Open picks the path, and later calls tell it from the members that are set:
 * interpreter_ for a PDF, process_ for a command, otherwise file_ alone. Bytes for a device, a
 * file or a command leave during Write, while a PDF reaches the disk only in Close. The flag
 * cancelled_ is shared by all of them: once set, Write refuses bytes and Close drops the PDF or
 * ends the command, until the next Open clears it.
 */
#include "pc/windows/win32_printer.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "pc/pc.h"
#include "pc/windows/win32_files.h"

namespace selfdoc::windows_console {

namespace {

constexpr DWORD kWaitStepMs = 50;
constexpr DWORD kPipeBuffer = 4096;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool IsBlank(const std::u16string& text) {
  return text.find_first_not_of(u" \t") == std::u16string::npos;
}

// The command interpreter: ComSpec, or cmd.exe in the system folder.
std::wstring CommandInterpreter() {
  wchar_t path[MAX_PATH];
  // The call returns 0 for an unset variable and the size needed, at least MAX_PATH, for one that
  // does not fit, so only values in between leave a usable path.
  const DWORD n = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return path;
  const UINT m = GetSystemDirectoryW(path, MAX_PATH);
  if (m == 0 || m >= MAX_PATH) return L"cmd.exe";
  return std::wstring(path) + L"\\cmd.exe";
}

// The folder a new file of that path would be made in.
std::wstring ParentFolder(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos) {
    // "C:name" is made in the drive's current folder.
    return path.size() >= 2 && path[1] == u':' ? std::wstring(1, path[0]) + L":." : L".";
  }
  if (slash == 0) return L"\\";
  const std::u16string folder = path.substr(0, slash);
  // "C:\OUT.TXT" gives "C:", which alone would mean the drive's current folder, so the backslash
  // is put back to name the root.
  return std::wstring(folder.begin(), folder.end()) + (folder.back() == u':' ? L"\\" : L"");
}

HANDLE OpenTarget(const PrinterTarget& target) {
  if (target.kind == PrinterTarget::Kind::kDevice) {
    return CreateFileW(Wide(target.path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }
  // Append access without general write access makes each write land at the end of the file, so
  // earlier print runs are kept.
  return CreateFileW(Wide(target.path), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseIf(void*& handle) {
  if (handle != nullptr) CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

Paper PaperOfUserLocale() {
  DWORD size = 0;
  // With LOCALE_RETURN_NUMBER the answer is a DWORD stored in the text buffer, whose size is still
  // counted in wchar_t: 4 / 2 = 2. A failed call returns 0 and so gives A4.
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                                reinterpret_cast<LPWSTR>(&size), sizeof size / sizeof(wchar_t));
  // 1 Letter, 5 Legal: the paper of the Americas; 9 A4, 8 A3 and the rest elsewhere.
  return n > 0 && (size == 1 || size == 5) ? Paper::kLetter : Paper::kA4;
}

uint16_t WriteFileWhole(const std::u16string& path, const std::string& data) {
  // The process number keeps two running readers apart: process 4321 writes OUT.PDF by way of
  // OUT.PDF.selfdoc-4321. Being in the same folder, the file can be renamed into place without
  // copying.
  const std::u16string temporary = path + u".selfdoc-" + [] {
    std::u16string digits;
    for (DWORD id = GetCurrentProcessId(); id != 0; id /= 10) {
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + id % 10));
    }
    return digits;
  }();
  HANDLE file = CreateFileW(Wide(temporary), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), kErrorPathNotFound);
  DWORD error = 0;
  for (size_t done = 0; done < data.size() && error == 0;) {
    DWORD n = 0;
    if (!WriteFile(file, data.data() + done, static_cast<DWORD>(data.size() - done), &n, nullptr) ||
        n == 0) {
      // A write that takes no bytes must set an error, or the loop would never end.
      error = GetLastError() != 0 ? GetLastError() : ERROR_DISK_FULL;
    }
    done += n;
  }
  if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
  // The handle is closed even after an error, and the first error is the one kept. It must be
  // closed before the move, since the file was opened without sharing.
  if (!CloseHandle(file) && error == 0) error = GetLastError();
  if (error == 0 && !MoveFileExW(Wide(temporary), Wide(path),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError();
  }
  if (error != 0) {
    DeleteFileW(Wide(temporary));
    return DosErrorOf(error, kErrorAccessDenied);
  }
  return 0;
}

Win32Printer::~Win32Printer() {
  Close();
}

bool Win32Printer::Ready() {
  switch (target_.kind) {
    case PrinterTarget::Kind::kNone:
      return false;
    case PrinterTarget::Kind::kCommand:
      return !IsBlank(target_.path) &&
             GetFileAttributesW(CommandInterpreter().c_str()) != INVALID_FILE_ATTRIBUTES;
    case PrinterTarget::Kind::kDevice: {
      HANDLE device = OpenTarget(target_);
      if (device == INVALID_HANDLE_VALUE) return false;
      CloseHandle(device);
      return true;
    }
    case PrinterTarget::Kind::kPdfFile: {
      // Made beside its place and moved there: the folder must be there, the name no folder.
      if (IsBlank(target_.path)) return false;
      const DWORD there = GetFileAttributesW(Wide(target_.path));
      if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
      const DWORD folder = GetFileAttributesW(ParentFolder(target_.path).c_str());
      return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    case PrinterTarget::Kind::kFile:
      break;
  }
  // A file that is there must open for appending; a missing one needs its folder.
  HANDLE file =
      CreateFileW(Wide(target_.path), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return true;
  }
  // Opening with OPEN_EXISTING keeps this check from creating the file. An error other than a
  // missing file, such as denied access or a missing folder, means not ready.
  if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  const DWORD folder = GetFileAttributesW(ParentFolder(target_.path).c_str());
  return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Close comes first, so a run still open is ended under its own cancelled_ flag before that is
// cleared; its result is dropped. For a PDF nothing is opened on disk here, so a bad path shows up
// only in Close.
uint16_t Win32Printer::Open() {
  Close();
  cancelled_ = false;
  if (target_.kind == PrinterTarget::Kind::kNone) return kErrorFileNotFound;
  if (target_.kind == PrinterTarget::Kind::kCommand) return StartCommand();
  if (target_.kind == PrinterTarget::Kind::kPdfFile) {
    printout_ = std::make_unique<PdfPrintout>(PaperOfUserLocale());
    interpreter_ = std::make_unique<PrintInterpreter>(*printout_);
    return 0;
  }
  HANDLE file = OpenTarget(target_);
  if (file == INVALID_HANDLE_VALUE) return DosErrorOf(GetLastError(), kErrorPathNotFound);
  file_ = file;
  return 0;
}

uint16_t Win32Printer::StartCommand() {
  // A pipe of the reader's own, written overlapped so that a command that reads slowly
  // holds nothing up: the screen stays up to date and Esc cancels.
  wchar_t name[96];
  static LONG pipes = 0;
  swprintf(name, sizeof name / sizeof name[0], L"\\\\.\\pipe\\selfdoc-printer-%lu-%ld",
           GetCurrentProcessId(), InterlockedIncrement(&pipes));
  // Our end is not inheritable. If the command held a copy of it, closing ours would not give the
  // command its end of input.
  HANDLE ours = CreateNamedPipeW(
      name, PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, kPipeBuffer, kPipeBuffer, 0, nullptr);
  if (ours == INVALID_HANDLE_VALUE) return kErrorAccessDenied;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE theirs = CreateFileW(name, GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inherited,
                              OPEN_EXISTING, 0, nullptr);
  // The command's output and error messages must not reach the console, which shows the
  // reader's screen.
  HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherited, OPEN_EXISTING, 0, nullptr);
  if (theirs == INVALID_HANDLE_VALUE || nowhere == INVALID_HANDLE_VALUE) {
    CloseHandle(ours);
    if (theirs != INVALID_HANDLE_VALUE) CloseHandle(theirs);
    if (nowhere != INVALID_HANDLE_VALUE) CloseHandle(nowhere);
    return kErrorAccessDenied;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = theirs;
  startup.hStdOutput = nowhere;
  startup.hStdError = nowhere;
  const std::u16string& command = target_.path;
  // With /s the interpreter strips only the outermost quotes, so quotes inside the command
  // survive: sort "a b" is passed as "sort "a b"". /d skips the AutoRun commands of the registry.
  std::wstring line = L"\"" + CommandInterpreter() + L"\" /d /s /c \"" +
                      std::wstring(command.begin(), command.end()) + L"\"";
  PROCESS_INFORMATION process{};
  // A hidden console of its own: the reader's keys and Ctrl-Break are not the command's.
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  CloseHandle(nowhere);
  if (!started) {
    const DWORD error = GetLastError();
    CloseHandle(ours);
    CloseHandle(theirs);
    return DosErrorOf(error, kErrorFileNotFound);
  }
  // The process is still suspended here, so whatever it starts later falls into the job too.
  // Without a job, only the process itself can be ended.
  job_ = CreateJobObjectW(nullptr, nullptr);
  if (job_ != nullptr && !AssignProcessToJobObject(job_, process.hProcess)) CloseIf(job_);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  file_ = ours;
  // The reading end stays open here so that EndCommand can count what was left in the pipe. It
  // also means that the pipe does not break when the command exits.
  unread_ = theirs;
  written_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return 0;
}

bool Win32Printer::Wait() {
  if (waiter_) return waiter_();
  Sleep(kWaitStepMs);
  return true;
}

bool Win32Printer::CommandEnded() {
  return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

// Sends the bytes in as many overlapped writes as the pipe needs. A write stays pending while the
// pipe is full, and Wait is then called between polls of the event.
uint16_t Win32Printer::WriteToCommand(const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = written_;
    ResetEvent(written_);
    DWORD n = 0;
    if (!WriteFile(file_, bytes + done, static_cast<DWORD>(count - done), &n, &overlapped)) {
      if (GetLastError() != ERROR_IO_PENDING) return kErrorDeviceFault;
      // The command has not taken it yet: wait, with the screen up and Esc at hand.
      while (WaitForSingleObject(written_, 0) != WAIT_OBJECT_0) {
        // Since this process holds the reading end too, a write to an ended command would stay
        // pending, so the process itself is checked. A false Wait counts as a cancel only if the
        // command is still running.
        if (CommandEnded() || !Wait()) {
          if (!CommandEnded()) cancelled_ = true;
          CancelIo(file_);
          // Waits until the cancelled write has settled, because the system may use the local
          // OVERLAPPED and the caller's bytes until then.
          GetOverlappedResult(file_, &overlapped, &n, TRUE);
          return kErrorDeviceFault;
        }
      }
      if (!GetOverlappedResult(file_, &overlapped, &n, FALSE)) return kErrorDeviceFault;
    }
    if (n == 0) return kErrorDeviceFault;
    done += n;
  }
  return 0;
}

uint16_t Win32Printer::Write(const uint8_t* bytes, size_t count) {
  if (interpreter_ != nullptr) {
    if (cancelled_) return kErrorDeviceFault;
    interpreter_->Feed(bytes, count);
    return 0;
  }
  if (file_ == nullptr) return kErrorInvalidHandle;
  if (cancelled_) return kErrorDeviceFault;
  if (process_ != nullptr) return WriteToCommand(bytes, count);
  size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteFile(file_, bytes + done, static_cast<DWORD>(count - done), &n, nullptr) || n == 0) {
      return kErrorDeviceFault;
    }
    done += n;
  }
  return 0;
}

// Runs only after Close has closed the writing end: a command that reads to the end of its input
// would otherwise never finish. A cancel, whether set before or during the wait, leads to
// termination.
uint16_t Win32Printer::EndCommand() {
  while (!cancelled_ && !CommandEnded()) {
    if (!Wait()) cancelled_ = true;
  }
  if (!CommandEnded()) {
    if (job_ != nullptr) TerminateJobObject(job_, 1);
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
  }
  // Starts as a failure, so a status that cannot be read does not pass for success.
  DWORD status = 1;
  GetExitCodeProcess(process_, &status);
  DWORD unread = 0;
  // Peeking fails once the writing end is closed and the pipe is empty, which counts as nothing
  // unread. Bytes left over fail the run even when the status is 0.
  if (!PeekNamedPipe(unread_, nullptr, 0, nullptr, &unread, nullptr)) unread = 0;
  CloseIf(unread_);
  CloseIf(process_);
  CloseIf(job_);
  CloseIf(written_);
  return !cancelled_ && unread == 0 && status == 0 ? 0 : kErrorDeviceFault;
}

uint16_t Win32Printer::Cancel() {
  // Set before Close, which reads it to skip the PDF and to end the command without waiting.
  cancelled_ = true;
  return Close();
}

uint16_t Win32Printer::Close() {
  uint16_t result = 0;
  if (interpreter_ != nullptr) {
    // A cancelled run prints nothing: no file.
    if (!cancelled_) {
      interpreter_->Finish();
      result = WriteFileWhole(target_.path, printout_->File());
    }
    interpreter_.reset();
    printout_.reset();
  }
  // Closing the pipe is what tells the command that its input is over, so it must precede
  // EndCommand. With nothing open, Close does nothing and returns 0.
  if (file_ != nullptr && !CloseHandle(file_)) result = kErrorDeviceFault;
  file_ = nullptr;
  if (process_ != nullptr && EndCommand() != 0) result = kErrorDeviceFault;
  return result;
}

}  // namespace selfdoc::windows_console

/*
 * Joins the emulated PC to the Windows console, the Win32 files and the printer. File calls from
 * the machine go straight to files_, while console output goes through the machine's own console
 * device. Files and printer share AwaitOutput as their waiter, so slow output leaves the screen
 * and keys alive.
 */
#include "pc/windows/windows_pc.h"

#include <windows.h>

#include <cstdlib>

#include "pc/frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint32_t kMemorySize = Machine::kMemorySize;

bool IsConsole(HANDLE handle) {
  // GetConsoleMode succeeds only for console handles, so output redirected to a file or a pipe
  // gives false.
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

}  // namespace

PcMemory::PcMemory()
    : bytes_(static_cast<uint8_t*>(
          VirtualAlloc(nullptr, kMemorySize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))) {
  if (bytes_ == nullptr) {
    const char message[] = "selfdoc: no memory for the PC\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1, &written, nullptr);
    ExitProcess(1);
  }
}

PcMemory::~PcMemory() {
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(bytes_, 0, MEM_RELEASE);
}

// PcMemory is the first base, so its bytes exist before Machine receives them.
WindowsMachine::WindowsMachine(Adapter adapter) : Machine(adapter, Bytes(), *this) {}

// The console is made after the loop that keeps it; the loop touches it only once the
// program waits.
WindowsPc::WindowsPc(const Settings& settings)
    : ScreenLoopPc(console_, settings.adapter),
      console_(settings.title, settings.cells),
      files_([this](uint8_t ch) { ConsoleOutput(ch); }, [this] { return AwaitOutput(); }),
      printer_(settings.printer) {
  printer_.SetWaiter([this] { return AwaitOutput(); });
  SetPrinter(&printer_);
  files_.SetPrinter(&printer_);
}

WindowsPc::~WindowsPc() {
  // Closing may still write or wait through the console, so it comes before the console is closed.
  CloseAllFiles();
  console_.Close();
}

void WindowsPc::SetArguments(const std::vector<std::u16string>& args) {
  std::vector<uint8_t> tail;
  for (size_t i = 0; i < args.size(); ++i) {
    // Each argument gets a blank before it, the first one too unless it is empty: A.TXT and /B
    // give " A.TXT /B".
    if (i > 0 || !args[i].empty()) tail.push_back(' ');
    for (const char16_t ch : args[i]) {
      const int code = Cp437FromUnicode(ch);
      tail.push_back(code < 0 ? '?' : static_cast<uint8_t>(code));
    }
  }
  // The length is 16 bits wide, so a longer tail is cut at 65535 bytes.
  SetCommandTail(tail.data(), static_cast<uint16_t>(tail.size() < 0xFFFF ? tail.size() : 0xFFFF));
}

// ---- The console ---------------------------------------------------------------------------

bool WindowsPc::AwaitOutput() {
  return loop_.AwaitOutput(kOutputWaitStepMs, [] { return true; });
}

// ---- Files ---------------------------------------------------------------------------------

uint16_t WindowsPc::Open(const String& name, HostFile& file) {
  return files_.Open(name, file);
}

uint16_t WindowsPc::Create(const String& name, HostFile& file) {
  return files_.Create(name, file);
}

bool WindowsPc::Exists(const String& name) {
  return files_.Exists(name);
}

uint16_t WindowsPc::Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) {
  return files_.Write(file, bytes, count, written);
}

uint16_t WindowsPc::Close(HostFile file) {
  return files_.Close(file);
}

uint16_t WindowsPc::Cancel(HostFile file) {
  return files_.Cancel(file);
}

bool WindowsPc::IsDevice(HostFile file) {
  return files_.IsDevice(file);
}

uint16_t WindowsPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return kErrorAccessDenied;
  if (IsConsole(out)) {
    for (uint16_t i = 0; i < count; ++i) ConsoleOutput(bytes[i]);
    return 0;
  }
  uint16_t done = 0;
  while (done < count) {
    DWORD n = 0;
    if (!WriteFile(out, bytes + done, count - done, &n, nullptr) || n == 0) {
      return windows_console::DosErrorOf(GetLastError(), kErrorAccessDenied);
    }
    // n is at most count - done, so the sum stays within 16 bits.
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

// ---- Exit ----------------------------------------------------------------------------------

void WindowsPc::EndProgram(uint8_t code) {
  // std::exit does not destroy local objects, so the destructor of a PC held in one would not run;
  // End has to come first.
  End();
  std::exit(code);
}

}  // namespace selfdoc

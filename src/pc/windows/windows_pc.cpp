#include "pc/windows/windows_pc.h"

#include <windows.h>

#include <cstdlib>

#include "pc/frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint32_t kMemorySize = Machine::kMemorySize;

bool IsConsole(HANDLE handle) {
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
  VirtualFree(bytes_, 0, MEM_RELEASE);
}

WindowsPc::WindowsPc(const Settings& settings)
    : Machine(settings.adapter, Bytes(), *this),
      settings_(settings),
      keys_(console_),
      loop_(keys_, *this),
      files_([this](uint8_t ch) { ConsoleOutput(ch); }, [this] { return AwaitOutput(); }),
      printer_(settings.printer) {
  printer_.SetWaiter([this] { return AwaitOutput(); });
  SetPrinter(&printer_);
}

WindowsPc::~WindowsPc() {
  CloseAllFiles();
  console_.Close();
}

void WindowsPc::SetArguments(const std::vector<std::u16string>& args) {
  std::vector<uint8_t> tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0 || !args[i].empty()) tail.push_back(' ');
    for (const char16_t ch : args[i]) {
      const int code = Cp437FromUnicode(ch);
      tail.push_back(code < 0 ? '?' : static_cast<uint8_t>(code));
    }
  }
  SetCommandTail(tail.data(), static_cast<uint16_t>(tail.size() < 0xFFFF ? tail.size() : 0xFFFF));
}

// ---- The console ---------------------------------------------------------------------------

void WindowsPc::StartConsole() {
  if (loop_.Started()) return;
  std::string error;
  if (!console_.Open(settings_.title, settings_.cells, error)) {
    const std::string line = "selfdoc: " + error + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    std::exit(1);
  }
  loop_.Start(console_.Screen());
}

ScreenLoop::Device::Input WindowsPc::Keys::Read(int timeout_ms) {
  using ConsoleInput = windows_console::ConsoleDevice::Input;
  const ConsoleInput input = console_.Read(timeout_ms);
  switch (input.kind) {
    case ConsoleInput::Kind::kNone:
      return {};
    case ConsoleInput::Kind::kRedraw:
      return {Input::Kind::kRedraw};
    case ConsoleInput::Kind::kKey:
      break;
  }
  switch (input.key.kind) {
    case PcKey::Kind::kNone:
      return {};
    case PcKey::Kind::kBreak:
      return {Input::Kind::kBreak};
    case PcKey::Kind::kKey:
      break;
  }
  return {Input::Kind::kKey, input.key.word};
}

void WindowsPc::WaitForKey() {
  StartConsole();
  loop_.WaitForKey();
}

void WindowsPc::PollKeys() {
  StartConsole();
  loop_.PollKeys();
}

void WindowsPc::Sleep(uint16_t ms) {
  StartConsole();
  loop_.Sleep(ms);
}

void WindowsPc::Bell() {
  StartConsole();
  console_.Bell();
}

void WindowsPc::ScreenScrolled(const ScrollEvent& event) {
  loop_.Scrolled(event);
}

bool WindowsPc::AwaitOutput() {
  StartConsole();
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
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

// ---- Exit ----------------------------------------------------------------------------------

void WindowsPc::EchoEarlyText() {
  const VideoAdapter& video = Video();
  // The rows above the cursor, and the cursor's row up to it.
  const int last_row = video.CursorColumn() > 1 ? video.CursorRow() : video.CursorRow() - 1;
  std::u16string text;
  for (int row = 1; row <= last_row; ++row) {
    std::u16string line;
    const int end = row == video.CursorRow() ? video.CursorColumn() - 1 : kScreenColumns;
    for (int column = 1; column <= end; ++column) {
      const uint16_t cell = video.Cell(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      line += static_cast<char16_t>(ScreenGlyph(static_cast<uint8_t>(cell & 0xFF)));
    }
    line.erase(line.find_last_not_of(u' ') + 1);
    text += line + u"\r\n";
  }
  if (text.empty()) return;
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  if (console != INVALID_HANDLE_VALUE) {
    WriteConsoleW(console, reinterpret_cast<const wchar_t*>(text.data()),
                  static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(console);
    return;
  }
  std::string plain;
  for (const char16_t ch : text) plain += ch < 0x80 ? static_cast<char>(ch) : '?';
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), plain.data(), static_cast<DWORD>(plain.size()),
            &written, nullptr);
}

void WindowsPc::EndProgram(uint8_t code) {
  if (loop_.Started()) {
    console_.Close();
  } else {
    EchoEarlyText();
  }
  std::exit(code);
}

}  // namespace selfdoc

#include "pc/windows/windows_pc.h"

#include <windows.h>

#include <cstdlib>

#include "frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint8_t kEscapeCharacter = 27;
constexpr uint32_t kMemorySize = Machine::kMemorySize;

// Esc or Ctrl-C, which cancel a print run or an export.
bool Cancels(const windows_console::ConsoleDevice::Input& input) {
  using windows_console::BiosKey;
  return input.kind == windows_console::ConsoleDevice::Input::Kind::kKey &&
         (input.key.kind == BiosKey::Kind::kBreak || (input.key.word & 0xFF) == kEscapeCharacter);
}

// Esc and Q, the keys that leave while the window is too small to show the screen.
bool LeavesAtOnce(uint16_t key_word) {
  const uint8_t ch = static_cast<uint8_t>(key_word & 0xFF);
  return ch == kEscapeCharacter || ch == 'q' || ch == 'Q';
}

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
  if (started_) return;
  std::string error;
  if (!console_.Open(settings_.title, settings_.cells, error)) {
    const std::string line = "selfdoc: " + error + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
    std::exit(1);
  }
  started_ = true;
  presenter_ = std::make_unique<Presenter>(console_.Screen());
  presenter_->Resized();
}

void WindowsPc::Present() {
  presenter_->Present(ScreenStateOf(Video()));
  last_present_ms_ = console_.Milliseconds();
}

bool WindowsPc::KeyWaiting() {
  if (!HasKey()) Take(console_.Read(0));
  return HasKey();
}

void WindowsPc::PresentUnlessKeyWaiting() {
  if (KeyWaiting() && console_.Milliseconds() - last_present_ms_ < kBusyUpdateMs) return;
  Present();
}

void WindowsPc::ReleaseHeldKeys() {
  if (!presenter_->Fits()) return;
  while (!held_keys_.empty() && PushKey(held_keys_.front())) held_keys_.pop_front();
}

bool WindowsPc::Take(const Input& input) {
  using windows_console::BiosKey;
  switch (input.kind) {
    case Input::Kind::kNone:
      return false;
    case Input::Kind::kRedraw:
      presenter_->Resized();
      Present();
      ReleaseHeldKeys();
      return HasKey();
    case Input::Kind::kKey:
      break;
  }
  if (input.key.kind == BiosKey::Kind::kBreak) {
    PushBreak();
    return true;
  }
  // While the screen cannot be shown the reader stands still; Ctrl-C still ends it, and
  // Esc and Q leave at once, whatever the reader was doing.
  if (!presenter_->Fits()) {
    if (LeavesAtOnce(input.key.word)) EndProgram(0);
    held_keys_.push_back(input.key.word);
    return false;
  }
  return PushKey(input.key.word);
}

void WindowsPc::WaitForKey() {
  StartConsole();
  ReleaseHeldKeys();
  PresentUnlessKeyWaiting();
  while (!HasKey() && !Take(console_.Read(-1))) {
  }
}

void WindowsPc::PollKeys() {
  StartConsole();
  PresentUnlessKeyWaiting();
}

void WindowsPc::Sleep(uint16_t ms) {
  StartConsole();
  Present();
  console_.Pause(ms);
}

void WindowsPc::Bell() {
  StartConsole();
  console_.Bell();
}

void WindowsPc::ScreenScrolled(const ScrollEvent& event) {
  if (started_) presenter_->Scrolled(event);
}

bool WindowsPc::AwaitOutput() {
  StartConsole();
  Present();
  const Input input = console_.Read(kOutputWaitStepMs);
  return !(Take(input) && Cancels(input));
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
    const int end = row == video.CursorRow() ? video.CursorColumn() - 1 : 80;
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
  if (started_) {
    console_.Close();
  } else {
    EchoEarlyText();
  }
  std::exit(code);
}

}  // namespace selfdoc

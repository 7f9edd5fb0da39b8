#include "pc/windows/console_device.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace selfdoc::windows_console {

namespace {

constexpr int kTitleLength = 1024;
// Pushing the window's title onto the terminal's stack, and taking it back: terminals
// that keep no stack ignore them, as consoles that do not pass them on do.
constexpr char16_t kPushTitle[] = u"\x1b[22;0t";
constexpr char16_t kPopTitle[] = u"\x1b[23;0t";
// The window's size is looked at this often: not every console reports a change of it as
// an event.
constexpr DWORD kSizeCheckMs = 250;

// The console that is open, for the handlers of the console's signals and of a crash.
std::atomic<ConsoleDevice*> g_open{nullptr};

BOOL WINAPI OnConsoleSignal(DWORD signal) {
  ConsoleDevice* console = g_open.load();
  if (console == nullptr) return FALSE;
  switch (signal) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      console->Interrupt();
      return TRUE;
    default:
      // The window is closed, or the session ends: the console goes, and the program
      // with it.
      console->Close();
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  if (ConsoleDevice* console = g_open.load()) console->Close();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  if (ConsoleDevice* console = g_open.load()) console->Close();
  std::_Exit(3);
}

void OnExit() {
  if (ConsoleDevice* console = g_open.load()) console->Close();
}

HANDLE OpenConsoleFile(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Wine's console takes virtual terminal sequences but shows them out of place; the cells
// of its screen buffer it shows as they are.
bool ShowsSequencesWrongly() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Reads the cells of `area` of the screen buffer into `cells`, or writes them from there,
// in as few calls as the console takes.
bool CopyCells(HANDLE output, const SMALL_RECT& area, std::vector<CHAR_INFO>& cells, bool write) {
  constexpr int kMaxCellsPerCall = 16000;
  const int columns = area.Right - area.Left + 1, rows = area.Bottom - area.Top + 1;
  if (columns <= 0 || rows <= 0) return false;
  cells.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  const int rows_per_call = kMaxCellsPerCall / columns > 0 ? kMaxCellsPerCall / columns : 1;
  for (int top = 0; top < rows; top += rows_per_call) {
    const int count = rows - top < rows_per_call ? rows - top : rows_per_call;
    SMALL_RECT part{area.Left, static_cast<SHORT>(area.Top + top), area.Right,
                    static_cast<SHORT>(area.Top + top + count - 1)};
    CHAR_INFO* at = &cells[static_cast<size_t>(top * columns)];
    const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(count)};
    const BOOL done = write ? WriteConsoleOutputW(output, at, size, COORD{0, 0}, &part)
                            : ReadConsoleOutputW(output, at, size, COORD{0, 0}, &part);
    if (!done) return false;
  }
  return true;
}

KeyEvent EventOf(const KEY_EVENT_RECORD& record) {
  KeyEvent e;
  e.key_down = record.bKeyDown != 0;
  e.virtual_key = record.wVirtualKeyCode;
  e.scan_code = record.wVirtualScanCode;
  e.character = static_cast<char16_t>(record.uChar.UnicodeChar);
  e.control_state = record.dwControlKeyState;
  return e;
}

}  // namespace

// What the console was like before the reader took it.
struct ConsoleDevice::Saved {
  DWORD input_mode = 0, output_mode = 0;
  UINT input_code_page = 0, output_code_page = 0;
  CONSOLE_CURSOR_INFO cursor{};
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  std::vector<wchar_t> title;
  bool title_saved = false;
  bool title_pushed = false;
  // Without an alternate screen: what the window showed.
  std::vector<CHAR_INFO> window;
  SMALL_RECT window_area{};
};

ConsoleDevice::ConsoleDevice(std::u16string title, bool cells)
    : title_(std::move(title)), cells_only_(cells) {}

ConsoleDevice::~ConsoleDevice() {
  Close();
}

bool ConsoleDevice::Open(std::string& error) {
  if (open_) return true;
  input_ = OpenConsoleFile(L"CONIN$");
  if (input_ == INVALID_HANDLE_VALUE) {
    // Started without a console (detached): a console of its own.
    AllocConsole();
    input_ = OpenConsoleFile(L"CONIN$");
  }
  output_ = OpenConsoleFile(L"CONOUT$");
  if (input_ == INVALID_HANDLE_VALUE || output_ == INVALID_HANDLE_VALUE) {
    error = "there is no console to show the document on";
    return false;
  }
  saved_ = std::make_unique<Saved>();
  Saved& s = *saved_;
  if (!GetConsoleMode(input_, &s.input_mode) || !GetConsoleMode(output_, &s.output_mode) ||
      !GetConsoleScreenBufferInfo(output_, &s.buffer)) {
    error = "the console does not answer";
    return false;
  }
  s.input_code_page = GetConsoleCP();
  s.output_code_page = GetConsoleOutputCP();
  GetConsoleCursorInfo(output_, &s.cursor);
  s.title.assign(kTitleLength, L'\0');
  SetLastError(0);  // an empty title is a title too
  s.title_saved = GetConsoleTitleW(s.title.data(), kTitleLength) > 0 || GetLastError() == 0;
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  given_back_ = false;
  g_open = this;
  SetConsoleCtrlHandler(OnConsoleSignal, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(OnExit) == 0;

  // Keys as they are typed: no line editing, no echo, Ctrl-C as a key; changes of the
  // window's size as events. Quick edit and insert stay as the user has them.
  const DWORD kept = s.input_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | kept);
  if (GetConsoleProcessList(std::vector<DWORD>(2).data(), 2) == 1) EnlargeOwnWindow();
  UpdateWindow();
  const bool sequences = !cells_only_ && !ShowsSequencesWrongly() &&
                         SetConsoleMode(output_, s.output_mode | ENABLE_PROCESSED_OUTPUT |
                                                     ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  if (sequences) {
    TextConsole& text = *this;
    vt_ = std::make_unique<VtScreen>(text);
    vt_->Start();
  } else {
    // The console's own screen buffer, as it is: what the window shows is kept to be
    // put back.
    s.window_area =
        SMALL_RECT{static_cast<SHORT>(left_), static_cast<SHORT>(top_),
                   static_cast<SHORT>(left_ + columns_ - 1), static_cast<SHORT>(top_ + rows_ - 1)};
    if (!CopyCells(output_, s.window_area, s.window, false)) s.window.clear();
    cells_ = std::make_unique<CellScreen>(output_, s.buffer.wAttributes, s.cursor.dwSize);
    cells_->SetWindow(left_, top_, columns_, rows_);
    CONSOLE_CURSOR_INFO hidden = s.cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(output_, &hidden);
  }
  // A console drawn in cells may be one in a terminal that does not know the terminal's
  // title (it reads as empty): the terminal keeps it on its stack, to be taken back at
  // the end. (A console that takes the drawing's sequences knows its title.)
  s.title_pushed = !vt_ && WriteSequence(kPushTitle);
  SetConsoleTitleW(reinterpret_cast<const wchar_t*>(title_.c_str()));
  open_ = true;
  return true;
}

void ConsoleDevice::EnlargeOwnWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns >= kScreenColumns && rows >= kScreenRows) return;
  const COORD largest = GetLargestConsoleWindowSize(output_);
  if (largest.X < kScreenColumns || largest.Y < kScreenRows) return;
  const COORD buffer{
      static_cast<SHORT>(info.dwSize.X < kScreenColumns ? kScreenColumns : info.dwSize.X),
      static_cast<SHORT>(info.dwSize.Y < kScreenRows ? kScreenRows : info.dwSize.Y)};
  SetConsoleScreenBufferSize(output_, buffer);
  const SMALL_RECT window{0, 0, kScreenColumns - 1, kScreenRows - 1};
  SetConsoleWindowInfo(output_, TRUE, &window);
}

bool ConsoleDevice::UpdateWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
  const int left = info.srWindow.Left, top = info.srWindow.Top;
  const int columns = info.srWindow.Right - left + 1, rows = info.srWindow.Bottom - top + 1;
  if (left == left_ && top == top_ && columns == columns_ && rows == rows_) return false;
  left_ = left;
  top_ = top;
  columns_ = columns;
  rows_ = rows;
  if (cells_) cells_->SetWindow(left_, top_, columns_, rows_);
  return true;
}

Surface& ConsoleDevice::Screen() {
  if (vt_) return *vt_;
  return *cells_;
}

void ConsoleDevice::WriteText(const std::u16string& text) {
  const wchar_t* data = reinterpret_cast<const wchar_t*>(text.data());
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteConsoleW(output_, data + done, static_cast<DWORD>(text.size() - done), &written,
                       nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

bool ConsoleDevice::WriteSequence(const char16_t* sequence) {
  // Only where the console takes sequences: elsewhere they would show as text.
  DWORD mode = 0;
  if (!GetConsoleMode(output_, &mode) ||
      !SetConsoleMode(output_,
                      mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    return false;
  }
  WriteText(sequence);
  SetConsoleMode(output_, mode);
  return true;
}

void ConsoleDevice::Interrupt() {
  break_pending_ = true;
  if (wake_ != nullptr) SetEvent(wake_);
}

bool ConsoleDevice::TakeEvent(Input& input) {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return false;
  INPUT_RECORD record;
  DWORD got = 0;
  if (!ReadConsoleInputW(input_, &record, 1, &got) || got == 0) return false;
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    // The buffer changed size, and with it what it holds (a console may wrap or cut its
    // rows), even where the window is the same size again by now: drawn anew.
    UpdateWindow();
    if (cells_) cells_->SetWindow(left_, top_, columns_, rows_);
    input.kind = Input::Kind::kRedraw;
    return true;
  }
  if (record.EventType != KEY_EVENT) return false;
  const PcKey key = BiosKeyOf(EventOf(record.Event.KeyEvent));
  if (key.kind == PcKey::Kind::kNone) return false;
  input = KeyInput(key);
  const int repeats = record.Event.KeyEvent.wRepeatCount;
  if (repeats > 1 && key.kind == PcKey::Kind::kKey) {
    repeated_ = key;
    repeats_left_ = repeats - 1;
  }
  return true;
}

ConsoleDevice::Input ConsoleDevice::KeyInput(const PcKey& key) {
  if (key.kind == PcKey::Kind::kBreak) return {Input::Kind::kBreak};
  return {Input::Kind::kKey, key.word};
}

ConsoleDevice::Input ConsoleDevice::Read(int timeout_ms) {
  Input input;
  if (!open_) return input;
  const int64_t deadline = Milliseconds() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    if (break_pending_.exchange(false)) return KeyInput(PcKey::Break());
    if (repeats_left_ > 0) {
      --repeats_left_;
      return KeyInput(repeated_);
    }
    // Every read looks at what waits, a poll too: a key typed ahead of a print run is
    // there for the run's first poll, as it would be in the PC's keyboard buffer.
    const int64_t now = Milliseconds();
    if (now - last_size_check_ms_ >= kSizeCheckMs) {
      last_size_check_ms_ = now;
      if (UpdateWindow()) {
        input.kind = Input::Kind::kRedraw;
        return input;
      }
    }
    if (TakeEvent(input)) return input;
    DWORD wait = kSizeCheckMs;
    if (timeout_ms >= 0) {
      const int64_t left = deadline - Milliseconds();
      if (left <= 0) return input;
      if (left < wait) wait = static_cast<DWORD>(left);
    }
    // Woken by input, by a signal of the console, or to look at the window's size.
    HANDLE handles[2] = {input_, wake_};
    WaitForMultipleObjects(2, handles, FALSE, wait);
  }
}

void ConsoleDevice::Echo(const std::string& lines) {
  // The console's lines end in CR LF.
  std::string crlf;
  for (const char c : lines) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  std::wstring text(crlf.size(), L'\0');
  text.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, crlf.data(),
                                                      static_cast<int>(crlf.size()), text.data(),
                                                      static_cast<int>(text.size()))));
  HANDLE console = OpenConsoleFile(L"CONOUT$");
  DWORD written = 0;
  if (console != INVALID_HANDLE_VALUE) {
    WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(console);
    return;
  }
  std::string plain;
  for (const wchar_t ch : text) plain += ch < 0x80 ? static_cast<char>(ch) : '?';
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), plain.data(), static_cast<DWORD>(plain.size()),
            &written, nullptr);
}

void ConsoleDevice::Bell() {
  WriteText(u"\a");
}

int64_t ConsoleDevice::Milliseconds() {
  return static_cast<int64_t>(GetTickCount64());
}

void ConsoleDevice::Pause(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

void ConsoleDevice::GiveBack() {
  Saved& s = *saved_;
  if (vt_) {
    vt_->Flush();
    WriteText(VtScreen::EndSequence());
  } else if (!s.window.empty()) {
    CopyCells(output_, s.window_area, s.window, true);
  }
  SetConsoleMode(output_, s.output_mode);
  SetConsoleMode(input_, s.input_mode);
  // The alternate screen gives its cursor back itself.
  if (!vt_) SetConsoleCursorPosition(output_, s.buffer.dwCursorPosition);
  SetConsoleCursorInfo(output_, &s.cursor);
  if (s.input_code_page != 0) SetConsoleCP(s.input_code_page);
  if (s.output_code_page != 0) SetConsoleOutputCP(s.output_code_page);
  if (s.title_saved) SetConsoleTitleW(s.title.data());
  if (s.title_pushed) WriteSequence(kPopTitle);
  SetConsoleTextAttribute(output_, s.buffer.wAttributes);
}

void ConsoleDevice::Close() {
  if (!open_ || given_back_.exchange(true)) return;
  GiveBack();
  g_open = nullptr;
  open_ = false;
}

}  // namespace selfdoc::windows_console

#include "pc/hosted/hosted_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint16_t kEscKeyWord = 0x011B;  // the Esc key: scan code 1, character 27

}  // namespace

Adapter AdapterFromSetting(const char* value) {
  Adapter adapter = Adapter::kVga;
  if (value == nullptr || *value == '\0' || AdapterNamed(value, adapter)) return adapter;
  std::fprintf(stderr,
               "selfdoc: SELFDOC_ADAPTER=%s names no adapter (mda, hercules, cga, ega or vga); "
               "using vga\n",
               value);
  // Returns the constant, not the variable, so the result does not depend on what a failed lookup
  // left there.
  return Adapter::kVga;
}

HostedPc::HostedPc(Adapter adapter, TerminalDevice& terminal)
    : PosixPc(adapter), terminal_(terminal), presenter_(terminal) {}

HostedPc::~HostedPc() = default;

void HostedPc::StartTerminal() {
  if (started_) return;
  std::string error;
  if (!terminal_.Open(error)) {
    std::fprintf(stderr, "selfdoc: %s\n", error.c_str());
    std::exit(1);
  }
  started_ = true;
  presenter_.Resized();
}

void HostedPc::Present() {
  presenter_.Present(ScreenStateOf(Video()));
  last_present_ms_ = terminal_.Milliseconds();
}

bool HostedPc::KeyWaiting() {
  ReleaseHeldKeys();
  if (!HasKey()) Take(terminal_.Read(0));
  return HasKey();
}

void HostedPc::PresentUnlessKeyWaiting() {
  if (KeyWaiting() && terminal_.Milliseconds() - last_present_ms_ < kBusyUpdateMs) return;
  Present();
}

void HostedPc::ReleaseHeldKeys() {
  if (!presenter_.Fits()) return;
  while (!held_keys_.empty() && PushKey(held_keys_.front())) held_keys_.pop_front();
}

bool HostedPc::Take(const TerminalDevice::Input& input) {
  switch (input.kind) {
    case TerminalDevice::Input::Kind::kNone:
      return false;
    case TerminalDevice::Input::Kind::kRedraw:
      presenter_.Resized();
      Present();
      ReleaseHeldKeys();
      return HasKey();
    case TerminalDevice::Input::Kind::kKey:
      break;
  }
  if (input.key.kind == PcKey::Kind::kBreak) {
    PushBreak();
    return true;
  }
  // While the screen cannot be shown the reader stands still; Ctrl-C still ends it, and
  // Esc and Q leave, whatever the reader was doing.
  if (!presenter_.Fits()) {
    if (LeavesAtOnce(input.key.word)) {
      Leave();
      return true;
    }
    held_keys_.push_back(input.key.word);
    return false;
  }
  held_keys_.push_back(input.key.word);
  ReleaseHeldKeys();
  return true;
}

void HostedPc::Leave() {
  held_keys_.clear();
  leaving_ = true;
  EndWhenLeft(false);
  PushKey(kEscKeyWord);
}

void HostedPc::EndWhenLeft(bool close_run) {
  if (!leaving_) return;
  if (close_run) CloseAllFiles();
  if (!AnyFileOpen()) Exit(0);
}

void HostedPc::WaitForKey() {
  StartTerminal();
  EndWhenLeft(true);
  ReleaseHeldKeys();
  PresentUnlessKeyWaiting();
  // The terminal read blocks; nothing runs until a key or a resize arrives.
  while (!HasKey() && !Take(terminal_.Read(-1))) {
  }
}

void HostedPc::PollKeys() {
  StartTerminal();
  EndWhenLeft(false);
  PresentUnlessKeyWaiting();
}

void HostedPc::Sleep(uint16_t ms) {
  StartTerminal();
  Present();
  terminal_.Pause(ms);
}

namespace {

constexpr uint8_t kEscapeCharacter = 27;

// Esc or Ctrl-C, which cancel a print run or an export.
bool Cancels(const TerminalDevice::Input& input) {
  return input.kind == TerminalDevice::Input::Kind::kKey &&
         (input.key.kind == PcKey::Kind::kBreak || (input.key.word & 0xFF) == kEscapeCharacter);
}

bool Writable(int fd) {
  pollfd out{fd, POLLOUT, 0};
  return ::poll(&out, 1, 0) != 0;
}

}  // namespace

bool HostedPc::AwaitOutput(int fd) {
  StartTerminal();
  // Leaving, the run that is still open is cancelled: its output is waited for no more.
  // (The closing of a run at a question waits as any closing does: its file is no
  // longer open then.)
  if (leaving_ && AnyFileOpen()) return false;
  Present();
  // A step at a time, back to the writer as soon as the output takes bytes (or fails).
  do {
    const TerminalDevice::Input input = terminal_.Read(kOutputWaitStepMs);
    const bool was_leaving = leaving_;
    if (Take(input) && (Cancels(input) || leaving_ != was_leaving)) return false;
  } while (fd >= 0 && !Writable(fd));
  return true;
}

void HostedPc::Bell() {
  StartTerminal();
  terminal_.Bell();
}

void HostedPc::ScreenScrolled(const ScrollEvent& event) {
  if (started_) presenter_.Scrolled(event);
}

bool HostedPc::LeavesAtOnce(uint16_t key_word) {
  const uint8_t ch = static_cast<uint8_t>(key_word & 0xFF);
  return ch == 27 || ch == 'q' || ch == 'Q';
}

// ---- Standard output ---------------------------------------------------------------------

uint16_t HostedPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  if (!::isatty(STDOUT_FILENO)) return PosixPc::WriteStandardOutput(bytes, count);
  for (uint16_t i = 0; i < count; ++i) ConsoleOutput(bytes[i]);
  return 0;
}

// ---- Exit --------------------------------------------------------------------------------

void HostedPc::EchoEarlyText() {
  // The rows above the cursor, and the cursor's row up to it.
  const int last_row = CursorColumn() > 1 ? CursorRow() : CursorRow() - 1;
  std::string text;
  for (int row = 1; row <= last_row; ++row) {
    std::string line;
    // With the cursor at column 6 of row 4, rows 1 to 3 are read in full and row 4 gives 5 cells;
    // at column 1, row 4 is left out.
    const int end = row == CursorRow() ? CursorColumn() - 1 : 80;
    for (int column = 1; column <= end; ++column) {
      line += Utf8(ScreenGlyph(static_cast<uint8_t>(Cell(column, row) & 0xFF)));
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (text.empty()) return;
  // The controlling terminal is tried first, so the text reaches the user even when the standard
  // streams are redirected.
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  const int target = fd >= 0 ? fd : STDERR_FILENO;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(target, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (fd >= 0) ::close(fd);
}

void HostedPc::EndProgram(uint8_t code) {
  if (started_) {
    // Without a screen of its own the terminal keeps what it shows: the program's last
    // screen, not a stale one.
    if (!terminal_.HasAlternateScreen()) {
      // The request to enlarge the terminal is not left behind.
      if (presenter_.Fits()) {
        Present();
      } else {
        terminal_.Clear();
      }
    }
    terminal_.Close();
  } else {
    EchoEarlyText();
    if (!refusal_note_.empty()) {
      std::fputs(refusal_note_.c_str(), stderr);
      std::fflush(stderr);
    }
  }
  std::exit(code);
}

}  // namespace selfdoc

#include "pc/terminal/terminal_pc.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/frontend/glyphs.h"

namespace selfdoc {

TerminalPc::TerminalPc(Adapter adapter, TerminalDevice& terminal)
    : PosixPc(adapter), terminal_(terminal), keys_(terminal), loop_(keys_, *this) {}

TerminalPc::~TerminalPc() = default;

ScreenLoop::Device::Input TerminalPc::Keys::Read(int timeout_ms) {
  const TerminalDevice::Input input = terminal_.Read(timeout_ms);
  switch (input.kind) {
    case TerminalDevice::Input::Kind::kNone:
      return {};
    case TerminalDevice::Input::Kind::kRedraw:
      return {Input::Kind::kRedraw};
    case TerminalDevice::Input::Kind::kKey:
      break;
  }
  if (input.key.kind == PcKey::Kind::kBreak) return {Input::Kind::kBreak};
  return {Input::Kind::kKey, input.key.word};
}

void TerminalPc::StartTerminal() {
  if (loop_.Started()) return;
  std::string error;
  if (!terminal_.Open(error)) {
    std::fprintf(stderr, "selfdoc: %s\n", error.c_str());
    std::exit(1);
  }
  loop_.Start(terminal_);
}

void TerminalPc::WaitForKey() {
  StartTerminal();
  loop_.WaitForKey();
}

void TerminalPc::PollKeys() {
  StartTerminal();
  loop_.PollKeys();
}

void TerminalPc::Sleep(uint16_t ms) {
  StartTerminal();
  loop_.Sleep(ms);
}

bool TerminalPc::AwaitOutput(int fd) {
  StartTerminal();
  return loop_.AwaitOutput(kOutputWaitStepMs, [fd] {
    pollfd out{fd, POLLOUT, 0};
    return fd < 0 || ::poll(&out, 1, 0) != 0;
  });
}

void TerminalPc::Bell() {
  StartTerminal();
  terminal_.Bell();
}

void TerminalPc::ScreenScrolled(const ScrollEvent& event) {
  loop_.Scrolled(event);
}

// ---- Standard output ---------------------------------------------------------------------

uint16_t TerminalPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  if (!::isatty(STDOUT_FILENO)) return PosixPc::WriteStandardOutput(bytes, count);
  for (uint16_t i = 0; i < count; ++i) ConsoleOutput(bytes[i]);
  return 0;
}

// ---- Exit --------------------------------------------------------------------------------

void TerminalPc::EchoEarlyText() {
  // The rows above the cursor, and the cursor's row up to it.
  const int last_row = CursorColumn() > 1 ? CursorRow() : CursorRow() - 1;
  std::string text;
  for (int row = 1; row <= last_row; ++row) {
    std::string line;
    const int end = row == CursorRow() ? CursorColumn() - 1 : kScreenColumns;
    for (int column = 1; column <= end; ++column) {
      line += Utf8(ScreenGlyph(static_cast<uint8_t>(Cell(column, row) & 0xFF)));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  if (text.empty()) return;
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

void TerminalPc::EndProgram(uint8_t code) {
  if (loop_.Started()) {
    // Without a screen of its own the terminal keeps what it shows: the program's last
    // screen, not a stale one.
    if (!terminal_.HasAlternateScreen()) {
      // The request to enlarge the terminal is not left behind.
      if (loop_.Fits()) {
        loop_.Present();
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

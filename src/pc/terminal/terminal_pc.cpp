/*
 * Runs the emulated PC on a terminal device and keeps raw output of the hosted program off that
 * terminal. Descriptors are tested for being a terminal, and the rest is left to PosixPc.
 */
#include "pc/terminal/terminal_pc.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace selfdoc {

TerminalPc::TerminalPc(Adapter adapter, TerminalDevice& terminal)
    : ScreenLoopPc(terminal, adapter) {}

TerminalPc::~TerminalPc() = default;

bool TerminalPc::AwaitOutput(int fd) {
  return loop_.AwaitOutput(kOutputWaitStepMs, [fd] {
    pollfd out{fd, POLLOUT, 0};
    // A zero timeout only asks, so the loop keeps running between checks. An error counts as ready
    // too, and so does a negative descriptor, which poll would ignore forever.
    return fd < 0 || ::poll(&out, 1, 0) != 0;
  });
}

// ---- Files -------------------------------------------------------------------------------

namespace {

// Whether `fd` is the controlling terminal, under whatever name it was opened (/dev/tty,
// its own name, /dev/stderr): the terminal whose session is ours.
bool IsControllingTerminal(int fd) {
  if (!::isatty(fd)) return false;
  const pid_t session = ::tcgetsid(fd);
  return session >= 0 && session == ::getsid(0);
}

}  // namespace

uint16_t TerminalPc::Create(const String& name, HostFile& file) {
  // Opened before it is judged, as the test needs a descriptor; a refused one is closed again.
  const uint16_t error = PosixPc::Create(name, file);
  if (error != 0 || !IsControllingTerminal(file)) return error;
  PosixPc::Close(file);
  return kErrorAccessDenied;
}

// ---- Standard output ---------------------------------------------------------------------

uint16_t TerminalPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  if (!::isatty(STDOUT_FILENO)) return PosixPc::WriteStandardOutput(bytes, count);
  for (uint16_t i = 0; i < count; ++i) ConsoleOutput(bytes[i]);
  return 0;
}

// ---- Exit --------------------------------------------------------------------------------

void TerminalPc::EndProgram(uint8_t code) {
  // Read before End, which may change the answer.
  const bool started = Started();
  End();
  if (!started && !refusal_note_.empty()) {
    std::fputs(refusal_note_.c_str(), stderr);
    std::fflush(stderr);
  }
  std::exit(code);
}

}  // namespace selfdoc

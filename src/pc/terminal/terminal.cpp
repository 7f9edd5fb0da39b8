#include "pc/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/terminal/terminal_guard.h"

namespace selfdoc {

namespace {

// A lone Esc is a key of its own when nothing follows it within this many milliseconds.
constexpr int kEscapeDelayMs = 25;
// How often a program in the background after a stop looks whether it is in the
// foreground again.
constexpr int kForegroundCheckMs = 100;

Terminal* open_terminal = nullptr;

void CloseAtExit() {
  if (open_terminal != nullptr) open_terminal->Close();
}

// Whether the terminal takes UTF-8: what the locale's name says of its character set,
// and when it says nothing (no setting, the plain C locale, or a name without one), yes,
// as nearly every terminal does today. The name alone is read: loading the locale
// would cost the start more than all the rest of it.
bool TerminalTakesUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr || *name == '\0') return true;
  const char* set = std::strchr(name, '.');
  if (set == nullptr) return true;
  std::string charset;
  for (const char* c = set + 1; *c != '\0' && *c != '@'; ++c) {
    if (*c != '-' && *c != '_')
      charset += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return charset == "utf8";
}

// A positive number in the environment variable `name`, or 0.
int NumberFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && n > 0 && n < 10000 ? static_cast<int>(n) : 0;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No signal keys: Ctrl-C reaches the program, as the PC's Ctrl-Break.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

Terminal::~Terminal() {
  Close();
}

bool Terminal::Open(std::string& error) {
  if (IsOpen()) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error =
        std::string("no terminal to show the document on (/dev/tty: ") + std::strerror(errno) + ")";
    return false;
  }
  if (::tcgetattr(fd, &saved_modes_) != 0) {
    error = "/dev/tty is not a terminal";
    ::close(fd);
    return false;
  }
  // A type the database lacks, or no database at all, gets the common convention; no
  // type, or one that names a terminal without cursor addressing, is refused.
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "the terminal type \"\" is not known (set TERM to the terminal's type)";
    ::close(fd);
    return false;
  }
  description_.reset();
  if (std::strcmp(type, "dumb") != 0) description_ = TerminfoEntry::Find(type);
  TerminalCaps caps;
  if (description_) {
    caps = TerminalCaps::FromTerminfo(*description_);
  } else if (std::strcmp(type, "dumb") != 0) {
    caps = TerminalCaps::CommonConvention();
  }
  caps.UseTitleOf(type);
  if (caps.cup.empty()) {
    error = "the terminal cannot place the cursor";
    ::close(fd);
    return false;
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "cannot make a pipe";
    ::close(fd);
    return false;
  }
  fd_ = fd;
  wake_read_ = wake[0];
  wake_write_ = wake[1];
  alternate_screen_ = !caps.smcup.empty();
  writer_ = std::make_unique<TerminalWriter>(caps, TerminalTakesUtf8());
  UpdateSize();
  raw_modes_ = RawModes(saved_modes_);

  TerminalGuard::Install();
  {
    TerminalGuard::QuietOutput quiet;
    ::tcsetattr(fd_, TCSADRAIN, &raw_modes_);
    TerminalGuard::Arm(fd_, saved_modes_, raw_modes_, writer_->RestoreSequence(),
                       writer_->StartSequence(), writer_->StartSequence(false), wake_write_);
    Write(writer_->StartSequence());
    writer_->Reset();
  }
  static bool registered = false;
  if (!registered) std::atexit(CloseAtExit);
  registered = true;
  open_terminal = this;
  return true;
}

void Terminal::Close() {
  if (fd_ >= 0) {
    TerminalGuard::QuietOutput quiet;
    // Given back at a stop, it is the shell's now: nothing to restore.
    if (!TerminalGuard::GivenBack()) {
      Write(writer_->Take() + writer_->RestoreSequence());
      ::tcsetattr(fd_, TCSADRAIN, &saved_modes_);
    }
    TerminalGuard::Disarm();
    ::close(fd_);
    ::close(wake_read_);
    ::close(wake_write_);
    fd_ = wake_read_ = wake_write_ = -1;
  }
  if (open_terminal == this) open_terminal = nullptr;
}

void Terminal::UpdateSize() {
  winsize size{};
  int columns = 0, rows = 0;
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  // Without a size from the terminal: the environment's, else the description's.
  if (columns <= 0) columns = NumberFromEnvironment("COLUMNS");
  if (rows <= 0) rows = NumberFromEnvironment("LINES");
  if (columns <= 0 && description_) columns = description_->Number(terminfo::kColumns);
  if (rows <= 0 && description_) rows = description_->Number(terminfo::kLines);
  writer_->SetSize(columns > 0 ? columns : 80, rows > 0 ? rows : 24);
}

KeyDecoder& Terminal::Decoder() {
  // Made when the first bytes come, for the first screen needs none of it.
  if (decoder_ == nullptr) {
    decoder_ = std::make_unique<KeyDecoder>();
    if (description_) LearnKeys();
  }
  return *decoder_;
}

bool Terminal::DecoderPending() const {
  return decoder_ != nullptr && decoder_->Pending();
}

void Terminal::LearnKeys() {
  // The keys as the terminal's description names them, over the common ones.
  struct Named {
    int place;
    PcKey key;
  };
  namespace sc = scan;
  namespace ti = terminfo;
  const Named named[] = {
      {ti::kKeyUp, PcKey::Extended(sc::kUp)},
      {ti::kKeyDown, PcKey::Extended(sc::kDown)},
      {ti::kKeyLeft, PcKey::Extended(sc::kLeft)},
      {ti::kKeyRight, PcKey::Extended(sc::kRight)},
      {ti::kKeyHome, PcKey::Extended(sc::kHome)},
      {ti::kKeyEnd, PcKey::Extended(sc::kEnd)},
      {ti::kKeyPpage, PcKey::Extended(sc::kPgUp)},
      {ti::kKeyNpage, PcKey::Extended(sc::kPgDn)},
      {ti::kKeyIc, PcKey::Extended(sc::kIns)},
      {ti::kKeyDc, PcKey::Extended(sc::kDel)},
      {ti::kKeyA1, PcKey::Extended(sc::kHome)},
      {ti::kKeyA3, PcKey::Extended(sc::kPgUp)},
      {ti::kKeyB2, PcKey::Extended(sc::kCentre)},
      {ti::kKeyC1, PcKey::Extended(sc::kEnd)},
      {ti::kKeyC3, PcKey::Extended(sc::kPgDn)},
      {ti::kKeyFind, PcKey::Extended(sc::kHome)},
      {ti::kKeySelect, PcKey::Extended(sc::kEnd)},
      {ti::kKeyBtab, PcKey::Extended(sc::kShiftTab)},
      {ti::kKeyEnter, PcKey::Char(13)},
  };
  const TerminfoEntry& d = *description_;
  for (const Named& n : named) decoder_->Add(d.String(n.place), n.key);
  // The keys with Ctrl, which only the extended part names.
  struct ExtendedName {
    const char* name;
    PcKey key;
  };
  const ExtendedName extended[] = {
      {"kPRV5", PcKey::Extended(sc::kCtrlPgUp)}, {"kNXT5", PcKey::Extended(sc::kCtrlPgDn)},
      {"kHOM5", PcKey::Extended(sc::kCtrlHome)}, {"kEND5", PcKey::Extended(sc::kCtrlEnd)},
      {"kLFT5", PcKey::Extended(sc::kCtrlLeft)}, {"kRIT5", PcKey::Extended(sc::kCtrlRight)},
  };
  for (const ExtendedName& n : extended) decoder_->Add(d.ExtendedString(n.name), n.key);
  for (int f = 1; f <= 12; ++f) {
    decoder_->Add(d.String(terminfo::FunctionKey(f)),
                  PcKey::Extended(scan::FunctionKey(f, scan::kPlain)));
  }
}

void Terminal::Write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone
    done += static_cast<size_t>(n);
  }
}

bool Terminal::IsSuspendKey(const PcKey& key) const {
  const cc_t suspend = saved_modes_.c_cc[VSUSP];
  return (saved_modes_.c_lflag & ISIG) != 0 && suspend != _POSIX_VDISABLE &&
         key.kind == PcKey::Kind::kKey && key.word == PcKey::Char(suspend).word;
}

bool Terminal::Stopped() const {
  TerminalGuard::QuietOutput quiet;
  return TerminalGuard::GivenBack();
}

Terminal::Input Terminal::Read(int timeout_ms) {
  Input input;
  if (!IsOpen()) return input;
  const int64_t deadline = timeout_ms < 0 ? -1 : NowMs() + timeout_ms;
  for (;;) {
    if (!keys_.empty()) {
      const PcKey key = keys_.front();
      keys_.pop_front();
      // The shell's suspend key stops the program as it would in line mode, where the
      // terminal turns it into the signal.
      if (IsSuspendKey(key)) {
        ::kill(0, SIGTSTP);  // the whole process group, as the terminal does
        continue;
      }
      if (key.kind == PcKey::Kind::kBreak) {
        input.kind = Input::Kind::kBreak;
      } else {
        input.kind = Input::Kind::kKey;
        input.key_word = key.word;
      }
      return input;
    }
    const int64_t now = NowMs();
    // An unfinished sequence waits for its rest until the escape delay has passed.
    if (DecoderPending() && now - last_input_ms_ >= kEscapeDelayMs) {
      std::vector<PcKey> decoded;
      Decoder().Expire(decoded);
      keys_.insert(keys_.end(), decoded.begin(), decoded.end());
      continue;
    }
    int64_t wait = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - now);
    if (DecoderPending()) {
      const int64_t rest = kEscapeDelayMs - (now - last_input_ms_);
      if (wait < 0 || rest < wait) wait = rest;
    }
    // In the background after a stop the terminal's input is the shell's, and a read
    // would stop the program again: only the taking back is awaited.
    const bool stopped = Stopped();
    if (stopped && (wait < 0 || wait > kForegroundCheckMs)) wait = kForegroundCheckMs;
    pollfd fds[2] = {{wake_read_, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int ready = ::poll(fds, stopped ? 1 : 2, static_cast<int>(wait));
    if (ready == 0 && stopped && TerminalGuard::TakeBackInForeground()) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return input;
    }
    if (fds[0].revents & POLLIN) {
      char drained[64];
      while (::read(wake_read_, drained, sizeof drained) > 0) {
      }
      UpdateSize();
      TerminalGuard::UpdateRestore(writer_->RestoreSequence());
      writer_->Reset();
      input.kind = Input::Kind::kRedraw;
      return input;
    }
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      uint8_t bytes[256];
      const ssize_t n = ::read(fd_, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) HungUp();
      last_input_ms_ = NowMs();
      std::vector<PcKey> decoded;
      Decoder().Feed(bytes, static_cast<size_t>(n), decoded);
      keys_.insert(keys_.end(), decoded.begin(), decoded.end());
      continue;
    }
    if (!DecoderPending() && deadline >= 0 && NowMs() >= deadline) return input;
  }
}

void Terminal::HungUp() {
  // The program ends as it does on the hang-up signal; where that signal is ignored,
  // it ends all the same, for without its terminal it cannot go on.
  ::raise(SIGHUP);
  Close();
  std::exit(128 + SIGHUP);
}

int64_t Terminal::Milliseconds() {
  return NowMs();
}

void Terminal::Pause(int ms) {
  timespec left{ms / 1000, (ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void Terminal::Echo(const std::string& lines) {
  // The terminal when there is one, even where standard error goes elsewhere.
  const int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  const int target = fd >= 0 ? fd : STDERR_FILENO;
  size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(target, lines.data() + done, lines.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (fd >= 0) ::close(fd);
}

void Terminal::Bell() {
  if (!IsOpen()) return;
  writer_->Bell();
  Flush();
}

int Terminal::Columns() const {
  return IsOpen() ? writer_->Columns() : 0;
}

int Terminal::Rows() const {
  return IsOpen() ? writer_->Rows() : 0;
}

void Terminal::Clear() {
  if (IsOpen()) writer_->Clear();
}

bool Terminal::ClearTo(const CellStyle& style) {
  return IsOpen() && writer_->ClearTo(style);
}

void Terminal::DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) {
  if (IsOpen()) writer_->DrawRow(row, cells, changed, count);
}

void Terminal::DrawRowAside(int row, const TerminalCell* cells, const bool* changed, int count) {
  if (IsOpen()) writer_->DrawRowAside(row, cells, changed, count);
}

void Terminal::ExpectScrolls(int top, int bottom) {
  if (IsOpen()) writer_->ExpectScrolls(top, bottom);
}

void Terminal::PutText(int column, int row, const std::string& text) {
  if (IsOpen()) writer_->PutText(column, row, text);
}

bool Terminal::CanScroll() const {
  return IsOpen() && writer_->CanScroll();
}

Surface::ScrollResult Terminal::Scroll(int top, int bottom, int lines, bool up,
                                       const CellStyle* fill) {
  if (!IsOpen()) return ScrollResult::kNotDone;
  return writer_->Scroll(top, bottom, lines, up, fill);
}

void Terminal::SetCursor(bool visible, int column, int row) {
  if (IsOpen()) writer_->SetCursor(visible, column, row);
}

void Terminal::SetTitle(const std::string& codes) {
  if (!IsOpen()) return;
  writer_->SetTitle(codes);
  // Whether the end must empty the title depends on who set it last.
  TerminalGuard::UpdateRestore(writer_->RestoreSequence());
}

void Terminal::Flush() {
  if (!IsOpen()) return;
  TerminalGuard::QuietOutput quiet;
  writer_->EndUpdate();
  // Output made while stopped is dropped: the taking back redraws the whole screen.
  if (!TerminalGuard::GivenBack()) Write(writer_->Pending());
  writer_->Sent();
}

}  // namespace selfdoc

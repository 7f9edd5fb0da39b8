// Byte-count benchmark: the bytes a reader writes to its terminal, for selfdoc and for
// `less` on the same 700-line document in the same 80 x 25 pseudo-terminal: up to the
// first full screen, and per line down, line up and page down.
//
//   selfdoc-bench-bytes --selfdoc PATH --pack PATH [--less PATH] [--keep DIR]
//
// The document is packed with selfdoc-pack into a copy of the selfdoc given. --keep DIR
// keeps the document, the reader and what each program wrote, in DIR.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 700;
constexpr int kQuietMs = 400;  // no output for this long: the program waits for a key
constexpr int kStartQuietMs = 1000;

// Paragraphs of made-up prose, lines of 30 to 64 columns with a blank line between
// paragraphs: text that changes from line to line, as a document's does, and 700 lines
// that fit the 30000 bytes a reader holds.
std::string DocumentText() {
  static const char* const kWords[] = {
      "the",    "reader",     "shows",  "one",     "document", "on",      "a",         "screen",
      "of",     "text",       "with",   "lines",   "that",     "scroll",  "page",      "by",
      "and",    "keys",       "move",   "through", "it",       "printer", "file",      "colour",
      "menu",   "entry",      "jumps",  "to",      "line",     "number",  "search",    "finds",
      "words",  "in",         "either", "case",    "status",   "row",     "shows",     "position",
      "end",    "more",       "title",  "flag",    "allows",   "export",  "attribute", "codes",
      "bright", "background", "cursor", "hidden",  "while",    "reading", "every",     "key",
  };
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  // The first line must not begin with a title flag character.
  std::string text = "The benchmark document\n";
  int lines = 1;
  while (lines < kLines) {
    const int paragraph_lines = 2 + static_cast<int>(next(6));
    for (int i = 0; i < paragraph_lines && lines < kLines; ++i) {
      std::string line;
      const size_t width = 30 + next(27);
      while (line.size() < width) {
        const std::string word = kWords[next(kWordCount)];
        if (line.size() + word.size() + 1 > 64) break;
        if (!line.empty()) line += ' ';
        line += word;
      }
      text += line + '\n';
      ++lines;
    }
    if (lines < kLines) {
      text += '\n';
      ++lines;
    }
  }
  return text;
}

struct Session {
  pid_t pid = -1;
  int fd = -1;
};

Session Start(const std::vector<std::string>& argv, const std::string& directory) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Session s;
  s.pid = forkpty(&s.fd, nullptr, nullptr, &size);
  if (s.pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (s.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LESS");
    unsetenv("LESSOPEN");
    unsetenv("LESSCLOSE");
    setenv("LESSHISTFILE", "-", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror("exec");
    _exit(127);
  }
  return s;
}

// Reads until the program has been quiet for quiet_ms; returns the byte count.
std::FILE* trace = nullptr;

size_t Drain(const Session& s, int quiet_ms) {
  size_t total = 0;
  char buffer[4096];
  for (;;) {
    pollfd p{s.fd, POLLIN, 0};
    const int r = poll(&p, 1, quiet_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return total;
    const ssize_t n = read(s.fd, buffer, sizeof buffer);
    if (n <= 0) return total;
    if (trace != nullptr) std::fwrite(buffer, 1, static_cast<size_t>(n), trace);
    total += static_cast<size_t>(n);
  }
}

size_t Press(const Session& s, const std::string& key) {
  if (trace != nullptr) std::fprintf(trace, "\n==== key %zu bytes\n", key.size());
  if (write(s.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return 0;
  return Drain(s, kQuietMs);
}

void Stop(const Session& s, const std::string& quit_key) {
  Press(s, quit_key);
  int status = 0;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(s.pid, &status, WNOHANG) == s.pid) {
      close(s.fd);
      return;
    }
    usleep(100000);
  }
  kill(s.pid, SIGKILL);
  waitpid(s.pid, &status, 0);
  close(s.fd);
}

struct Counts {
  double first_screen = 0, line_down = 0, line_up = 0, page_down = 0;
};

// The keys of one run: line down, line up, page down, quit.
struct Keys {
  std::string down, up, page_down, quit;
};
// The cursor keys as a terminal in keypad mode sends them (both programs switch it on).
const Keys kSelfdocKeys{"\033OB", "\033OA", "\033[6~", "\033"};
const Keys kLessCursorKeys{"\033OB", "\033OA", "\033[6~", "q"};
// less's own one-letter commands for the same moves.
const Keys kLessLetterKeys{"j", "k", " ", "q"};
constexpr int kRepeats = 10;

Counts Measure(const std::vector<std::string>& argv, const std::string& directory, const Keys& keys,
               const std::string& trace_path) {
  Counts c;
  if (!trace_path.empty()) trace = std::fopen(trace_path.c_str(), "wb");
  const Session s = Start(argv, directory);
  c.first_screen = static_cast<double>(Drain(s, kStartQuietMs));
  size_t sum = 0;
  for (int i = 0; i < kRepeats; ++i) sum += Press(s, keys.down);
  c.line_down = static_cast<double>(sum) / kRepeats;
  sum = 0;
  for (int i = 0; i < kRepeats; ++i) sum += Press(s, keys.up);
  c.line_up = static_cast<double>(sum) / kRepeats;
  sum = 0;
  for (int i = 0; i < kRepeats; ++i) sum += Press(s, keys.page_down);
  c.page_down = static_cast<double>(sum) / kRepeats;
  Stop(s, keys.quit);
  if (trace != nullptr) std::fclose(trace);
  trace = nullptr;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  std::string less = "less", selfdoc, pack, keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--less") {
      less = argv[i + 1];
    } else if (a == "--selfdoc") {
      selfdoc = argv[i + 1];
    } else if (a == "--pack") {
      pack = argv[i + 1];
    } else if (a == "--keep") {
      keep = argv[i + 1];
    } else {
      selfdoc.clear();
      break;
    }
  }
  if (selfdoc.empty() || pack.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s --selfdoc PATH --pack PATH [--less PATH] [--keep DIR]\n",
                 argv[0]);
    return 2;
  }
  char dir_template[] = "/tmp/selfdoc-bench-XXXXXX";
  const std::string dir = keep.empty() ? std::string(mkdtemp(dir_template)) : keep;
  const std::string doc = dir + "/document.txt";
  const std::string reader = dir + "/reader";
  std::ofstream(doc, std::ios::binary) << DocumentText();
  const std::string command = "'" + pack + "' '" + doc + "' -o '" + reader + "' --reader '" +
                              selfdoc + "' > '" + dir + "/pack.log' 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "selfdoc-pack failed; see %s/pack.log\n", dir.c_str());
    return 1;
  }

  auto trace = [&](const char* name) { return keep.empty() ? "" : dir + "/" + name; };
  // Both run in the document's directory; less names the file on its prompt line.
  const Counts s = Measure({reader}, dir, kSelfdocKeys, trace("selfdoc.out"));
  const Counts l = Measure({less, "document.txt"}, dir, kLessCursorKeys, trace("less.out"));
  const Counts ll =
      Measure({less, "document.txt"}, dir, kLessLetterKeys, trace("less-letters.out"));

  std::printf("Bytes written to an 80 x 25 terminal (TERM=xterm-256color), %d-line document\n",
              kLines);
  std::printf(
      "(per-key values are means over %d presses; both programs get the cursor keys\n"
      "as the terminal sends them; the last two columns give less its own one-letter\n"
      "commands j, k and the space bar instead)\n\n",
      kRepeats);
  std::printf("%-18s %9s %9s %7s %13s %7s\n", "", "selfdoc", "less", "ratio", "less letters",
              "ratio");
  auto row = [](const char* name, double a, double b, double c) {
    std::printf("%-18s %9.1f %9.1f %7.2f %13.1f %7.2f\n", name, a, b, b > 0 ? a / b : 0.0, c,
                c > 0 ? a / c : 0.0);
  };
  row("first full screen", s.first_screen, l.first_screen, ll.first_screen);
  row("line down", s.line_down, l.line_down, ll.line_down);
  row("line up", s.line_up, l.line_up, ll.line_up);
  row("page down", s.page_down, l.page_down, ll.page_down);
  if (keep.empty()) {
    for (const char* name : {"/document.txt", "/reader", "/pack.log"}) unlink((dir + name).c_str());
    rmdir(dir.c_str());
  }
  return 0;
}

// The reader benchmark: selfdoc against `less` on the same 700-line document in the same
// 80 x 25 pseudo-terminal, one program after the other in one run. It measures the bytes
// each writes to the terminal (up to the first full screen, per line down, line up and
// page down, and for a flood of 600 Down then 600 Up sent as fast as the program reads
// them), the CPU each uses up to its first full screen and for the flood, and its peak
// resident memory. CPU and memory come from /proc of the program's own process (its
// scheduler statistics and VmHWM), read while it runs.
//
//   selfdoc-bench-bytes --selfdoc PATH --pack PATH [--less PATH] [--keep DIR] [--streams FILE]
//
// The document is packed with selfdoc-pack into a copy of the selfdoc given. --keep DIR
// keeps the document, the reader and what each program wrote, in DIR (made if missing).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

#include "bench_document.h"
#include "screen_floor.h"
#include "terminal_screen.h"

namespace {

using namespace selfdoc;

constexpr int kQuietMs = 400;  // no output for this long: the program waits for a key
constexpr int kStartQuietMs = 1000;

struct Session {
  pid_t pid = -1;
  int fd = -1;
};

// Starts the program on a new pseudo-terminal of its own, as the leader of a new session
// whose controlling terminal it is. It is spawned without a copy of this process, so
// that the CPU its process has used is the program's own start and nothing of ours.
Session Start(const std::vector<std::string>& argv, const std::string& directory) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  Session s;
  int terminal = -1;
  char name[256];
  if (openpty(&s.fd, &terminal, name, nullptr, &size) != 0) {
    std::perror("openpty");
    std::exit(1);
  }
  close(terminal);
  fcntl(s.fd, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // Opened after the new session begins, the terminal becomes its controlling one.
  posix_spawn_file_actions_addopen(&actions, 0, name, O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int error = posix_spawnp(&s.pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(error));
    std::exit(1);
  }
  return s;
}

// Where what the program writes goes besides the count: the trace file of --keep, and
// for the reader the terminal emulation that shows its screens.
std::FILE* trace = nullptr;
bench::TerminalScreen* emulation = nullptr;

// What the program wrote since the last key, for --streams.
std::string since_key;

void Keep(const char* bytes, size_t count) {
  if (trace != nullptr) std::fwrite(bytes, 1, count, trace);
  since_key.append(bytes, count);
  if (emulation != nullptr) emulation->Feed(std::string_view(bytes, count));
}

// Reads until the program has been quiet for quiet_ms; returns the byte count.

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
    Keep(buffer, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
}

size_t Press(const Session& s, const std::string& key) {
  if (trace != nullptr) std::fprintf(trace, "\n==== key %zu bytes\n", key.size());
  since_key.clear();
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

// CPU time the process has used so far, from its scheduler statistics.
double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  in >> ns;
  return static_cast<double>(ns) / 1e6;
}

// The process's peak resident memory so far, in kB.
double PeakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6);
  }
  return 0;
}

// Sends all of `keys` as fast as the program takes them, reading what it writes
// meanwhile, then waits until it is quiet; returns the bytes it wrote.
size_t Flood(const Session& s, const std::string& keys) {
  if (trace != nullptr) std::fprintf(trace, "\n==== flood of %zu bytes\n", keys.size());
  const int flags = fcntl(s.fd, F_GETFL);
  fcntl(s.fd, F_SETFL, flags | O_NONBLOCK);
  size_t sent = 0, total = 0;
  char buffer[4096];
  while (sent < keys.size()) {
    pollfd p{s.fd, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    if (p.revents & POLLIN) {
      const ssize_t n = read(s.fd, buffer, sizeof buffer);
      if (n > 0) {
        Keep(buffer, static_cast<size_t>(n));
        total += static_cast<size_t>(n);
      }
    }
    if (p.revents & POLLOUT) {
      const ssize_t n = write(s.fd, keys.data() + sent, keys.size() - sent);
      if (n > 0) sent += static_cast<size_t>(n);
    }
  }
  fcntl(s.fd, F_SETFL, flags);
  return total + Drain(s, kQuietMs);
}

struct Counts {
  double first_screen = 0, line_down = 0, line_up = 0, page_down = 0, flood = 0;
  double find_typing = 0, find_enter = 0, repeat = 0;
  double first_screen_cpu_ms = 0, flood_cpu_ms = 0;
  double first_screen_peak_kb = 0, run_peak_kb = 0;
};

// The keys of one run: line down, line up, page down, quit, and the search's: find,
// repeat.
struct Keys {
  std::string down, up, page_down, quit, find, repeat;
};
// The cursor keys as a terminal in keypad mode sends them (both programs switch it on).
const Keys kSelfdocKeys{"\033OB", "\033OA", "\033[6~", "\033", "f", "r"};
const Keys kLessCursorKeys{"\033OB", "\033OA", "\033[6~", "q", "/", "n"};
// less's own one-letter commands for the same moves.
const Keys kLessLetterKeys{"j", "k", " ", "q", "/", "n"};
// What Find looks for: a word of the document that comes back every few lines.
constexpr char kSearchText[] = "printer";
constexpr int kRepeats = 10;
constexpr int kFloodKeys = 600;
constexpr int kStarts = 15;

// The floors of the reader's byte figures, worked out from the screens its own output
// gave in the terminal emulation: for each key the cheapest stream from the screen before
// it to the screen after it, and for Find's keys, which come in turn, the cheapest
// streams for all of them, each starting where the one before left the terminal. The screens are
// kept during the run and the floors worked out after it, so that the run's timing is the same with
// or without them.
struct Floors {
  const bench::ScreenFloor* floor = nullptr;
  struct Pair {
    bench::ScreenImage before, after;
    std::string written;  // what the reader wrote for the change
  };
  std::vector<Pair> line_downs, line_ups, page_downs, floods, find_keys, find_enters, repeats;
  bench::ScreenImage first;
  // Worked out by WorkOut.
  double first_screen = 0, line_down = 0, line_up = 0, page_down = 0, flood = 0;
  double find_typing = 0, find_enter = 0, repeat = 0;
  std::string first_screen_bytes;  // the cheapest stream that shows the first screen
  int missed = 0;  // streams that did not give the screen they were made for (a fault)
  int changes = 0;
  std::FILE* streams = nullptr;  // --streams: each change's streams, the reader's and the floor's

  // The floor of one change, checked by playing the stream it found.
  double Of(const bench::ScreenImage& before, const bench::ScreenImage& after,
            const bench::TerminalState* start = nullptr, std::string* bytes = nullptr) {
    const bench::ScreenFloor::Change change = floor->Cheapest(before, after, start);
    if (!bench::Reaches(before, change, after)) ++missed;
    ++changes;
    if (bytes != nullptr) *bytes = change.bytes;
    return static_cast<double>(change.bytes.size());
  }
  void PrintStreams(const char* name, const Pair& p, const std::string& bytes) const {
    if (streams == nullptr) return;
    std::fprintf(streams, "%s\n  reader %4zu %s\n  floor  %4zu %s\n", name, p.written.size(),
                 Printable(p.written).c_str(), bytes.size(), Printable(bytes).c_str());
  }
  double MeanOf(const char* name, const std::vector<Pair>& pairs) {
    double sum = 0;
    for (const Pair& p : pairs) {
      std::string bytes;
      sum += Of(p.before, p.after, nullptr, &bytes);
      PrintStreams(name, p, bytes);
    }
    return pairs.empty() ? 0 : sum / static_cast<double>(pairs.size());
  }
  // The floor of changes made in turn, the first from a free start, each from the state
  // the one before left: the cheapest streams, each checked by playing it from the state
  // it assumes.
  std::vector<std::string> SequenceOf(const std::vector<Pair>& pairs) {
    if (pairs.empty()) return {};
    std::vector<bench::ScreenImage> screens = {pairs.front().before};
    for (const Pair& p : pairs) screens.push_back(p.after);
    const std::vector<bench::ScreenFloor::Change> found = floor->CheapestSequence(screens);
    std::vector<std::string> out;
    for (size_t i = 0; i < pairs.size(); ++i) {
      ++changes;
      if (i >= found.size() || !bench::Reaches(screens[i], found[i], screens[i + 1])) {
        ++missed;
        out.push_back("");
        continue;
      }
      out.push_back(found[i].bytes);
    }
    return out;
  }
  static double Total(const std::vector<std::string>& streams) {
    size_t sum = 0;
    for (const std::string& s : streams) sum += s.size();
    return static_cast<double>(sum);
  }
  // Escapes and control characters spelt out, for reading.
  static std::string Printable(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
      const unsigned char c = static_cast<unsigned char>(ch);
      if (c == 0x1B) {
        out += "\\E";
      } else if (c < 0x20 || c == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
      } else {
        out += ch;
      }
    }
    return out;
  }

  // The first screen on the terminal as it is at the start (blank, the cursor at the top
  // left, the terminal's own colours), after the sequences that take the terminal over
  // as the reader does (the alternate screen, keypad mode).
  void WorkOut() {
    const bench::Capabilities& caps = floor->capabilities();
    const std::string setup = caps.smcup + caps.smkx;
    bench::TerminalScreen blank;
    blank.Feed(setup);
    const bench::TerminalState start = blank.image().state;
    std::string cells;
    Of(blank.image(), first, &start, &cells);
    first_screen_bytes = setup + cells;
    first_screen = static_cast<double>(first_screen_bytes.size());
    line_down = MeanOf("line down", line_downs);
    line_up = MeanOf("line up", line_ups);
    page_down = MeanOf("page down", page_downs);
    flood = MeanOf("flood", floods);
    // Find's keys come in turn, and each leaves the terminal where the next must start
    // from: the key and the text are the floor of their sequence, the Enter what it adds
    // to that of the whole.
    std::vector<Pair> find_all = find_keys;
    find_all.insert(find_all.end(), find_enters.begin(), find_enters.end());
    const std::vector<std::string> text = SequenceOf(find_keys);
    const std::vector<std::string> all = SequenceOf(find_all);
    find_typing = Total(text);
    find_enter = Total(all) - find_typing;
    for (size_t i = 0; i < find_all.size(); ++i) {
      PrintStreams(i < find_keys.size() ? "Find, key or text (of the whole sequence)"
                                        : "Find, Enter (of the whole sequence)",
                   find_all[i], all[i]);
    }
    if (!std::equal(text.begin(), text.end(), all.begin())) {
      for (size_t i = 0; i < find_keys.size(); ++i) {
        PrintStreams("Find, key or text (of the key and the text alone)", find_keys[i], text[i]);
      }
    }
    repeat = MeanOf("Repeat", repeats);
  }
};

double MeanPress(const Session& s, const std::string& key,
                 std::vector<Floors::Pair>* screens = nullptr) {
  size_t sum = 0;
  for (int i = 0; i < kRepeats; ++i) {
    const bench::ScreenImage before = screens ? emulation->image() : bench::ScreenImage{};
    sum += Press(s, key);
    if (screens) screens->push_back({before, emulation->image(), since_key});
  }
  return static_cast<double>(sum) / kRepeats;
}

std::string Repeated(const std::string& key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) keys += key;
  return keys;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// CPU and peak memory up to the first full screen: the medians of several starts. The
// programs start in turn, so that a busy machine weighs on both alike.
struct StartSamples {
  std::vector<double> cpu, peak;
};

void SampleStart(const std::vector<std::string>& argv, const std::string& directory,
                 StartSamples& samples) {
  const Session s = Start(argv, directory);
  Drain(s, kQuietMs);
  samples.cpu.push_back(CpuMs(s.pid));
  samples.peak.push_back(PeakKb(s.pid));
  kill(s.pid, SIGKILL);
  waitpid(s.pid, nullptr, 0);
  close(s.fd);
}

void MeasureStarts(const std::vector<std::vector<std::string>>& programs,
                   const std::string& directory, std::vector<Counts*> counts) {
  std::vector<StartSamples> samples(programs.size());
  for (int i = 0; i < kStarts; ++i) {
    for (size_t p = 0; p < programs.size(); ++p) SampleStart(programs[p], directory, samples[p]);
  }
  for (size_t p = 0; p < programs.size(); ++p) {
    counts[p]->first_screen_cpu_ms = Median(samples[p].cpu);
    counts[p]->first_screen_peak_kb = Median(samples[p].peak);
  }
}

// One run of a program: its first screen, the presses, the flood. With `floors` its
// output also goes through a terminal emulation, and the floors of its changes are
// worked out.
Counts Measure(const std::vector<std::string>& argv, const std::string& directory, const Keys& keys,
               const std::string& trace_path, Floors* floors = nullptr) {
  Counts c;
  if (!trace_path.empty()) trace = std::fopen(trace_path.c_str(), "wb");
  bench::TerminalScreen terminal;
  if (floors) emulation = &terminal;
  const Session s = Start(argv, directory);
  c.first_screen = static_cast<double>(Drain(s, kStartQuietMs));
  if (floors) floors->first = terminal.image();
  c.line_down = MeanPress(s, keys.down, floors ? &floors->line_downs : nullptr);
  c.line_up = MeanPress(s, keys.up, floors ? &floors->line_ups : nullptr);
  c.page_down = MeanPress(s, keys.page_down, floors ? &floors->page_downs : nullptr);
  // The flood starts from the top of the document.
  Press(s, keys.quit == "q" ? "g" : "\033[1~");
  const bench::ScreenImage before_flood = terminal.image();
  const double before = CpuMs(s.pid);
  c.flood = static_cast<double>(
      Flood(s, Repeated(keys.down, kFloodKeys) + Repeated(keys.up, kFloodKeys)));
  c.flood_cpu_ms = CpuMs(s.pid) - before;
  if (floors) floors->floods.push_back({before_flood, terminal.image(), ""});
  // Find from the top of the document: its key and the text typed, each a press; then
  // Enter, which shows the first match; then Repeat.
  auto press = [&](const std::string& key, std::vector<Floors::Pair>* screens) {
    const bench::ScreenImage before = floors ? terminal.image() : bench::ScreenImage{};
    const size_t bytes = Press(s, key);
    if (floors) screens->push_back({before, terminal.image(), since_key});
    return static_cast<double>(bytes);
  };
  c.find_typing = press(keys.find, floors ? &floors->find_keys : nullptr);
  for (const char* p = kSearchText; *p != '\0'; ++p) {
    c.find_typing += press(std::string(1, *p), floors ? &floors->find_keys : nullptr);
  }
  c.find_enter = press("\r", floors ? &floors->find_enters : nullptr);
  c.repeat = MeanPress(s, keys.repeat, floors ? &floors->repeats : nullptr);
  c.run_peak_kb = PeakKb(s.pid);
  Stop(s, keys.quit);
  emulation = nullptr;
  if (trace != nullptr) std::fclose(trace);
  trace = nullptr;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  std::string less = "less", selfdoc, pack, keep, floor_program, streams_path;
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
    } else if (a == "--streams") {
      streams_path = argv[i + 1];
    } else if (a == "--floor") {
      floor_program = argv[i + 1];
    } else {
      selfdoc.clear();
      break;
    }
  }
  if (selfdoc.empty() || pack.empty() || argc % 2 == 0) {
    std::fprintf(stderr,
                 "usage: %s --selfdoc PATH --pack PATH [--floor PATH] [--less PATH] [--keep DIR]\n"
                 "       [--streams FILE]\n",
                 argv[0]);
    return 2;
  }
  if (floor_program.empty()) {
    // Built beside this program.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
    floor_program = path.substr(0, path.rfind('/') + 1) + "selfdoc-bench-floor";
  }
  bench::Capabilities caps;
  if (!bench::Capabilities::FromTerminfo("xterm-256color", caps)) {
    std::fprintf(stderr, "no terminfo description of xterm-256color\n");
    return 1;
  }
  const bench::ScreenFloor floor(caps);
  // The terminal both programs see; less without the user's options and history.
  setenv("TERM", "xterm-256color", 1);
  setenv("LANG", "C.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LESS");
  unsetenv("LESSOPEN");
  unsetenv("LESSCLOSE");
  setenv("LESSHISTFILE", "-", 1);
  char dir_template[] = "/tmp/selfdoc-bench-XXXXXX";
  if (!keep.empty() && mkdir(keep.c_str(), 0777) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "cannot make %s: %s\n", keep.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string dir = keep.empty() ? std::string(mkdtemp(dir_template)) : keep;
  const std::string doc = dir + "/document.txt";
  const std::string reader = dir + "/reader";
  std::ofstream(doc, std::ios::binary) << bench::DocumentText();
  const std::string command = "'" + pack + "' '" + doc + "' -o '" + reader + "' --reader '" +
                              selfdoc + "' > '" + dir + "/pack.log' 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "selfdoc-pack failed; see %s/pack.log\n", dir.c_str());
    return 1;
  }

  auto trace = [&](const char* name) { return keep.empty() ? "" : dir + "/" + name; };
  // Both run in the document's directory; less names the file on its prompt line.
  Floors floors;
  floors.floor = &floor;
  Counts s = Measure({reader}, dir, kSelfdocKeys, trace("selfdoc.out"), &floors);
  Counts l = Measure({less, "document.txt"}, dir, kLessCursorKeys, trace("less.out"));
  Counts ll = Measure({less, "document.txt"}, dir, kLessLetterKeys, trace("less-letters.out"));
  if (!streams_path.empty()) {
    floors.streams = std::fopen(streams_path.c_str(), "w");
    if (floors.streams == nullptr) {
      std::fprintf(stderr, "cannot write %s: %s\n", streams_path.c_str(), std::strerror(errno));
      return 1;
    }
  }
  floors.WorkOut();
  if (floors.streams != nullptr) std::fclose(floors.streams);
  // The floor of the start: a program that only shows the reader's first screen.
  const std::string first_screen = dir + "/first-screen-floor.out";
  std::ofstream(first_screen, std::ios::binary) << floors.first_screen_bytes;
  Counts f;
  // The start is the same whichever keys come later.
  MeasureStarts({{reader}, {less, "document.txt"}, {floor_program, first_screen}}, dir,
                {&s, &l, &f});
  ll.first_screen_cpu_ms = l.first_screen_cpu_ms;
  ll.first_screen_peak_kb = l.first_screen_peak_kb;

  std::printf("selfdoc and less in an 80 x 25 terminal (TERM=xterm-256color), %d-line document\n",
              bench::kDocumentLines);
  std::printf(
      "(per-key values are means over %d presses; both programs get the cursor keys\n"
      "as the terminal sends them; the columns under less letters give less its own\n"
      "one-letter commands j, k, space and g instead; the flood is %d Down then %d Up,\n"
      "sent as fast as the program reads them; then Find of \"%s\" from the top (F or /\n"
      "and the text, then Enter) and Repeat (R or n); CPU and memory at the first screen are\n"
      "the medians of %d starts of each, taken in turn; floor: the least the reader's\n"
      "figure can be, and selfdoc's figure divided by it: the bytes are the cheapest\n"
      "stream for the same screen change, CPU and memory those of a program that only\n"
      "shows the same first screen and waits for a key; see bench/README.md)\n\n",
      kRepeats, kFloodKeys, kFloodKeys, kSearchText, kStarts);
  std::printf("%-30s %10s %10s %7s %13s %7s %10s %7s\n", "", "selfdoc", "less", "ratio",
              "less letters", "ratio", "floor", "ratio");
  auto row = [](const char* name, double a, double b, double c, double floor_value) {
    char floor_text[32] = "-", floor_ratio[32] = "-";
    if (floor_value >= 0) std::snprintf(floor_text, sizeof floor_text, "%.2f", floor_value);
    if (floor_value > 0) std::snprintf(floor_ratio, sizeof floor_ratio, "%.3f", a / floor_value);
    std::printf("%-30s %10.2f %10.2f %7.3f %13.2f %7.3f %10s %7s\n", name, a, b,
                b > 0 ? a / b : 0.0, c, c > 0 ? a / c : 0.0, floor_text, floor_ratio);
  };
  constexpr double kNoFloor = -1;
  row("bytes: first full screen", s.first_screen, l.first_screen, ll.first_screen,
      floors.first_screen);
  row("bytes: line down", s.line_down, l.line_down, ll.line_down, floors.line_down);
  row("bytes: line up", s.line_up, l.line_up, ll.line_up, floors.line_up);
  row("bytes: page down", s.page_down, l.page_down, ll.page_down, floors.page_down);
  row("bytes: flood", s.flood, l.flood, ll.flood, floors.flood);
  row("bytes: Find, key and text", s.find_typing, l.find_typing, ll.find_typing,
      floors.find_typing);
  row("bytes: Find, Enter", s.find_enter, l.find_enter, ll.find_enter, floors.find_enter);
  row("bytes: Repeat", s.repeat, l.repeat, ll.repeat, floors.repeat);
  row("CPU ms: to first full screen", s.first_screen_cpu_ms, l.first_screen_cpu_ms,
      ll.first_screen_cpu_ms, f.first_screen_cpu_ms);
  row("CPU ms: flood", s.flood_cpu_ms, l.flood_cpu_ms, ll.flood_cpu_ms, kNoFloor);
  row("peak kB: at first full screen", s.first_screen_peak_kb, l.first_screen_peak_kb,
      ll.first_screen_peak_kb, f.first_screen_peak_kb);
  // Showing the first screen is all the floor program does: its peak is its whole run's.
  row("peak kB: whole run", s.run_peak_kb, l.run_peak_kb, ll.run_peak_kb, f.first_screen_peak_kb);
  if (floors.missed > 0) {
    std::printf(
        "\nwarning: %d of the %d floor streams did not give their screen in the\n"
        "terminal emulation; their floors are not to be trusted\n",
        floors.missed, floors.changes);
  }
  if (keep.empty()) {
    for (const char* name : {"/document.txt", "/reader", "/pack.log", "/first-screen-floor.out"}) {
      unlink((dir + name).c_str());
    }
    rmdir(dir.c_str());
  }
  return 0;
}

// The Windows console reader's start under Wine: the time from starting the program on an
// 80 x 25 pseudo-terminal to the last byte of its first full screen there, beside the
// floor: a static program that writes the same 2000 cells in one WriteConsoleOutputW call
// and waits for a key. Both run in turn, each the same number of times, after one start
// of each that warms Wine up; the medians are printed.
//
//   selfdoc-bench-wine --pack PATH --floor PATH --prefix DIR [--rounds N] [--keep DIR]
//
// --pack names selfdoc-pack, which packs the benchmark's document into the Windows reader
// beside it (windows/selfdoc.exe); --floor the floor program; --prefix the Wine prefix
// to run in (made by the Windows tests' make_prefix.sh).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_document.h"
#include "bench_run.h"
#include "common/cp437.h"
#include "programs/test/harness.h"

namespace {

using namespace selfdoc::bench;

constexpr int kQuietMs = 1500;  // no output for this long: the first screen is out

using Clock = std::chrono::steady_clock;

// The reader's first screen as the floor writes it: CHAR_INFO cells, the character in
// UTF-16 (the code page 437 glyph) and the PC attribute, which is the console's.
std::string FirstScreenCells(const std::string& document) {
  selfdoc::ReaderRun run(selfdoc::MakeBlock(document));
  run.Run();
  std::string cells;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const char32_t glyph = selfdoc::Cp437Glyph(run.Char(column, row));
      const uint16_t ch = glyph < 0x10000 ? static_cast<uint16_t>(glyph) : '?';
      const uint16_t attr = run.Attr(column, row);
      for (uint16_t word : {ch, attr}) {
        cells += static_cast<char>(word & 0xFF);
        cells += static_cast<char>(word >> 8);
      }
    }
  }
  return cells;
}

// Starts `wine PROGRAM ARGS` on a pseudo-terminal of its own and returns the milliseconds
// from the start to the last byte before it went quiet; then ends it with a key.
double StartToQuiet(const std::vector<std::string>& argv, size_t& bytes) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int fd = -1;
  const Clock::time_point start = Clock::now();
  const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  Clock::time_point last = start;
  char buffer[4096];
  bytes = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, kQuietMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    last = Clock::now();
    bytes += static_cast<size_t>(n);
  }
  // Esc ends the reader, any key the floor. Wine's own processes may keep the terminal
  // open after the program ends: what they write is read without waiting.
  if (write(fd, "\033", 1) != 1) kill(pid, SIGTERM);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    usleep(50000);
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(fd);
  return std::chrono::duration<double, std::milli>(last - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  const bool read =
      ReadOptions(argc, argv, {"--pack", "--floor", "--prefix", "--rounds", "--keep"}, options);
  const std::string pack = options["--pack"];
  const std::string floor_program = options["--floor"];
  const std::string prefix = options["--prefix"];
  const std::string keep = options["--keep"];
  const int rounds =
      options["--rounds"].empty() ? 9 : std::max(1, std::atoi(options["--rounds"].c_str()));
  if (!read || pack.empty() || floor_program.empty() || prefix.empty()) {
    std::fprintf(stderr,
                 "usage: %s --pack PATH --floor PATH --prefix DIR [--rounds N] [--keep DIR]\n",
                 argv[0]);
    return 2;
  }
  const std::string dir = ScratchFolder(keep, "wine");
  if (dir.empty()) return 1;
  std::ofstream(dir + "/document.txt", std::ios::binary) << selfdoc::bench::DocumentText();
  const std::string command =
      Quoted(pack) + " " + Quoted(dir + "/document.txt") + " -o " + Quoted(dir + "/reader.exe") +
      " --target windows > " + Quoted(dir + "/pack.log") + " 2>&1 && " + Quoted(pack) +
      " --extract " + Quoted(dir + "/reader.exe") + " --raw -o " + Quoted(dir + "/document.bin") +
      " >> " + Quoted(dir + "/pack.log") + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "selfdoc-pack failed; see %s/pack.log\n", dir.c_str());
    return 1;
  }
  std::ofstream(dir + "/screen.bin", std::ios::binary)
      << FirstScreenCells(ReadFile(dir + "/document.bin"));
  std::ofstream(dir + "/floor.exe", std::ios::binary) << ReadFile(floor_program);

  char absolute[4096];
  if (realpath(prefix.c_str(), absolute) == nullptr) {
    std::fprintf(stderr, "no Wine prefix %s\n", prefix.c_str());
    return 1;
  }
  setenv("WINEPREFIX", absolute, 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("TERM", "xterm-256color", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // One server for the whole run, so that no start pays for starting it.
  if (std::system("wineserver -p >/dev/null 2>&1 &") != 0) {
    std::fprintf(stderr, "cannot start wineserver\n");
    return 1;
  }
  const std::vector<std::string> reader{"wine", dir + "/reader.exe"};
  const std::vector<std::string> floor{"wine", dir + "/floor.exe", dir + "/screen.bin"};
  // A first screen takes a few thousand bytes; much less is a message of Wine's.
  constexpr size_t kFewestBytes = 2000;
  size_t reader_bytes = 0, floor_bytes = 0;
  StartToQuiet(reader, reader_bytes);
  StartToQuiet(floor, floor_bytes);
  std::vector<double> reader_ms, floor_ms;
  for (int i = 0; i < rounds && reader_bytes >= kFewestBytes && floor_bytes >= kFewestBytes; ++i) {
    reader_ms.push_back(StartToQuiet(reader, reader_bytes));
    floor_ms.push_back(StartToQuiet(floor, floor_bytes));
  }
  if (std::system("wineserver -k") != 0) {
    // Ended already.
  }
  if (reader_bytes < kFewestBytes || floor_bytes < kFewestBytes) {
    std::fprintf(
        stderr, "no first screen came under Wine (%zu bytes from the reader, %zu from the floor)\n",
        reader_bytes, floor_bytes);
    return 1;
  }
  const double r = Median(reader_ms), f = Median(floor_ms);
  std::printf(
      "The Windows console reader's start under Wine: from starting wine on an 80 x 25\n"
      "pseudo-terminal to the last byte of the first full screen there, %d-line document;\n"
      "medians of %d starts of each, taken in turn after one each to warm up; floor: a static\n"
      "program that writes the same 2000 cells in one WriteConsoleOutputW call\n\n",
      selfdoc::bench::kDocumentLines, rounds);
  std::printf("%-30s %10s %10s %8s\n", "", "selfdoc", "floor", "ratio");
  std::printf("%-30s %10.1f %10.1f %8.2f\n", "ms: start to first screen", r, f, f > 0 ? r / f : 0);
  std::printf("%-30s %10.1f %10.1f\n", "ms: fastest",
              *std::min_element(reader_ms.begin(), reader_ms.end()),
              *std::min_element(floor_ms.begin(), floor_ms.end()));
  if (keep.empty()) {
    const std::string remove = "rm -rf " + Quoted(dir);
    if (std::system(remove.c_str()) != 0) return 1;
  }
  return 0;
}

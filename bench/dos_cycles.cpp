// The DOS reader's start: the emulated cycles from the moment DOS is asked to load the
// reader to its first key read, under DOSBox (normal core, the slow Pentium, a fixed
// speed, where the time-stamp counter counts emulated cycles), on a VGA and on a CGA,
// beside the floor: a program that finds the document's line ends with one repne scasb
// pass and moves the reader's first screen (the same 2000 cells) into screen memory with
// one rep movsw, or on the CGA with one guarded store a cell, as the reader must.
//
//   selfdoc-bench-dos --pack PATH --timekey PATH --floor PATH [--rounds N] [--keep DIR]
//
// --pack names selfdoc-pack, which packs the benchmark's document into the DOS reader
// beside it (dos/SELFDOC.EXE); --timekey and --floor name TIMEKEY.COM and the floor's
// code (bench/dos/). Reader and floor run in turn in one DOSBox session an adapter, N
// times each (9 unless told).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

namespace {

using namespace selfdoc::bench;

// The emulated machine's speed: DOSBox's own for real-mode programs.
constexpr int kCyclesPerMs = 3000;

// Where the benchmark fills in the floor program's data (file offsets; see floor.S).
constexpr size_t kRetraceFlag = 0x2FC, kDocumentLength = 0x2FE, kScreen = 0x300, kDocument = 0x1300;
constexpr size_t kScreenBytes = 4000;

// Runs the DOS commands in one headless DOSBox session with `folder` as drive C.
bool RunDosBox(const std::string& folder, const char* machine,
               const std::vector<std::string>& commands) {
  std::ostringstream conf;
  conf << "[sdl]\nfullscreen=false\noutput=surface\n"
       << "[dosbox]\nmachine=" << machine << "\nmemsize=4\n"
       << "[cpu]\ncore=normal\ncputype=pentium_slow\ncycles=fixed " << kCyclesPerMs << "\n"
       << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
       << "[dos]\nkeyboardlayout=none\n[serial]\nserial1=disabled\nserial2=disabled\n"
       << "[autoexec]\nmount c \"" << folder << "\"\nc:\n";
  for (const std::string& command : commands) conf << command << "\n";
  conf << "exit\n";
  WriteFile(folder + "/DOSBOX.CNF", conf.str());
  // DOSBox keeps its own settings under HOME: the scratch folder, not the user's.
  const std::string line = "cd " + Quoted(folder) + " && HOME=" + Quoted(folder) +
                           " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox"
                           " -conf DOSBOX.CNF -noconsole >DOSBOX.LOG 2>&1";
  return std::system(line.c_str()) == 0;
}

std::vector<double> Counts(const std::string& path) {
  std::vector<double> counts;
  std::istringstream in(ReadFile(path));
  for (double n; in >> n;) counts.push_back(n);
  return counts;
}

struct Figures {
  double reader = 0, floor = 0;
  bool same_screen = false;
};

// One adapter: the reader once, for its first screen, which the floor then shows; then
// reader and floor in turn.
bool Measure(const std::string& dir, const char* machine, bool retrace_waits,
             const std::string& floor_code, const std::string& document, int rounds,
             Figures& figures) {
  for (const char* name : {"/CYCLES.TXT", "/SCREEN.BIN"}) unlink((dir + name).c_str());
  if (!RunDosBox(dir, machine, {"copy READER.EXE PROG.EXE", "TIMEKEY"}) ||
      ReadFile(dir + "/SCREEN.BIN").size() != kScreenBytes) {
    std::fprintf(stderr, "the reader did not reach its first key read on the %s; see %s\n", machine,
                 (dir + "/DOSBOX.LOG").c_str());
    return false;
  }
  const std::string screen = ReadFile(dir + "/SCREEN.BIN");
  std::string image(kDocument + document.size(), '\0');
  image.replace(0, floor_code.size(), floor_code);
  image[kRetraceFlag] = retrace_waits ? 1 : 0;
  image[kDocumentLength] = static_cast<char>(document.size() & 0xFF);
  image[kDocumentLength + 1] = static_cast<char>(document.size() >> 8);
  image.replace(kScreen, kScreenBytes, screen);
  image.replace(kDocument, document.size(), document);
  WriteFile(dir + "/FLOOR.COM", image);
  std::vector<std::string> commands;
  for (int i = 0; i < rounds; ++i) {
    for (const char* program : {"READER.EXE", "FLOOR.COM"}) {
      commands.push_back(std::string("copy ") + program + " PROG.EXE");
      commands.push_back("TIMEKEY");
    }
  }
  commands.push_back("copy SCREEN.BIN FLOOR.BIN");
  unlink((dir + "/CYCLES.TXT").c_str());
  const std::vector<double> counts =
      RunDosBox(dir, machine, commands) ? Counts(dir + "/CYCLES.TXT") : std::vector<double>{};
  if (counts.size() != static_cast<size_t>(2 * rounds)) {
    std::fprintf(stderr, "the runs on the %s gave %zu counts of %d; see %s\n", machine,
                 counts.size(), 2 * rounds, (dir + "/DOSBOX.LOG").c_str());
    return false;
  }
  std::vector<double> reader, floor;
  for (size_t i = 0; i < counts.size(); ++i) (i % 2 == 0 ? reader : floor).push_back(counts[i]);
  figures.reader = Median(reader);
  figures.floor = Median(floor);
  figures.same_screen = ReadFile(dir + "/FLOOR.BIN") == screen;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> options;
  const bool read =
      ReadOptions(argc, argv, {"--pack", "--timekey", "--floor", "--rounds", "--keep"}, options);
  const std::string pack = options["--pack"];
  const std::string timekey = options["--timekey"];
  const std::string floor_path = options["--floor"];
  const std::string keep = options["--keep"];
  const int rounds =
      options["--rounds"].empty() ? 9 : std::max(1, std::atoi(options["--rounds"].c_str()));
  if (!read || pack.empty() || timekey.empty() || floor_path.empty()) {
    std::fprintf(stderr,
                 "usage: %s --pack PATH --timekey PATH --floor PATH [--rounds N] [--keep DIR]\n",
                 argv[0]);
    return 2;
  }
  const std::string dir = ScratchFolder(keep, "dos");
  if (dir.empty()) return 1;
  WriteFile(dir + "/DOCUMENT.TXT", selfdoc::bench::DocumentText());
  const std::string command =
      Quoted(pack) + " " + Quoted(dir + "/DOCUMENT.TXT") + " -o " + Quoted(dir + "/READER.EXE") +
      " --target dos > " + Quoted(dir + "/PACK.LOG") + " 2>&1 && " + Quoted(pack) + " --extract " +
      Quoted(dir + "/READER.EXE") + " --raw -o " + Quoted(dir + "/DOCUMENT.BIN") + " >> " +
      Quoted(dir + "/PACK.LOG") + " 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "selfdoc-pack failed; see %s/PACK.LOG\n", dir.c_str());
    return 1;
  }
  WriteFile(dir + "/TIMEKEY.COM", ReadFile(timekey));
  const std::string floor_code = ReadFile(floor_path);
  const std::string document = ReadFile(dir + "/DOCUMENT.BIN");
  if (floor_code.empty() || floor_code.size() > kRetraceFlag || document.empty()) {
    std::fprintf(stderr, "the floor's code or the document is missing\n");
    return 1;
  }
  Figures vga, cga;
  if (!Measure(dir, "vgaonly", false, floor_code, document, rounds, vga) ||
      !Measure(dir, "cga", true, floor_code, document, rounds, cga)) {
    return 1;
  }
  std::printf(
      "The DOS reader's start: emulated cycles from DOS's load of the program to its first\n"
      "key read, %d-line document (%zu bytes), under DOSBox (core=normal,\n"
      "cputype=pentium_slow, cycles=fixed %d); medians of %d runs of each, taken in turn;\n"
      "floor: one repne scasb pass for the line ends and the same first screen moved into\n"
      "screen memory with rep movsw, on the CGA one guarded store a cell (see bench/README.md)\n\n",
      selfdoc::bench::kDocumentLines, document.size(), kCyclesPerMs, rounds);
  std::printf("%-30s %12s %12s %8s\n", "", "selfdoc", "floor", "ratio");
  auto row = [](const char* name, const Figures& f) {
    std::printf("%-30s %12.0f %12.0f %8.2f\n", name, f.reader, f.floor,
                f.floor > 0 ? f.reader / f.floor : 0.0);
  };
  row("cycles to first key: VGA", vga);
  row("cycles to first key: CGA", cga);
  for (const Figures* f : {&vga, &cga}) {
    if (!f->same_screen) {
      std::printf("\nwarning: the floor's screen differs from the reader's on the %s\n",
                  f == &vga ? "VGA" : "CGA");
    }
  }
  if (keep.empty()) {
    const std::string remove = "rm -rf " + Quoted(dir);
    if (std::system(remove.c_str()) != 0) return 1;
  }
  return 0;
}

/*
 * Helpers that turn arguments into an option map, choose a work folder and move whole files
 * through it, reporting most failures by an empty or false result.
 */
#include "bench_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace selfdoc::bench {

bool ReadOptions(int argc, char** argv, const std::vector<std::string>& names,
                 std::map<std::string, std::string>& options) {
  // argv[0] plus whole pairs makes argc odd; with argc 4 the last name has no value.
  if (argc % 2 == 0) return false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::find(names.begin(), names.end(), argv[i]) == names.end()) return false;
    // A repeated name keeps its last value.
    options[argv[i]] = argv[i + 1];
  }
  return true;
}

std::string ScratchFolder(const std::string& keep, const std::string& what) {
  if (!keep.empty()) {
    if (mkdir(keep.c_str(), 0777) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "cannot make %s: %s\n", keep.c_str(), std::strerror(errno));
      return "";
    }
    return keep;
  }
  std::string name = "/tmp/selfdoc-bench-" + what + "-XXXXXX";
  // mkdtemp replaces the X's inside name itself, so name then holds the real folder.
  if (mkdtemp(name.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a folder in /tmp: %s\n", std::strerror(errno));
    return "";
  }
  return name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened yields an empty string, just like an empty one.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even count this is the upper middle value: of four, index 2, the third smallest.
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace selfdoc::bench

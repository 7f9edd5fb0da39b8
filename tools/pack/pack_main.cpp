// selfdoc-pack: makes a reader that carries a given document, and reads documents back
// out of readers.
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <vector>

#include "packer/commands.h"

namespace {

// Where this program lies, so that the reader beside it can be found.
std::string SelfPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = selfdoc::pack::RunPack(args, SelfPath(argv[0]), std::cout, std::cerr);
  std::cout.flush();
  return code;
}

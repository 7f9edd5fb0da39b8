// selfdoc-pack: makes a reader that carries a given document, and reads documents back
// out of readers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "packer/commands.h"

namespace {

// Descriptors 0 to 2 that are closed get /dev/null before anything is opened, so that no
// file the program opens becomes its standard input, output or error. Each is opened the
// other way round (standard input for writing, the others for reading): used, it still
// fails as a closed one does.
void TakeClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, for those below it are open.
    if (open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) != fd) std::exit(1);
  }
}

// Where this program lies, so that the reader beside it can be found.
std::string SelfPath(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  return argv0;
}

}  // namespace

int main(int argc, char** argv) {
  TakeClosedStandardDescriptors();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = selfdoc::pack::RunPack(args, SelfPath(argv[0]), std::cout, std::cerr);
  std::cout.flush();
  return code;
}

// selfdoc-pack: makes a reader that carries a given document, and reads documents back
// out of readers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "packer/commands.h"
#include "packer/standard_output.h"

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
  using namespace selfdoc::pack;
  TakeClosedStandardDescriptors();
  // Before the standard output takes cout's place: this would give cout a buffer anew.
  std::ios::sync_with_stdio(false);
  StandardOutput standard_output(std::cout);
  // A file-size limit makes a write fail, which is told, instead of ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = RunPack(args, SelfPath(argv[0]), std::cout, std::cerr);
  std::cout.flush();
  return standard_output.ExitStatus(code, "selfdoc-pack", std::cerr);
}

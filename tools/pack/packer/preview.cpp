#include "packer/preview.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "packer/diagnostics.h"

extern char** environ;

namespace selfdoc::pack {

void RunReaderInPlace(const std::vector<uint8_t>& exe, const std::string& name) {
  auto fail = [](const std::string& step) {
    return ToolError(kExitUsage, "cannot open the preview: " + step + ": " + std::strerror(errno));
  };
  // A file in memory: it goes when the reader ends, however it ends.
  const int fd = memfd_create("selfdoc-preview", MFD_CLOEXEC);
  if (fd < 0) throw fail("cannot make the reader in memory");
  size_t done = 0;
  while (done < exe.size()) {
    const ssize_t n = write(fd, exe.data() + done, exe.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const ToolError error = fail("writing the reader");
      close(fd);
      throw error;
    }
    done += static_cast<size_t>(n);
  }
  std::cout.flush();
  std::cerr.flush();
  // The packer ignores the file-size signal for its own writes; the reader starts with it
  // as a shell would start it.
  std::signal(SIGXFSZ, SIG_DFL);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  fexecve(fd, argv, environ);
  const ToolError error = fail("cannot start the reader");
  close(fd);
  throw error;
}

}  // namespace selfdoc::pack

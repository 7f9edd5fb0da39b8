// What ends the reader when an exception escapes: a short message and abort, which the
// terminal guard answers by giving the terminal back. It stands in for the runtime's
// verbose handler, whose name demangler would take some 50 kB of the reader's memory for
// a message no user could act on.
#include <unistd.h>

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static const char kMessage[] = "selfdoc: internal error: an exception was not handled\n";
  const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  static_cast<void>(ignored);
  std::abort();
}

}  // namespace __gnu_cxx

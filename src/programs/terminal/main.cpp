#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/terminal/host_printer.h"
#include "pc/terminal/terminal.h"
#include "pc/terminal/terminal_pc.h"
#include "programs/builtin_document.h"
#include "programs/terminal/command_line.h"

namespace {

// Descriptors 0 to 2 that are closed get /dev/null before anything is opened, so that no
// file the program opens becomes its standard input, output or error. Each is opened the
// other way round (standard input for writing, the others for reading): used, it still
// fails as a closed one does.
void TakeClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: this one, for those below it are open.
    if (::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) != fd) std::exit(1);
  }
}

// Writes the text on standard output and closes it; exit status 0, or 1 with a message
// when any of it could not be written (a standard output that was closed fails as one).
int Answer(const std::string& text, const std::string& program) {
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    error = errno;
  }
  if (error == 0 && std::fclose(stdout) != 0) error = errno;
  if (error == 0) return 0;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program.c_str(),
               std::strerror(error));
  return 1;
}

std::string ProgramName(const char* path) {
  const std::string name = path != nullptr && path[0] != '\0' ? path : "selfdoc";
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selfdoc;
  TakeClosedStandardDescriptors();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (InfoRequestOf(args)) {
    case InfoRequest::kHelp:
      return Answer(
          HelpText(ProgramName(argv[0]), kBuiltInDocument, kBuiltInDocumentDigest, kTerminalReader),
          ProgramName(argv[0]));
    case InfoRequest::kVersion:
      return Answer(VersionText(ProgramName(argv[0]), kTerminalReader), ProgramName(argv[0]));
    case InfoRequest::kNone:
      break;
  }
  // A printer command that goes away, or a file that reaches the size limit, must not
  // end the reader: its writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::string adapter_warning;
  const Adapter adapter = AdapterFromSetting(std::getenv("SELFDOC_ADAPTER"), adapter_warning);
  if (!adapter_warning.empty()) std::fputs(adapter_warning.c_str(), stderr);
  Terminal terminal;
  TerminalPc pc(adapter, terminal);
  HostPrinter printer(std::getenv("SELFDOC_PRINTER"));
  // A slow printer or command waits with the screen up and Esc at hand.
  printer.SetWaiter([&pc](int fd) { return pc.AwaitOutput(fd); });
  pc.SetPrinter(&printer);
  pc.SetArguments(args);
  // Told only when the program ends before it shows the document: the refusal of the
  // argument as a colour number.
  if (args.size() == 1) pc.SetRefusalNote(ReadFileHint(args[0]));
  StartProgram(pc, kBuiltInDocument);
}

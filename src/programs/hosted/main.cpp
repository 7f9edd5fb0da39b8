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
#include "pc/hosted/host_printer.h"
#include "pc/hosted/hosted_pc.h"
#include "pc/hosted/terminal.h"
#include "programs/builtin_document.h"
#include "programs/hosted/command_line.h"

namespace {

// Writes the text on standard output and closes it; exit status 0, or 1 with a message
// when any of it could not be written. `closed`: standard output was closed at the start.
int Answer(const std::string& text, const std::string& program, bool closed) {
  int error = closed ? EBADF : 0;
  if (error == 0 && (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
                     std::fflush(stdout) != 0)) {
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
  // Before anything may open a file onto the descriptor.
  const bool output_closed = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  switch (InfoRequestOf(args)) {
    case InfoRequest::kHelp:
      return Answer(HelpText(ProgramName(argv[0]), kBuiltInDocument, kBuiltInDocumentDigest),
                    ProgramName(argv[0]), output_closed);
    case InfoRequest::kVersion:
      return Answer(VersionText(ProgramName(argv[0])), ProgramName(argv[0]), output_closed);
    case InfoRequest::kNone:
      break;
  }
  // A printer command that goes away must not end the reader: its writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  Terminal terminal;
  HostedPc pc(AdapterFromSetting(std::getenv("SELFDOC_ADAPTER")), terminal);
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

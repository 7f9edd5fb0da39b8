#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/hosted/host_printer.h"
#include "pc/hosted/hosted_pc.h"
#include "programs/builtin_document.h"

int main(int argc, char** argv) {
  using namespace selfdoc;
  // A printer command that goes away must not end the reader: its writes just fail.
  std::signal(SIGPIPE, SIG_IGN);
  HostedPc pc(AdapterFromSetting(std::getenv("SELFDOC_ADAPTER")));
  HostPrinter printer(std::getenv("SELFDOC_PRINTER"));
  pc.SetPrinter(&printer);
  pc.SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  StartProgram(pc, kBuiltInDocument);
}

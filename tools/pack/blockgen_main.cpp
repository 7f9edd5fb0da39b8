// selfdoc-blockgen: makes the C++ source of the reader's built-in document at build time.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "packer/commands.h"
#include "packer/standard_output.h"

int main(int argc, char** argv) {
  using namespace selfdoc::pack;
  StandardOutput standard_output(std::cout);
  // A file-size limit makes a write fail, which is told, instead of ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int code = RunBlockgen(args, std::cout, std::cerr);
  std::cout.flush();
  return standard_output.ExitStatus(code, "selfdoc-blockgen", std::cerr);
}

// selfdoc-blockgen: makes the C++ source of the reader's built-in document at build time.
#include <iostream>
#include <string>
#include <vector>

#include "packer/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return selfdoc::pack::RunBlockgen(args, std::cout, std::cerr);
}

// The --help texts of selfdoc-pack and selfdoc-blockgen.
#pragma once

#include <ostream>

namespace selfdoc::pack {

void PrintPackHelp(std::ostream& out);
void PrintBlockgenHelp(std::ostream& out);

}  // namespace selfdoc::pack

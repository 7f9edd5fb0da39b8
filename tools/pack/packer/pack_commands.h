// The commands of selfdoc-pack, each run on its parsed arguments: packing (also --split),
// --preview, --check and --extract. They throw ToolError for a failure that ends the
// program and return the exit code otherwise.
#pragma once

#include <ostream>
#include <string>

#include "packer/pack_args.h"

namespace selfdoc::pack {

// `self_path` is where selfdoc-pack lies: the default reader is beside it.
int Pack(const PackArgs& p, const std::string& self_path, std::ostream& out, std::ostream& err);
int Preview(const PackArgs& p, const std::string& self_path, std::ostream& err);
int Check(const PackArgs& p, std::ostream& out, std::ostream& err);
int Extract(const PackArgs& p, std::ostream& out, std::ostream& err);

}  // namespace selfdoc::pack

/*
 * Runs selfdoc-pack in two stages, parsing the arguments into a PackArgs and then handing it to
 * the one command its mode names, with ToolError turned into a message and an exit code at either
 * stage.
 */
#include "packer/commands.h"

#include "packer/command_help.h"
#include "packer/pack_args.h"
#include "packer/pack_commands.h"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "unknown"
#endif

namespace selfdoc::pack {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int RunPack(const std::vector<std::string>& args, const std::string& self_path, std::ostream& out,
            std::ostream& err) {
  PackArgs p;
  try {
    p = ParsePackArgs(args);
  } catch (const ToolError& e) {
    // Parsing errors alone get the pointer to --help.
    err << kPackName << ": " << e.what() << "\nTry 'selfdoc-pack --help' for more.\n";
    return e.exit_code();
  }
  try {
    switch (p.mode) {
      case PackArgs::Mode::kHelp:
        PrintPackHelp(out);
        return kExitDone;
      case PackArgs::Mode::kVersion:
        out << kPackName << " " << SELFDOC_VERSION << "\n";
        return kExitDone;
      case PackArgs::Mode::kCheck:
        return Check(p, out, err);
      case PackArgs::Mode::kPreview:
        return Preview(p, self_path, err);
      case PackArgs::Mode::kExtract:
        return Extract(p, out, err);
      case PackArgs::Mode::kPack:
        return Pack(p, self_path, out, err);
    }
  } catch (const ToolError& e) {
    err << kPackName << ": " << e.what() << "\n";
    return e.exit_code();
  }
  // Reached only if the mode matches none of the cases.
  return kExitDone;
}

}  // namespace selfdoc::pack

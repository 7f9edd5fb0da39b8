// The hosted reader's own command line, beside the colour number that the PC's command
// tail carries: --help and --version, answered before the PC starts, and the hint for a
// file name given where a colour number belongs.
#pragma once

#include <string>
#include <vector>

#include "document/document_block.h"

namespace selfdoc {

enum class InfoRequest { kNone, kHelp, kVersion };

// --help or --version as the only argument; anything else is the PC's command tail.
InfoRequest InfoRequestOf(const std::vector<std::string>& args);

// The usage of `program` (the name it was started as), which carries `block`.
std::string UsageText(const std::string& program, const DocumentBlock& block);
std::string VersionText(const std::string& program);

// When `argument` names an existing file: the line that tells how to read that file.
// Empty otherwise.
std::string ReadFileHint(const std::string& argument);

// `path` as one word for the shell.
std::string ShellWord(const std::string& path);

}  // namespace selfdoc

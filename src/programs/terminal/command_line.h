// The hosted reader's own command line, beside the colour number that the PC's command
// tail carries: --help and --version, answered before the PC starts, and the hint for a
// file name given where a colour number belongs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document_block.h"

namespace selfdoc {

enum class InfoRequest { kNone, kHelp, kVersion };

// --help or --version as the only argument; anything else is the PC's command tail.
InfoRequest InfoRequestOf(const std::vector<std::string>& args);

// The usage of `program` (the name it was started as), which carries `block` as built:
// the reader of the manual, which names the manual page and the packer.
std::string UsageText(const std::string& program, const DocumentBlock& block);
// The usage of a reader that selfdoc-pack made, for the person who received it: what
// the file is, its title, the keys; printing only when the document allows it.
std::string PackedReaderUsageText(const std::string& program, const DocumentBlock& block);
// --help: UsageText while `block` is the one the reader was built with (its digest is
// `built_in_digest`), PackedReaderUsageText once the packer put another in its place.
std::string HelpText(const std::string& program, const DocumentBlock& block,
                     uint64_t built_in_digest);
std::string VersionText(const std::string& program);

// When `argument` names an existing file: the line that tells how to read that file.
// Empty otherwise.
std::string ReadFileHint(const std::string& argument);

// `path` as one word for the shell.
std::string ShellWord(const std::string& path);

}  // namespace selfdoc

// The command lines of selfdoc-pack and selfdoc-blockgen, runnable in-process.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace selfdoc::pack {

// selfdoc-pack with `args` (program name not included). `self_path` is where the
// program itself lies: the default reader is the selfdoc beside it. Returns the exit
// code.
int RunPack(const std::vector<std::string>& args, const std::string& self_path, std::ostream& out,
            std::ostream& err);

// selfdoc-blockgen with `args` (program name not included). Returns the exit code.
int RunBlockgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The C++ source that defines the reader's built-in document as `block` (30011 bytes);
// `source_name` names the document's source text in its heading comment.
std::string GenerateBlockSource(const std::vector<uint8_t>& block, const std::string& source_name);

// `text` quoted for a POSIX shell.
std::string ShellQuote(const std::string& text);

}  // namespace selfdoc::pack

// Names under which DOS can start a program: at most eight characters, a full stop and
// the extension EXE (or COM, which DOS starts by its contents all the same).
#pragma once

#include <optional>
#include <string>

namespace selfdoc::pack {

// For a file name (the last part of `path`) that DOS cannot start a program under: a
// name it can, made from it; nothing for a good name.
std::optional<std::string> DosProgramNameFor(const std::string& path);

}  // namespace selfdoc::pack

// Opening a packed reader at once, without leaving a file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::pack {

// Runs the reader whose executable is `exe` in place of this program, from memory, so
// that nothing stays on disk; its exit status becomes this program's. `name` is the name
// the reader runs under. Returns only by throwing ToolError (exit 2) when it cannot start.
[[noreturn]] void RunReaderInPlace(const std::vector<uint8_t>& exe, const std::string& name);

}  // namespace selfdoc::pack

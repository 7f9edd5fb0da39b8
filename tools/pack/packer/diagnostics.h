// Messages about a document: where the fault is (file, line, column) and what rule it
// breaks.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace selfdoc::pack {

// Exit codes of the tools.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRuleBroken = 1;
inline constexpr int kExitUsage = 2;

enum class Severity { kWarning, kError };

struct Diagnostic {
  std::string file;
  uint32_t line = 1;    // 1-based
  uint32_t column = 1;  // 1-based, in characters of the source
  Severity severity = Severity::kError;
  std::string message;
};

// "file:line:column: error: message".
std::string FormatDiagnostic(const Diagnostic& d);

bool HasErrors(const std::vector<Diagnostic>& diagnostics);
size_t CountOf(const std::vector<Diagnostic>& diagnostics, Severity severity);

// Writes the messages, at most `limit` of them, and a line saying how many were left
// out.
void PrintDiagnostics(const std::vector<Diagnostic>& diagnostics, std::ostream& err,
                      size_t limit = 50);

// A failure that ends a tool with `exit_code`: bad usage, a file that cannot be read or
// written, an unusable reader.
class ToolError : public std::runtime_error {
 public:
  ToolError(int exit_code, const std::string& message)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

inline ToolError UsageError(const std::string& message) {
  return ToolError(kExitUsage, message);
}

}  // namespace selfdoc::pack

/*
 * Formats, counts and prints the messages about a document; warnings do not make HasErrors true.
 */
#include "packer/diagnostics.h"

#include <algorithm>

namespace selfdoc::pack {

std::string FormatDiagnostic(const Diagnostic& d) {
  return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
         (d.severity == Severity::kError ? "error: " : "warning: ") + d.message;
}

bool HasErrors(const std::vector<Diagnostic>& diagnostics) {
  return CountOf(diagnostics, Severity::kError) > 0;
}

size_t CountOf(const std::vector<Diagnostic>& diagnostics, Severity severity) {
  return static_cast<size_t>(
      std::count_if(diagnostics.begin(), diagnostics.end(),
                    [severity](const Diagnostic& d) { return d.severity == severity; }));
}

// The count left out comes from the whole list, warnings included: 53 messages with a limit of 50
// print 50 lines and then "(3 more messages not shown)". A limit of 0 prints that last line alone,
// and an empty list prints nothing.
void PrintDiagnostics(const std::vector<Diagnostic>& diagnostics, std::ostream& err, size_t limit) {
  size_t shown = 0;
  for (const Diagnostic& d : diagnostics) {
    if (shown == limit) break;
    err << FormatDiagnostic(d) << '\n';
    ++shown;
  }
  if (shown < diagnostics.size()) {
    err << "(" << diagnostics.size() - shown << " more messages not shown)\n";
  }
}

}  // namespace selfdoc::pack

// Messages about a document: where the fault is (file, line, column) and what rule it
// breaks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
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

// The messages about one input, as a list in the order they are shown. A text can give a
// message a character, and only the first few are ever printed: past a few hundred, the
// list keeps the first ones given and the first by place of the others (by `ShownAt`,
// which a conversion sets when it moves the messages to the places of another text),
// and counts the rest. The first kExact of the list, in any order by place that it is
// sorted into once (a stable sort: place, then the order given), are the messages the
// whole list would have there; the counts are of the whole list.
class Diagnostics {
 public:
  // Messages that are always the list's own, then the first by place of the rest: a
  // margin over what is printed, as lists are merged and sorted again.
  static constexpr size_t kExact = 200;
  static constexpr size_t kFirstByPlace = 2 * kExact;

  // The rank of a message's place: the title's messages first, then by line and column.
  using Rank = std::function<uint64_t(const Diagnostic&)>;
  static uint64_t PlaceRank(const Diagnostic& d);

  Diagnostics() = default;
  Diagnostics(std::initializer_list<Diagnostic> list) {
    for (const Diagnostic& d : list) push_back(d);
  }

  void push_back(Diagnostic d);
  // `other`'s messages after these, or before them; only its errors.
  void Append(const Diagnostics& other);
  void Prepend(const Diagnostics& other);
  void AppendErrors(const Diagnostics& other);

  // Sorts the kept messages, keeping the order of equal ones.
  template <typename Less>
  void StableSort(Less less) {
    std::stable_sort(kept_.begin(), kept_.end(), less);
  }
  // Drops a message that repeats the one before it in every field.
  void DropRepeated();
  // Every message becomes a warning.
  void MakeWarnings();
  // Where a message will be shown, when not at its own place: what decides which ones
  // are kept.
  void ShownAt(Rank rank) { rank_ = std::move(rank); }
  void clear();

  // All the messages, those not kept too.
  size_t size() const { return errors_ + warnings_; }
  bool empty() const { return size() == 0; }
  size_t CountOf(Severity severity) const {
    return severity == Severity::kError ? errors_ : warnings_;
  }
  // The kept messages, in the list's order; their place and text may be changed through
  // these, their severity not (MakeWarnings does).
  const std::vector<Diagnostic>& kept() const { return kept_; }
  std::vector<Diagnostic>::iterator begin() { return kept_.begin(); }
  std::vector<Diagnostic>::iterator end() { return kept_.end(); }
  std::vector<Diagnostic>::const_iterator begin() const { return kept_.begin(); }
  std::vector<Diagnostic>::const_iterator end() const { return kept_.end(); }
  const Diagnostic& operator[](size_t k) const { return kept_[k]; }
  const Diagnostic& front() const { return kept_.front(); }

 private:
  void Count(Severity severity, long by);
  // Down to kExact + kFirstByPlace messages, when there are many more.
  void Trim();

  std::vector<Diagnostic> kept_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
  Rank rank_;
};

bool HasErrors(const Diagnostics& diagnostics);
size_t CountOf(const Diagnostics& diagnostics, Severity severity);

// Writes the messages, at most `limit` of them, and a line saying how many were left
// out.
inline constexpr size_t kMessagesShown = 50;
void PrintDiagnostics(const Diagnostics& diagnostics, std::ostream& err,
                      size_t limit = kMessagesShown);
static_assert(kMessagesShown <= Diagnostics::kExact);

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

/*
 * Keeps a bounded list of messages beside counts that also cover messages the list has let go. The
 * adding methods raise the counts first, then let Trim cut the list once it reaches kExact + 2 *
 * kFirstByPlace messages, here 1000. PrintDiagnostics walks the kept messages but takes its
 * remainder from the counts, so what Trim drops is still reported.
 */
#include "packer/diagnostics.h"

#include <numeric>
#include <utility>

#include "packer/source_text.h"

namespace selfdoc::pack {

std::string FormatDiagnostic(const Diagnostic& d) {
  return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
         (d.severity == Severity::kError ? "error: " : "warning: ") + d.message;
}

uint64_t Diagnostics::PlaceRank(const Diagnostic& d) {
  const uint64_t line = d.file == kTitleFileName ? 0 : d.line;
  return line << 32 | d.column;
}

void Diagnostics::Count(Severity severity, long by) {
  size_t& count = severity == Severity::kError ? errors_ : warnings_;
  count = static_cast<size_t>(static_cast<long>(count) + by);
}

void Diagnostics::push_back(Diagnostic d) {
  Count(d.severity, 1);
  kept_.push_back(std::move(d));
  // A trim leaves 600 messages and the next waits for 1000, so at least 400 single additions share
  // the cost of one.
  if (kept_.size() >= kExact + 2 * kFirstByPlace) Trim();
}

void Diagnostics::Append(const Diagnostics& other) {
  errors_ += other.errors_;
  warnings_ += other.warnings_;
  kept_.insert(kept_.end(), other.kept_.begin(), other.kept_.end());
  if (kept_.size() >= kExact + 2 * kFirstByPlace) Trim();
}

void Diagnostics::Prepend(const Diagnostics& other) {
  errors_ += other.errors_;
  warnings_ += other.warnings_;
  // Position matters here: the prepended messages move into the first kExact places, which Trim
  // keeps whatever their rank.
  kept_.insert(kept_.begin(), other.kept_.begin(), other.kept_.end());
  if (kept_.size() >= kExact + 2 * kFirstByPlace) Trim();
}

void Diagnostics::AppendErrors(const Diagnostics& other) {
  // This adds the full error count, including errors that `other` itself no longer keeps.
  errors_ += other.errors_;
  for (const Diagnostic& d : other.kept_) {
    if (d.severity == Severity::kError) kept_.push_back(d);
  }
  if (kept_.size() >= kExact + 2 * kFirstByPlace) Trim();
}

void Diagnostics::DropRepeated() {
  const auto end =
      std::unique(kept_.begin(), kept_.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.file == b.file && a.line == b.line && a.column == b.column &&
               a.severity == b.severity && a.message == b.message;
      });
  for (auto d = end; d != kept_.end(); ++d) Count(d->severity, -1);
  kept_.erase(end, kept_.end());
}

void Diagnostics::MakeWarnings() {
  for (Diagnostic& d : kept_) d.severity = Severity::kWarning;
  // The counts are moved as a whole, because errors that were trimmed away must become warnings
  // too.
  warnings_ += errors_;
  errors_ = 0;
}

void Diagnostics::clear() {
  kept_.clear();
  errors_ = warnings_ = 0;
}

void Diagnostics::Trim() {
  // Past this check `order` has more than kFirstByPlace entries, which the nth_element call and
  // the loop over `order` rely on.
  if (kept_.size() <= kExact + kFirstByPlace) return;
  // Of the messages after the first kExact, the kFirstByPlace first by (rank, order).
  std::vector<std::pair<uint64_t, size_t>> order;
  order.reserve(kept_.size() - kExact);
  for (size_t k = kExact; k < kept_.size(); ++k) {
    // The index is the second half of the pair, so among equal ranks the earlier message wins.
    order.emplace_back(rank_ ? rank_(kept_[k]) : PlaceRank(kept_[k]), k);
  }
  std::nth_element(order.begin(), order.begin() + kFirstByPlace, order.end());
  std::vector<bool> keep(kept_.size(), false);
  std::fill(keep.begin(), keep.begin() + kExact, true);
  for (size_t k = 0; k < kFirstByPlace; ++k) keep[order[k].second] = true;
  size_t to = 0;
  for (size_t k = 0; k < kept_.size(); ++k) {
    if (keep[k]) {
      // The kept messages close up in their existing order; the test avoids moving a message onto
      // itself.
      if (to != k) kept_[to] = std::move(kept_[k]);
      ++to;
    }
  }
  kept_.resize(to);
}

bool HasErrors(const Diagnostics& diagnostics) {
  return diagnostics.CountOf(Severity::kError) > 0;
}

size_t CountOf(const Diagnostics& diagnostics, Severity severity) {
  return diagnostics.CountOf(severity);
}

void PrintDiagnostics(const Diagnostics& diagnostics, std::ostream& err, size_t limit) {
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

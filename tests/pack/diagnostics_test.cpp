// The messages of a flood: only the first few are kept, and what is printed of them is
// what the whole list would print.
#include "packer/diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "packer/text_options.h"

namespace selfdoc::pack {
namespace {

bool ByPlace(const Diagnostic& a, const Diagnostic& b) {
  return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// What the printing shows of every message in `all`, in that order.
std::string PrintedOfAll(const std::vector<Diagnostic>& all) {
  std::ostringstream out;
  for (size_t k = 0; k < all.size() && k < kMessagesShown; ++k) {
    out << FormatDiagnostic(all[k]) << '\n';
  }
  if (all.size() > kMessagesShown) {
    out << "(" << all.size() - kMessagesShown << " more messages not shown)\n";
  }
  const auto errors = std::count_if(
      all.begin(), all.end(), [](const Diagnostic& d) { return d.severity == Severity::kError; });
  out << errors << " errors\n";
  return out.str();
}

std::string Printed(const Diagnostics& diagnostics) {
  std::ostringstream out;
  PrintDiagnostics(diagnostics, out);
  out << diagnostics.CountOf(Severity::kError) << " errors\n";
  return out.str();
}

// A flood of `count` messages at lines drawn from [1, lines], every fifth a warning.
std::vector<Diagnostic> Flood(size_t count, uint32_t lines, uint32_t sequence) {
  std::mt19937 random(sequence);
  std::vector<Diagnostic> flood;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t line = 1 + static_cast<uint32_t>(random() % lines);
    flood.push_back({"f.md", line, 1 + static_cast<uint32_t>(random() % 3),
                     k % 5 == 0 ? Severity::kWarning : Severity::kError,
                     "message " + std::to_string(k)});
  }
  return flood;
}

// The ways the conversions build their lists: given in any order and sorted once,
// given in order and not sorted, merged from two lists and then sorted, repeated
// messages dropped after the sort (those that repeat a kept one: the conversions give
// no others).
TEST(Diagnostics, PrintsWhatTheWholeListWould) {
  struct Case {
    const char* name;
    size_t first, second;  // messages of the list, and of one merged before it
    uint32_t lines;
    bool sorted;
    bool drop_repeated;
  };
  const Case cases[] = {
      {"few, kept whole", 30, 0, 10, true, false},
      {"a flood in any order, sorted", 20000, 0, 5000, true, false},
      {"a flood given in order", 20000, 0, 5000, false, false},
      {"merged before another and sorted", 5000, 7000, 3000, true, false},
      {"merged, not sorted", 5000, 7000, 3000, false, false},
      {"few places: many equal ones, in the order given", 20000, 0, 3, true, false},
      {"repeats among the first dropped after the sort", 20000, 0, 5000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Diagnostic> first = Flood(c.first, c.lines, 1);
    if (!c.sorted) std::stable_sort(first.begin(), first.end(), ByPlace);
    std::vector<Diagnostic> second = Flood(c.second, c.lines, 2);
    if (c.drop_repeated) {
      for (Diagnostic& d : first) {
        if (d.line > 3) continue;
        d.column = 1;
        d.message = "the same";
      }
    }
    Diagnostics kept, merged;
    for (const Diagnostic& d : first) kept.push_back(d);
    for (const Diagnostic& d : second) merged.push_back(d);
    kept.Prepend(merged);
    std::vector<Diagnostic> all = second;
    all.insert(all.end(), first.begin(), first.end());
    if (c.sorted) {
      kept.StableSort(ByPlace);
      std::stable_sort(all.begin(), all.end(), ByPlace);
    }
    if (c.drop_repeated) {
      kept.DropRepeated();
      all.erase(std::unique(all.begin(), all.end(),
                            [](const Diagnostic& a, const Diagnostic& b) {
                              return FormatDiagnostic(a) == FormatDiagnostic(b);
                            }),
                all.end());
    }
    EXPECT_EQ(Printed(kept), PrintedOfAll(all));
    EXPECT_EQ(kept.size(), all.size());
    EXPECT_LE(kept.kept().size(), Diagnostics::kExact + 2 * Diagnostics::kFirstByPlace);
  }
}

// A text of a control character a line: an error each, the first 50 printed and the rest
// counted, as many as there are lines.
TEST(Diagnostics, FloodOfATextKeepsItsFirstMessagesAndCountsAll) {
  constexpr size_t kLines = 20000;
  std::string text;
  for (size_t k = 0; k < kLines; ++k) text += "a\x01\n";
  for (const char* kind : {"--plain", "--markdown"}) {
    SCOPED_TRACE(kind);
    TextOptions options;
    (std::string(kind) == "--plain" ? options.plain : options.markdown) = true;
    options.title = "T";
    ConvertedText converted = ConvertInput(std::vector<uint8_t>(text.begin(), text.end()), "f.txt",
                                           options, RawRules::kWarn);
    const size_t errors = converted.diagnostics.CountOf(Severity::kError);
    EXPECT_GE(errors, kLines);
    EXPECT_LE(converted.diagnostics.kept().size(),
              Diagnostics::kExact + 2 * Diagnostics::kFirstByPlace);
    std::ostringstream printed;
    PrintDiagnostics(converted.diagnostics, printed);
    std::istringstream lines(printed.str());
    std::string line;
    for (uint32_t k = 1; k <= kMessagesShown; ++k) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(line.rfind("f.txt:" + std::to_string(k) + ":2: error: U+0001 is a control", 0), 0u)
          << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "(" + std::to_string(converted.diagnostics.size() - kMessagesShown) +
                        " more messages not shown)");
  }
}

}  // namespace
}  // namespace selfdoc::pack

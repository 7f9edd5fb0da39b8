/*
 * Carries INPUT from its bytes to converted text and tells the user what happened on the way. A
 * single document goes through ConvertRead, which collects messages inside the result for
 * ReportConversion to print later. A split document goes through ReadAndSplit, which prints its
 * messages itself and reports success through `ok`. In both cases notes come before diagnostics,
 * and errors alone, not warnings, make the closing line appear.
 */
#include "packer/conversion_report.h"

#include <algorithm>

#include "document/document_block.h"
#include "packer/reader_file.h"
#include "packer/text_options.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {

std::string SizeSummary(const ConvertedText& converted) {
  std::string summary = std::to_string(converted.size()) + " of " + std::to_string(kDocCapacity) +
                        " bytes, " + std::to_string(converted.body_lines) + " of " +
                        std::to_string(kMaxBodyLines) + " lines";
  // The index is cast to the enumeration, so its values must run from 0 without gaps. Kinds that
  // did not occur are left out of the summary.
  for (size_t k = 0; k < kReplacementKinds; ++k) {
    const size_t count = converted.transliterated.count[k];
    if (count > 0) summary += ", " + CountText(static_cast<ReplacementKind>(k), count);
  }
  if (converted.form_feeds > 0) {
    summary += ", " + std::to_string(converted.form_feeds) +
               (converted.form_feeds == 1 ? " form feed" : " form feeds") + " left out";
  }
  return summary;
}

bool ReportConversion(const ConvertedText& converted, const std::string& tool,
                      const std::string& input, const std::string& consequence, std::ostream& err) {
  for (const std::string& note : converted.notes) err << tool << ": " << note << "\n";
  PrintDiagnostics(converted.diagnostics, err);
  if (converted.ok()) return true;
  const size_t errors = CountOf(converted.diagnostics, Severity::kError);
  err << tool << ": " << input << ": " << errors << (errors == 1 ? " error" : " errors") << "; "
      << consequence << "\n";
  return false;
}

ConvertedText ReadAndConvert(const PackArgs& p, RawRules raw_rules) {
  return ConvertRead(p, ReadWholeFile(p.inputs[0], "the document", kPackInputLimit), raw_rules);
}

ConvertedText ConvertRead(const PackArgs& p, const std::vector<uint8_t>& bytes,
                          RawRules raw_rules) {
  const std::string& input = p.inputs[0];
  ConvertedText converted = ConvertInput(bytes, input, p.text, raw_rules);
  converted.diagnostics.Append(ChangeWarnings(converted, p.text, input));
  // Put in front of the other notes, so that it is the first thing ReportConversion prints.
  if (std::optional<std::string> note = OversizeNote(converted, input)) {
    converted.notes.insert(converted.notes.begin(), *note);
  }
  return converted;
}

std::string SplitTitle(const PackArgs& p) {
  // Standard input has no name of its own, so the output's is used if there is one; without it the
  // title is "-".
  const std::string& name = p.inputs[0] == "-" && p.output ? *p.output : p.inputs[0];
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::vector<SplitPart> ReadAndSplit(const PackArgs& p, const std::string& output,
                                    const std::string& consequence, std::ostream& err, bool& ok) {
  const std::string& input = p.inputs[0];
  const bool dos = ForDos(p);
  std::vector<SplitPart> parts =
      ConvertSplit(ReadWholeFile(input, "the document", kSplitInputLimit), input, p.text,
                   SplitTitle(p), [&](size_t k) { return PartName(output, k, dos); });
  size_t errors = 0;
  // Serves only as a collecting basin: its text stays empty, and the three lists of changes are
  // what ChangeWarnings is given it for.
  ConvertedText changes;  // what the packing changed, over all the parts
  for (SplitPart& part : parts) {
    for (const std::string& note : part.converted.notes) err << kPackName << ": " << note << "\n";
    // Repeats go before the count below, so the number in the closing line matches the errors that
    // were printed.
    part.converted.diagnostics.DropRepeated();
    PrintDiagnostics(part.converted.diagnostics, err);
    errors += CountOf(part.converted.diagnostics, Severity::kError);
    changes.transliterated += part.converted.transliterated;
    changes.wrapped.insert(changes.wrapped.end(), part.converted.wrapped.begin(),
                           part.converted.wrapped.end());
    changes.not_utf8.insert(changes.not_utf8.end(), part.converted.not_utf8.begin(),
                            part.converted.not_utf8.end());
  }
  // The lists were joined part by part; sorting puts them in one order for the whole input.
  std::sort(changes.wrapped.begin(), changes.wrapped.end());
  std::sort(changes.not_utf8.begin(), changes.not_utf8.end());
  // Said once for the whole input instead of once per part. These messages are not added to
  // `errors`, so they cannot turn `ok` false.
  PrintDiagnostics(ChangeWarnings(changes, p.text, input), err);
  ok = errors == 0;
  if (!ok) {
    err << kPackName << ": " << input << ": " << errors << (errors == 1 ? " error" : " errors")
        << "; " << consequence << "\n";
  }
  return parts;
}

}  // namespace selfdoc::pack

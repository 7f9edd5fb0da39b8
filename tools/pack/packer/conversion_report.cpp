#include "packer/conversion_report.h"

#include "document/document_block.h"
#include "packer/reader_file.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {

std::string SizeSummary(const ConvertedText& converted) {
  std::string summary =
      std::to_string(converted.text.size()) + " of " + std::to_string(kDocCapacity) + " bytes, " +
      std::to_string(converted.body_lines) + " of " + std::to_string(kMaxBodyLines) + " lines";
  if (converted.transliterated > 0) {
    summary += ", " + std::to_string(converted.transliterated) +
               (converted.transliterated == 1 ? " character" : " characters") + " transliterated";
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
  const std::string& input = p.inputs[0];
  ConvertedText converted = ConvertInput(ReadWholeFile(input, "the document", kDocumentInputLimit),
                                         input, p.text, raw_rules);
  if (std::optional<std::string> note = OversizeNote(converted, input)) {
    converted.notes.insert(converted.notes.begin(), *note);
  }
  return converted;
}

std::string SplitTitle(const PackArgs& p) {
  const std::string& name = p.inputs[0] == "-" && p.output ? *p.output : p.inputs[0];
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::vector<SplitPart> ReadAndSplit(const PackArgs& p, const std::string& output,
                                    const std::string& consequence, std::ostream& err, bool& ok) {
  const std::string& input = p.inputs[0];
  const bool dos = ForDos(p);
  std::vector<SplitPart> parts =
      ConvertSplit(ReadWholeFile(input, "the document", kDocumentInputLimit), input, p.text,
                   SplitTitle(p), [&](size_t k) { return PartName(output, k, dos); });
  size_t errors = 0;
  for (const SplitPart& part : parts) {
    for (const std::string& note : part.converted.notes) err << kPackName << ": " << note << "\n";
    PrintDiagnostics(part.converted.diagnostics, err);
    errors += CountOf(part.converted.diagnostics, Severity::kError);
  }
  ok = errors == 0;
  if (!ok) {
    err << kPackName << ": " << input << ": " << errors << (errors == 1 ? " error" : " errors")
        << "; " << consequence << "\n";
  }
  return parts;
}

}  // namespace selfdoc::pack

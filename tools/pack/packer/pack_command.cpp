#include "packer/pack_commands.h"

#include "packer/conversion_report.h"
#include "packer/preview.h"
#include "packer/reader_copy.h"
#include "packer/reader_file.h"
#include "packer/split.h"
#include "packer/web_page.h"

namespace selfdoc::pack {
namespace {

// --split: one reader for each part, named OUTPUT-1, OUTPUT-2, ...; OUTPUT itself when
// the text fits one.
int PackSplit(const PackArgs& p, const std::string& self_path, std::ostream& out,
              std::ostream& err) {
  const std::string& input = p.inputs[0];
  bool ok = false;
  const std::vector<SplitPart> parts = ReadAndSplit(p, *p.output, "nothing written", err, ok);
  if (!ok) return kExitRuleBroken;
  std::vector<std::pair<std::string, ReaderCopy>> readers;
  for (const SplitPart& part : parts) {
    const std::string name = part.name.empty() ? *p.output : part.name;
    if (input != "-" && SameFile(input, name)) {
      throw UsageError("the reader " + name + " would be the INPUT file; choose another OUTPUT");
    }
    readers.emplace_back(name, ReaderWith(part.converted, p, self_path));
  }
  for (const auto& [name, reader] : readers) WriteFileAtomically(name, reader.exe, reader.mode);
  for (size_t k = 0; k < parts.size(); ++k) {
    out << readers[k].first << ": a reader carrying " << input;
    if (parts.size() > 1) out << ", part " << k + 1 << " of " << parts.size();
    out << " (" << SizeSummary(parts[k].converted) << ")\n";
  }
  for (const auto& [name, reader] : readers) {
    WarnOfDosName(reader.exe, name, err);
    WarnOfExtension(reader.exe, name, err);
  }
  return kExitDone;
}

}  // namespace

int Pack(const PackArgs& p, const std::string& self_path, std::ostream& out, std::ostream& err) {
  if (p.split) return PackSplit(p, self_path, out, err);
  const std::string& input = p.inputs[0];
  const std::string& output = *p.output;
  const bool to_stdout = output == "-";
  if (!to_stdout && input != "-" && SameFile(input, output)) {
    throw UsageError("OUTPUT " + output + " is the INPUT file; choose another name");
  }
  const ConvertedText converted = ReadAndConvert(p, RawRules::kWarn);
  if (!ReportConversion(converted, kPackName, input, "nothing written", err)) {
    return kExitRuleBroken;
  }
  const ReaderCopy packed = ReaderWith(converted, p, self_path);
  if (to_stdout) {
    WriteToStandardOutput(packed.exe, "a reader", out);
  } else {
    WriteFileAtomically(output, packed.exe, packed.mode);
  }
  (to_stdout ? err : out) << (to_stdout ? "standard output" : output) << ": a reader carrying "
                          << input << " (" << SizeSummary(converted) << ")\n";
  if (!to_stdout) {
    WarnOfDosName(packed.exe, output, err);
    WarnOfExtension(packed.exe, output, err);
  }
  return kExitDone;
}

int Preview(const PackArgs& p, const std::string& self_path, std::ostream& err) {
  const std::string& input = p.inputs[0];
  const ConvertedText converted = ReadAndConvert(p, RawRules::kWarn);
  if (!ReportConversion(converted, kPackName, input, "nothing to preview", err)) {
    return kExitRuleBroken;
  }
  const ReaderCopy packed = ReaderWith(converted, p, self_path);
  if (IsWebPage(packed.exe)) {
    throw UsageError("--preview runs the reader in this terminal; " + packed.path +
                     " is a web page reader: open a packed page in a browser");
  }
  err.flush();
  RunReaderInPlace(packed.exe, input);
}

}  // namespace selfdoc::pack

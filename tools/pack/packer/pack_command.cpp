/*
 * Packs a document into a reader, and previews one by running it. Pack and Preview share one path:
 * read and convert INPUT, report on the conversion, stop with kExitRuleBroken if it failed, then
 * let ReaderWith build the reader. Pack writes the result to a file, to several with --split, or
 * to standard output; Preview runs it in this terminal. Both rely on ParsePackArgs having left one
 * INPUT and, for Pack, an OUTPUT.
 */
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
  std::vector<std::string> names;
  for (const SplitPart& part : parts) {
    names.push_back(part.name.empty() ? *p.output : part.name);
    // Every name is compared with INPUT before anything is written, so a part cannot overwrite the
    // document it comes from. Standard input is no file and needs no test.
    if (input != "-" && SameFile(input, names.back())) {
      throw UsageError("the reader " + names.back() +
                       " would be the INPUT file; choose another OUTPUT");
    }
  }
  // All parts or none: one reader in memory at a time.
  const ReaderCopy first = ReaderWith(parts[0].converted, p, self_path);
  // The first reader stays for its mode, which all the files get, and for the warnings below; the
  // others are built only when their turn to be written comes.
  WriteFilesAtomically(
      names,
      [&](size_t k) {
        return k == 0 ? first.exe : ReaderWith(parts[k].converted, p, self_path).exe;
      },
      first.mode);
  for (size_t k = 0; k < parts.size(); ++k) {
    out << names[k] << ": a reader carrying " << input;
    // k counts from 0, so the second of three readers is "part 2 of 3". A text that fits one
    // reader gets no part number.
    if (parts.size() > 1) out << ", part " << k + 1 << " of " << parts.size();
    out << " (" << SizeSummary(parts[k].converted) << ")\n";
  }
  for (const std::string& name : names) {
    WarnOfDosName(first.exe, name, err);
    WarnOfExtension(first.exe, name, err);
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
  // With the reader on standard output, the summary below goes to err, since its text would
  // otherwise be mixed into the reader's bytes.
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
  ConvertedText converted;
  if (p.split) {  // the first part, as the first reader would show it
    bool ok = false;
    // SplitTitle stands where PackSplit passes OUTPUT, because --preview is refused together with
    // -o and *p.output would be empty.
    std::vector<SplitPart> parts = ReadAndSplit(p, SplitTitle(p), "nothing to preview", err, ok);
    if (!ok) return kExitRuleBroken;
    converted = std::move(parts[0].converted);
  } else {
    converted = ReadAndConvert(p, RawRules::kWarn);
    if (!ReportConversion(converted, kPackName, input, "nothing to preview", err)) {
      return kExitRuleBroken;
    }
  }
  const ReaderCopy packed = ReaderWith(converted, p, self_path);
  // Judged by the built reader, not by the options: --reader may name a web page reader, which the
  // --target rule in ParsePackArgs does not catch.
  if (IsWebPage(packed.exe)) {
    throw UsageError("--preview runs the reader in this terminal; " + packed.path +
                     " is a web page reader: open a packed page in a browser");
  }
  // Warnings still in the buffer have to come out before the reader takes over the terminal.
  err.flush();
  RunReaderInPlace(packed.exe, input);
}

}  // namespace selfdoc::pack

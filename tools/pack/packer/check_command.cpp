#include "packer/pack_commands.h"

#include <algorithm>

#include "packer/conversion_report.h"
#include "packer/monochrome.h"
#include "packer/reader_file.h"
#include "packer/split.h"
#include "packer/web_page.h"

namespace selfdoc::pack {
namespace {

int CheckSplit(const PackArgs& p, std::ostream& out, std::ostream& err) {
  const std::string& input = p.inputs[0];
  bool ok = false;
  const std::vector<SplitPart> parts =
      ReadAndSplit(p, SplitTitle(p), "it does not fit the readers", err, ok);
  if (!ok) return kExitRuleBroken;
  if (parts.size() == 1) {
    out << input << ": fits a reader (" << SizeSummary(parts[0].converted) << ")\n";
    return kExitDone;
  }
  out << input << ": fits " << parts.size() << " readers\n";
  for (size_t k = 0; k < parts.size(); ++k) {
    out << "  part " << k + 1 << ": " << SizeSummary(parts[k].converted) << "\n";
  }
  return kExitDone;
}

// Whether `bytes` are a program of one of the targets: ELF (no text begins with byte
// 127), or MZ with the binary bytes of a header (zeros, mostly), so that a text that
// happens to begin so ("MZ-80K: the manual") stays a text.
bool IsProgram(const std::vector<uint8_t>& bytes) {
  constexpr size_t kMzHeader = 28;
  if (bytes.size() >= 4 && bytes[0] == 0x7F && bytes[1] == 'E' && bytes[2] == 'L' &&
      bytes[3] == 'F') {
    return true;
  }
  if (bytes.size() < kMzHeader || bytes[0] != 'M' || bytes[1] != 'Z') return false;
  return std::any_of(
      bytes.begin() + 2, bytes.begin() + static_cast<std::ptrdiff_t>(kMzHeader),
      [](uint8_t b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F; });
}

// --check of a reader: the document it carries, against the format's rules. A program
// holds its block as it is; a page, in its module.
int CheckReader(const std::vector<uint8_t>& file, const std::string& reader, std::ostream& out,
                std::ostream& err) {
  const std::vector<uint8_t> holder = IsProgram(file) ? file : BlockHolder(file, reader);
  const DecodedBlock block = DecodeBlock(holder, LocateBlock(holder, reader), reader);
  const ConvertedText checked = CheckRawText(
      std::string_view(reinterpret_cast<const char*>(block.text.data()), block.text.size()), reader,
      RawRules::kRefuse);
  if (!ReportConversion(checked, kPackName, reader, "its document breaks the format", err)) {
    return kExitRuleBroken;
  }
  out << reader << ": a reader whose document fits (" << SizeSummary(checked) << ")\n";
  return kExitDone;
}

}  // namespace

int Check(const PackArgs& p, std::ostream& out, std::ostream& err) {
  if (p.split) return CheckSplit(p, out, err);
  const std::string& input = p.inputs[0];
  // Read once, for a pipe gives its bytes only once; a reader may be larger than any
  // source text, which its first bytes tell. Standard input is always a text.
  const bool may_be_reader = input != "-" && !p.text.raw;
  const std::vector<uint8_t> bytes = ReadWholeFile(
      input, "the document", [&](const std::vector<uint8_t>& head) -> const FileLimit& {
        return may_be_reader && (IsProgram(head) || (!head.empty() && head[0] == '<'))
                   ? kProgramFileLimit
                   : kDocumentInputLimit;
      });
  if (may_be_reader &&
      (IsProgram(bytes) || (!bytes.empty() && bytes[0] == '<' && IsWebPage(bytes)))) {
    return CheckReader(bytes, input, out, err);
  }
  if (bytes.size() > kDocumentInputLimit.bytes) {
    throw ToolError(kDocumentInputLimit.exit_code,
                    input + ": more than " + std::to_string(kDocumentInputLimit.bytes) +
                        " bytes, " + kDocumentInputLimit.why + "; nothing read past that");
  }
  const ConvertedText converted = ConvertRead(p, bytes, RawRules::kRefuse);
  if (!ReportConversion(converted, kPackName, input, "it does not fit a reader", err)) {
    return kExitRuleBroken;
  }
  // Chosen colours may not survive a monochrome screen; the delivered ones are known.
  if (p.text.colours || p.text.scheme) {
    for (const std::string& loss : MonochromeLosses(AttributesOf(p.text))) {
      err << kPackName << ": warning: on a monochrome screen " << loss << "\n";
    }
  }
  out << input << ": fits a reader (" << SizeSummary(converted) << ")\n";
  return kExitDone;
}

}  // namespace selfdoc::pack

#include "packer/pack_commands.h"

#include <cstring>
#include <fstream>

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

// Whether `path` looks like a reader rather than a source text: a program of one of the
// targets (ELF or MZ) or a page, which --check takes apart to check its document.
bool LooksLikeReader(const std::string& path) {
  if (path == "-") return false;
  std::ifstream file(path, std::ios::binary);
  char head[4] = {};
  file.read(head, sizeof head);
  const bool program = (file.gcount() == 4 && std::memcmp(head,
                                                          "\x7F"
                                                          "ELF",
                                                          4) == 0) ||
                       (file.gcount() >= 2 && head[0] == 'M' && head[1] == 'Z');
  return program || (file.gcount() >= 1 && head[0] == '<' &&
                     IsWebPage(ReadWholeFile(path, "the input", kProgramFileLimit)));
}

// --check of a reader: the document it carries, against the format's rules.
int CheckReader(const std::string& reader, std::ostream& out, std::ostream& err) {
  const std::vector<uint8_t> holder =
      BlockHolder(ReadWholeFile(reader, "the reader", kProgramFileLimit), reader);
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
  if (LooksLikeReader(input)) return CheckReader(input, out, err);
  const ConvertedText converted = ReadAndConvert(p, RawRules::kRefuse);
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

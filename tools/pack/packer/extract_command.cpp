/*
 * Takes the document out of a reader program and writes it as source text, or byte for byte with
 * --raw. The reader's block is located and decoded, the rules its text breaks are printed as
 * warnings, and only then is the extract written. Messages go to `err`, since the extract itself
 * may go to `out`. Options that the extract cannot carry gather in `repack` and are printed last,
 * as a hint.
 */
#include "packer/pack_commands.h"

#include "packer/commands.h"
#include "packer/reader_file.h"
#include "packer/text_options.h"
#include "packer/web_page.h"

namespace selfdoc::pack {
namespace {

// Whether packing the extract as it says gives the document's bytes again.
bool SourceGivesBack(const ExtractedDocument& doc, const std::vector<uint8_t>& text) {
  // Only a document that has a title line sets the title option, so an empty title stays distinct
  // from none.
  SourceOptions options;
  if (doc.has_title) options.title = doc.title;
  options.output = doc.output;
  // Only the bytes are compared; messages from this trial conversion are not shown.
  return ConvertSource(doc.source, "extract", options).text == text;
}

}  // namespace

int Extract(const PackArgs& p, std::ostream& out, std::ostream& err) {
  // The caller must have set `extract`, as it is dereferenced unchecked.
  const std::string& reader = *p.extract;
  // This is tested before any reading or writing, because the extract would otherwise replace the
  // program it comes from.
  if (p.output && *p.output != "-" && SameFile(*p.output, reader)) {
    throw UsageError("-o " + *p.output + " is the reader itself; choose another name");
  }
  const std::vector<uint8_t> exe =
      BlockHolder(ReadWholeFile(reader, "the reader", kProgramFileLimit), reader);
  const DecodedBlock block = DecodeBlock(exe, LocateBlock(exe, reader), reader);

  // What the document breaks, as warnings: the extract is written all the same.
  Diagnostics findings =
      CheckRawText(
          std::string_view(reinterpret_cast<const char*>(block.text.data()), block.text.size()),
          reader, RawRules::kRefuse)
          .diagnostics;
  findings.MakeWarnings();
  PrintDiagnostics(findings, err);

  std::vector<uint8_t> bytes;
  std::string repack;
  if (p.text.raw) {
    // The raw bytes still include any title line, so this branch adds no --title to the hint.
    bytes = block.text;
  } else {
    const ExtractedDocument doc = ExtractDocument(block.text);
    if (!SourceGivesBack(doc, block.text)) {
      err << kPackName << ": " << reader
          << ": warning: the document holds bytes that a source text cannot hold (such as "
             "byte 0), so the extract does not pack to the same document; --raw keeps every "
             "byte\n";
    }
    bytes.assign(doc.source.begin(), doc.source.end());
    if (doc.has_title) {
      repack += " --title " + ShellQuote(doc.title);
      if (doc.output != TitleOutput::kNone) {
        repack += std::string(" --output ") + TitleOutputName(doc.output);
      }
    }
  }
  if (!(block.attributes == DeliveredAttributes())) {
    repack += " --colours " + FormatColours(block.attributes);
  }

  if (p.output && *p.output != "-") {
    WriteFileAtomically(*p.output, bytes, NewFileMode());
  } else {
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out a failure of buffered output, which the test of `out` would
    // otherwise miss.
    out.flush();
    // The failed write is told at the end; a hint to pack what was not written is none.
    if (!out) return kExitDone;
  }
  if (!repack.empty()) {
    const bool colours = !(block.attributes == DeliveredAttributes());
    // The extracted document is out of scope by now, so whether it had a title is read back from
    // the gathered options.
    const bool title = repack.find("--title") != std::string::npos;
    err << kPackName << ": "
        << (title && colours ? "the title line and the colours are"
            : title          ? "the title line is"
                             : "the colours are")
        << " not part of the extract; to pack it as it was, add:" << repack
        << (p.text.raw ? " --raw" : "") << "\n";
  }
  return kExitDone;
}

}  // namespace selfdoc::pack

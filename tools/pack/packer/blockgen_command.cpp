/*
 * Turns a source document into C++ code that defines a reader's built-in document as byte arrays
 * plus a digest. RunBlockgen sorts the arguments into options and two file names, converts the
 * input, encodes the text and attributes as one block and hands that to GenerateBlockSource, which
 * only builds a string. The string is compared with the old output file before anything is
 * written, so equal input must give equal text. Errors travel as ToolError to one of two handlers:
 * the first also points to --help, the second does not.
 */
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/block_digest.h"
#include "document/document_block.h"
#include "packer/command_help.h"
#include "packer/commands.h"
#include "packer/conversion_report.h"
#include "packer/pack_args.h"
#include "packer/reader_file.h"
#include "packer/text_options.h"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "unknown"
#endif

namespace selfdoc::pack {

// Reads the block by fixed offsets without checking its length, so it must hold all
// kDocumentBlockSize bytes. The parts are written in the order of the members they initialise, for
// the braces carry no member names.
std::string GenerateBlockSource(const std::vector<uint8_t>& block, const std::string& source_name) {
  std::string s;
  s += "// The reader's built-in document, made by selfdoc-blockgen from " + source_name + ".\n";
  s += "// Generated at build time: edit the source text, not this file.\n";
  s += "#include \"programs/builtin_document.h\"\n\n";
  s += "const selfdoc::DocumentBlock selfdoc::kBuiltInDocument = {\n";
  auto bytes = [&](size_t from, size_t count, const char* indent) {
    for (size_t i = 0; i < count; ++i) {
      if (i % 16 == 0) s += indent;
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", block[from + i]);
      s += hex;
      // Sixteen values fill a row and the last value always ends its row: the 6 marker bytes make
      // one short row, 30000 text bytes make 1875 full ones.
      s += (i % 16 == 15 || i + 1 == count) ? "\n" : " ";
    }
  };
  s += "    // DocLength\n    {\n";
  bytes(kDocLengthOffset, 2, "        ");
  s += "    },\n    // BlockMarker\n    {\n";
  bytes(kBlockMarkerOffset, 6, "        ");
  s += "    },\n    // DocText\n    {\n";
  bytes(kDocTextOffset, kDocCapacity, "        ");
  s += "    },\n    // DefaultStatusAttr, DefaultNormalAttr, DefaultHighlightAttr\n";
  // No braces around these three, unlike the arrays above: each value initialises a member of its
  // own.
  bytes(kDefaultAttrsOffset, 3, "    ");
  s += "};\n\n";
  // The digest is taken from the same bytes that were just printed, so both change together. The u
  // suffix lets a value above the signed 64-bit range stand as a decimal literal.
  s += "const uint64_t selfdoc::kBuiltInDocumentDigest = " +
       std::to_string(BlockDigest(block.data(), kDocumentBlockSize)) + "u;\n";
  return s;
}

int RunBlockgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TextOptions text;
  std::vector<std::string> files;
  try {
    bool options_done = false;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // A lone "-" and an empty argument count as file names, and after "--" so does everything
      // else, even a second "--".
      if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
        files.push_back(arg);
      } else if (arg == "--") {
        options_done = true;
      } else if (arg == "--help" || arg == "-h") {
        PrintBlockgenHelp(out);
        return kExitDone;
      } else if (arg == "--version") {
        out << kBlockgenName << " " << SELFDOC_VERSION << "\n";
        return kExitDone;
      } else if (!TakeTextOption(args, i, text)) {
        std::vector<std::string> known = {"--help", "--version"};
        known.insert(known.end(), TextOptionNames().begin(), TextOptionNames().end());
        throw UnknownOption(arg, known);
      }
    }
    // The number of files is checked two lines further on, so there may be none yet; an empty name
    // stands in for it.
    ChooseInputKind(text, files.empty() ? "" : files[0]);
    ValidateTextOptions(text);
    if (files.size() != 2) throw UsageError("expected INPUT and OUT.cpp");
  } catch (const ToolError& e) {
    err << kBlockgenName << ": " << e.what() << "\nTry 'selfdoc-blockgen --help' for more.\n";
    return e.exit_code();
  }

  const std::string& input = files[0];
  const std::string& output = files[1];
  try {
    ConvertedText converted = ConvertInput(
        ReadWholeFile(input, "the document", kDocumentInputLimit), input, text, RawRules::kWarn);
    converted.diagnostics.Append(ChangeWarnings(converted, text, input));
    if (!ReportConversion(converted, kBlockgenName, input,
                          "the built-in document was not generated", err)) {
      return kExitRuleBroken;
    }
    // Just the last part of the path goes into the heading: "docs/manual.txt" gives "manual.txt".
    // The same text built from another directory thus yields the same output.
    const size_t slash = input.rfind('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::string source =
        GenerateBlockSource(EncodeBlock(converted.text, AttributesOf(text)), name);
    const std::vector<uint8_t> bytes(source.begin(), source.end());
    bool unchanged = false;
    try {
      // A file left alone keeps its modification time, so a build does not recompile it. A failed
      // read counts as a difference and leads to a write.
      unchanged = ReadWholeFile(output, "the old output", kProgramFileLimit) == bytes;
    } catch (const ToolError&) {
      unchanged = false;  // not there yet
    }
    if (!unchanged) {
      // A build tool makes the directory of what it generates.
      std::error_code ignored;
      // For a bare "out.cpp" the parent path is empty and there is nothing to make, so the result
      // is ignored; if a needed directory is still absent, the write below has nowhere to go.
      std::filesystem::create_directories(std::filesystem::path(output).parent_path(), ignored);
      WriteFileAtomically(output, bytes, NewFileMode());
    }
  } catch (const ToolError& e) {
    err << kBlockgenName << ": " << e.what() << "\n";
    return e.exit_code();
  }
  return kExitDone;
}

}  // namespace selfdoc::pack

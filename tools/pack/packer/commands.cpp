#include "packer/commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "document/block_digest.h"
#include "document/document_block.h"
#include "packer/diagnostics.h"
#include "packer/dos_name.h"
#include "packer/monochrome.h"
#include "packer/page_text.h"
#include "packer/preview.h"
#include "packer/reader_file.h"
#include "packer/source_text.h"
#include "packer/split.h"
#include "packer/suggestions.h"
#include "packer/text_options.h"
#include "packer/text_rules.h"
#include "packer/web_page.h"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "unknown"
#endif

namespace selfdoc::pack {
namespace {

constexpr const char* kPackName = "selfdoc-pack";
constexpr const char* kBlockgenName = "selfdoc-blockgen";

// The readers that --target chooses, by their place beside selfdoc-pack; the first is the
// default.
struct Target {
  const char* name;
  const char* reader;
};
constexpr Target kTargets[] = {{"linux", "selfdoc"},
                               {"dos", "dos/SELFDOC.EXE"},
                               {"web", "web/selfdoc.html"},
                               {"windows", "windows/selfdoc.exe"}};

std::string TargetNames() {
  std::string names;
  for (const Target& t : kTargets) names += std::string(names.empty() ? "" : ", ") + t.name;
  return names;
}

const Target* FindTarget(const std::string& name) {
  for (const Target& t : kTargets) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

void PrintPackHelp(std::ostream& out) {
  out << "Usage: selfdoc-pack [OPTIONS] INPUT -o OUTPUT\n"
         "       selfdoc-pack --check [OPTIONS] INPUT\n"
         "       selfdoc-pack --preview [OPTIONS] INPUT\n"
         "       selfdoc-pack --extract READER [--raw] [-o FILE]\n"
         "\n"
         "Makes a reader that carries the document INPUT: a copy of the selfdoc reader\n"
         "whose built-in document is replaced. INPUT is a UTF-8 source text, one line per\n"
         "document line (see the markup below), with --plain a text without markup, or\n"
         "with --raw the document's bytes. INPUT - is standard input.\n"
         "\n"
         "  -o FILE              the reader to write (packing; - writes it to standard\n"
         "                       output, which must not be a terminal, and the summary\n"
         "                       to standard error), or the file to write the document\n"
         "                       to (--extract; standard output without -o)\n"
         "  --reader PATH        the reader to copy (default: chosen by --target; not\n"
         "                       with --target)\n"
         "  --target linux|dos|web|windows\n"
         "                       copy the reader for Linux (selfdoc, the default), for\n"
         "                       DOS (dos/SELFDOC.EXE), the web page reader, one HTML\n"
         "                       file for any browser (web/selfdoc.html), or the reader\n"
         "                       for the Windows console (windows/selfdoc.exe), found\n"
         "                       beside selfdoc-pack\n"
         "  --lang CODE          the language of a web page reader's text, as a language\n"
         "                       tag such as de or pt-BR (default: en)\n"
      << TextOptionsHelp()
      << "  --split              a text larger than one reader holds (30000 bytes, 6999\n"
         "                       lines) becomes several readers, OUTPUT-1, OUTPUT-2, ...,\n"
         "                       cut at headings or empty lines; each says which is next\n"
         "  --check              check INPUT against the format's rules, write nothing;\n"
         "                       of a reader, the document it carries\n"
         "  --preview            pack INPUT and open the reader on it at once in this\n"
         "                       terminal, leaving no file; the exit status is the\n"
         "                       reader's\n"
         "  --extract READER     write the document that READER carries, as source text\n"
         "                       with menu targets by number, or with --raw as its bytes\n"
         "  --help               show this help\n"
         "  --version            show the version\n"
         "\n"
         "Markup of the source text:\n"
         "  *emphasised*  _underlined_  ~italic~  at the edges of words\n"
         "  {em} {/em} {ul} {/ul} {it} {/it}     the attribute codes one by one\n"
         "  {#name}                              gives this line the label name\n"
         "  3{>name}  3{>120}                    menu entry: key 3 leads to the line\n"
         "                                       labelled name, or to line 120\n"
         "  \\*  \\_  \\~  \\{  \\}  \\\\               the character itself\n"
         "\n"
         "Limits: 30000 bytes, 6999 lines, 80 columns a line (a tab takes 8), a title of\n"
         "79 columns.\n"
         "Without --title, a first line that begins with #, f or p stays a body line.\n"
         "Exit status: 0 done, 1 the document breaks a rule of the format (or INPUT is\n"
         "far larger than any document), 2 bad usage, a file that cannot be read or\n"
         "written (standard output too), or an unusable reader; with --preview, the\n"
         "reader's exit status.\n";
}

void PrintBlockgenHelp(std::ostream& out) {
  out << "Usage: selfdoc-blockgen [OPTIONS] INPUT OUT.cpp\n"
         "\n"
         "Converts the document INPUT as selfdoc-pack does and writes OUT.cpp, the C++\n"
         "source that defines the reader's built-in document. OUT.cpp is rewritten only\n"
         "when its contents change.\n"
         "\n"
      << TextOptionsHelp()
      << "  --help               show this help\n"
         "  --version            show the version\n"
         "\n"
         "Exit status: 0 done, 1 the document breaks a rule of the format, 2 bad usage or\n"
         "a file that cannot be read or written.\n";
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

// An option nobody knows, with the one probably meant.
ToolError UnknownOption(const std::string& arg, const std::vector<std::string>& known) {
  const std::string name = arg.substr(0, arg.find('='));
  std::string message = "unknown option " + arg;
  if (const std::optional<std::string> near = NearestName(name, known)) {
    message += "; did you mean " + *near + "?";
  }
  return UsageError(message);
}

// The options of selfdoc-pack besides the text options.
std::vector<std::string> PackOptionNames() {
  std::vector<std::string> names = {"-o",      "--reader",  "--target",  "--lang", "--check",
                                    "--split", "--preview", "--extract", "--help", "--version"};
  const std::vector<std::string>& text = TextOptionNames();
  names.insert(names.end(), text.begin(), text.end());
  return names;
}

// Prints the messages and, when there are errors, the closing line.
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

struct PackArgs {
  enum class Mode { kPack, kCheck, kPreview, kExtract, kHelp, kVersion } mode = Mode::kPack;
  TextOptions text;
  std::vector<std::string> inputs;
  std::optional<std::string> output;
  std::optional<std::string> reader;
  const Target* target = nullptr;
  std::optional<std::string> extract;
  std::optional<std::string> lang;  // the web page's language (--lang)
  bool split = false;               // a text too large for one reader goes into several
};

PackArgs ParsePackArgs(const std::vector<std::string>& args) {
  PackArgs p;
  bool check = false;
  bool preview = false;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      p.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      p.mode = PackArgs::Mode::kHelp;
      return p;
    } else if (arg == "--version") {
      p.mode = PackArgs::Mode::kVersion;
      return p;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--preview") {
      preview = true;
    } else if (arg == "--split") {
      p.split = true;
    } else if (arg == "-o") {
      if (i + 1 >= args.size()) throw UsageError("-o needs a file name");
      p.output = args[++i];
    } else if (arg.size() > 2 && arg.compare(0, 2, "-o") == 0) {
      p.output = arg.substr(2);
    } else if (auto v = OptionValue(args, i, "--reader")) {
      p.reader = *v;
    } else if (auto v = OptionValue(args, i, "--target")) {
      p.target = FindTarget(*v);
      if (p.target == nullptr) {
        throw UsageError("unknown --target " + *v + "; choose one of " + TargetNames());
      }
    } else if (auto v = OptionValue(args, i, "--extract")) {
      p.extract = *v;
    } else if (auto v = OptionValue(args, i, "--lang")) {
      if (!IsLanguageTag(*v)) {
        throw UsageError("--lang " + *v + " is no language tag; give one such as en, de or pt-BR");
      }
      p.lang = *v;
    } else if (!TakeTextOption(args, i, p.text)) {
      throw UnknownOption(arg, PackOptionNames());
    }
  }

  if (check && p.extract) throw UsageError("--check and --extract cannot be given together");
  if (preview && (check || p.extract)) {
    throw UsageError(std::string("--preview and ") + (check ? "--check" : "--extract") +
                     " cannot be given together");
  }
  if (p.extract) {
    p.mode = PackArgs::Mode::kExtract;
    if (!p.inputs.empty()) {
      throw UsageError("--extract READER takes no INPUT (got " + p.inputs[0] + ")");
    }
    if (p.reader || p.target) {
      throw UsageError("--extract names the reader itself; --reader and --target are not needed");
    }
    if (p.split) throw UsageError("--extract reads one reader; --split cannot be given");
    if (p.lang) throw UsageError("--extract writes the document; --lang cannot be given");
    if (p.text.title || p.text.output || p.text.colours || p.text.scheme || p.text.plain ||
        p.text.markdown || p.text.markup || p.text.wrap || p.text.translit) {
      throw UsageError(
          "--extract takes only --raw and -o; the document's title and colours "
          "come from the reader");
    }
    return p;
  }

  ChooseInputKind(p.text, p.inputs.empty() ? "" : p.inputs[0]);
  ValidateTextOptions(p.text);
  if (p.inputs.empty()) throw UsageError("no INPUT given: the document to pack");
  if (p.inputs.size() > 1) {
    throw UsageError("one INPUT at a time (got " + p.inputs[0] + " and " + p.inputs[1] + ")");
  }
  if (p.split && p.text.raw) {
    throw UsageError("--split cuts a text between its lines; --raw bytes are taken as one block");
  }
  if (p.split && p.output && *p.output == "-") {
    throw UsageError("--split writes several readers: name them with -o OUTPUT, not -");
  }
  if (check) {
    p.mode = PackArgs::Mode::kCheck;
    if (p.output) throw UsageError("--check writes nothing; -o cannot be given");
    if (p.reader) throw UsageError("--check reads no reader; --reader cannot be given");
    return p;
  }
  if (p.reader && p.target) {
    throw UsageError("--reader and --target both choose the reader; give one of them");
  }
  if (preview) {
    p.mode = PackArgs::Mode::kPreview;
    if (p.output) throw UsageError("--preview leaves no file; -o cannot be given");
    if (p.target != nullptr && p.target != &kTargets[0]) {
      throw UsageError("--preview runs the reader in this terminal; a reader for --target " +
                       std::string(p.target->name) + " does not run here");
    }
    return p;
  }
  if (!p.output) throw UsageError("no OUTPUT given: name the reader to write with -o OUTPUT");
  return p;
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

// The text before " (1 of 3)" in the titles of the parts when the options give none.
std::string SplitTitle(const PackArgs& p) {
  const std::string& name = p.inputs[0] == "-" && p.output ? *p.output : p.inputs[0];
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Part names are made 8.3 for DOS only: other systems take the output's name as given.
bool ForDos(const PackArgs& p) {
  return p.target == &kTargets[1];
}

// The parts of INPUT, each as a reader would carry it; their messages said.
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

// A reader's executable and its file mode.
struct ReaderCopy {
  std::string path;
  std::vector<uint8_t> exe;
  mode_t mode;
};

ReaderCopy ReadReader(const PackArgs& p, const std::string& self_path) {
  const Target& target = p.target != nullptr ? *p.target : kTargets[0];
  const std::string reader = p.reader.value_or(DirectoryOf(self_path) + "/" + target.reader);
  if (reader == "-") throw UsageError("the reader must be a file, not standard input");
  struct stat st {};
  if (!p.reader && stat(reader.c_str(), &st) != 0) {
    const std::string error = std::strerror(errno);
    throw ToolError(kExitUsage, "cannot read the reader " + reader +
                                    ", the default one beside selfdoc-pack: " + error +
                                    "; name the reader to copy with --reader PATH, or choose "
                                    "one with --target (" +
                                    TargetNames() + ")");
  }
  ReaderCopy copy{reader, ReadWholeFile(reader, "the reader", kProgramFileLimit), 0};
  if (stat(reader.c_str(), &st) != 0) {
    throw ToolError(kExitUsage, "cannot read the reader " + reader);
  }
  copy.mode = st.st_mode & 0777;
  return copy;
}

// The reader carrying the converted document in place of its own.
ReaderCopy ReaderWith(const ConvertedText& converted, const PackArgs& p,
                      const std::string& self_path) {
  ReaderCopy copy = ReadReader(p, self_path);
  const std::string& reader = copy.path;
  // A web page keeps the block in its module.
  std::vector<uint8_t> holder = BlockHolder(copy.exe, reader);
  const size_t offset = LocateBlock(holder, reader);
  DecodeBlock(holder, offset, reader);  // refuses a block that is not one
  const std::vector<uint8_t> block = EncodeBlock(converted.text, AttributesOf(p.text));
  std::copy(block.begin(), block.end(), holder.begin() + static_cast<std::ptrdiff_t>(offset));
  if (FindMarkers(holder).size() != 1) {
    throw ToolError(kExitUsage, reader +
                                    ": the new block would make a second block marker with "
                                    "the bytes around it; nothing written");
  }
  // A page also shows the document's title and text before its script runs, and says
  // their language: --lang, else what the source says, else English.
  const std::string lang = p.lang.value_or(converted.lang.value_or(kDefaultPageLanguage));
  if (p.lang && !IsWebPage(copy.exe)) {
    throw UsageError("--lang sets the language of a web page reader; " + reader + " is not one");
  }
  copy.exe = IsWebPage(copy.exe)
                 ? PageWithDocumentText(PageWithModule(copy.exe, holder), converted.text, lang)
                 : std::move(holder);
  return copy;
}

// A DOS reader is started by its name, which DOS keeps short; a Windows reader, an MZ
// file too, is told by the PE signature that the word at 3Ch of its header leads to.
void WarnOfDosName(const std::vector<uint8_t>& exe, const std::string& output, std::ostream& err) {
  constexpr size_t kNewHeaderOffset = 0x3C;
  const bool mz = exe.size() >= 2 && exe[0] == 'M' && exe[1] == 'Z';
  size_t pe = 0;
  for (size_t k = 0; k < 4 && kNewHeaderOffset + k < exe.size(); ++k) {
    pe |= static_cast<size_t>(exe[kNewHeaderOffset + k]) << (8 * k);
  }
  const bool windows = pe > 0 && exe.size() >= 4 && pe <= exe.size() - 4 && exe[pe] == 'P' &&
                       exe[pe + 1] == 'E' && exe[pe + 2] == 0 && exe[pe + 3] == 0;
  const std::optional<std::string> name = mz && !windows ? DosProgramNameFor(output) : std::nullopt;
  if (!name) return;
  const size_t slash = output.rfind('/');
  err << kPackName
      << ": warning: " << (slash == std::string::npos ? output : output.substr(slash + 1))
      << " is no DOS program name (at most 8 letters or digits, then .EXE), so DOS cannot "
         "start it so named; give it a name such as "
      << *name << " on the DOS disk\n";
}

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
    if (input != "-" && SameFile(input, names.back())) {
      throw UsageError("the reader " + names.back() +
                       " would be the INPUT file; choose another OUTPUT");
    }
  }
  // All parts or none: one reader in memory at a time.
  const ReaderCopy first = ReaderWith(parts[0].converted, p, self_path);
  WriteFilesAtomically(
      names,
      [&](size_t k) {
        return k == 0 ? first.exe : ReaderWith(parts[k].converted, p, self_path).exe;
      },
      first.mode);
  for (size_t k = 0; k < parts.size(); ++k) {
    out << names[k] << ": a reader carrying " << input;
    if (parts.size() > 1) out << ", part " << k + 1 << " of " << parts.size();
    out << " (" << SizeSummary(parts[k].converted) << ")\n";
  }
  for (const std::string& name : names) WarnOfDosName(first.exe, name, err);
  return kExitDone;
}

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
  if (!to_stdout) WarnOfDosName(packed.exe, output, err);
  return kExitDone;
}

int Preview(const PackArgs& p, const std::string& self_path, std::ostream& err) {
  const std::string& input = p.inputs[0];
  ConvertedText converted;
  if (p.split) {  // the first part, as the first reader would show it
    bool ok = false;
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
  if (IsWebPage(packed.exe)) {
    throw UsageError("--preview runs the reader in this terminal; " + packed.path +
                     " is a web page reader: open a packed page in a browser");
  }
  err.flush();
  RunReaderInPlace(packed.exe, input);
}

// Whether packing the extract as it says gives the document's bytes again.
bool SourceGivesBack(const ExtractedDocument& doc, const std::vector<uint8_t>& text) {
  SourceOptions options;
  if (doc.has_title) options.title = doc.title;
  options.output = doc.output;
  return ConvertSource(doc.source, "extract", options).text == text;
}

int Extract(const PackArgs& p, std::ostream& out, std::ostream& err) {
  const std::string& reader = *p.extract;
  if (p.output && *p.output != "-" && SameFile(*p.output, reader)) {
    throw UsageError("-o " + *p.output + " is the reader itself; choose another name");
  }
  const std::vector<uint8_t> exe =
      BlockHolder(ReadWholeFile(reader, "the reader", kProgramFileLimit), reader);
  const DecodedBlock block = DecodeBlock(exe, LocateBlock(exe, reader), reader);

  // What the document breaks, as warnings: the extract is written all the same.
  std::vector<Diagnostic> findings =
      CheckRawText(
          std::string_view(reinterpret_cast<const char*>(block.text.data()), block.text.size()),
          reader, RawRules::kRefuse)
          .diagnostics;
  for (Diagnostic& d : findings) d.severity = Severity::kWarning;
  PrintDiagnostics(findings, err);

  std::vector<uint8_t> bytes;
  std::string repack;
  if (p.text.raw) {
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
    out.flush();
  }
  if (!repack.empty()) {
    const bool colours = !(block.attributes == DeliveredAttributes());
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

}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int RunPack(const std::vector<std::string>& args, const std::string& self_path, std::ostream& out,
            std::ostream& err) {
  PackArgs p;
  try {
    p = ParsePackArgs(args);
  } catch (const ToolError& e) {
    err << kPackName << ": " << e.what() << "\nTry 'selfdoc-pack --help' for more.\n";
    return e.exit_code();
  }
  try {
    switch (p.mode) {
      case PackArgs::Mode::kHelp:
        PrintPackHelp(out);
        return kExitDone;
      case PackArgs::Mode::kVersion:
        out << kPackName << " " << SELFDOC_VERSION << "\n";
        return kExitDone;
      case PackArgs::Mode::kCheck:
        return Check(p, out, err);
      case PackArgs::Mode::kPreview:
        return Preview(p, self_path, err);
      case PackArgs::Mode::kExtract:
        return Extract(p, out, err);
      case PackArgs::Mode::kPack:
        return Pack(p, self_path, out, err);
    }
  } catch (const ToolError& e) {
    err << kPackName << ": " << e.what() << "\n";
    return e.exit_code();
  }
  return kExitDone;
}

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
  bytes(kDefaultAttrsOffset, 3, "    ");
  s += "};\n\n";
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
    const ConvertedText converted = ConvertInput(
        ReadWholeFile(input, "the document", kDocumentInputLimit), input, text, RawRules::kWarn);
    if (!ReportConversion(converted, kBlockgenName, input,
                          "the built-in document was not generated", err)) {
      return kExitRuleBroken;
    }
    const size_t slash = input.rfind('/');
    const std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::string source =
        GenerateBlockSource(EncodeBlock(converted.text, AttributesOf(text)), name);
    const std::vector<uint8_t> bytes(source.begin(), source.end());
    bool unchanged = false;
    try {
      unchanged = ReadWholeFile(output, "the old output", kProgramFileLimit) == bytes;
    } catch (const ToolError&) {
      unchanged = false;  // not there yet
    }
    if (!unchanged) {
      // A build tool makes the directory of what it generates.
      std::error_code ignored;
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

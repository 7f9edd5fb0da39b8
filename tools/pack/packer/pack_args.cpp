/*
 * Turns the command line of selfdoc-pack into a PackArgs in two steps. ReadArgs goes through the
 * arguments from left to right and records what was given, refusing only what is wrong in itself,
 * such as an unknown option. ParsePackArgs then settles the mode and hands over to SettleExtract
 * or SettleConversion, which refuse options that do not go together. Bad usage is thrown as a
 * ToolError, so a PackArgs that is returned has passed the rules of its mode.
 */
#include "packer/pack_args.h"

#include "packer/page_text.h"
#include "packer/suggestions.h"

namespace selfdoc::pack {
namespace {

// The result points into kTargets itself, not to a copy, because the --preview rule and ForDos
// compare addresses with its entries. Null means that no target has this name.
const Target* FindTarget(const std::string& name) {
  for (const Target& t : kTargets) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

// The options of selfdoc-pack besides the text options.
std::vector<std::string> PackOptionNames() {
  // These names serve only the suggestion for a mistyped option. An option added to ReadArgs
  // belongs here too, or it will never be suggested.
  std::vector<std::string> names = {"-o",      "--reader",  "--target",  "--lang", "--check",
                                    "--split", "--preview", "--extract", "--help", "--version"};
  const std::vector<std::string>& text = TextOptionNames();
  names.insert(names.end(), text.begin(), text.end());
  return names;
}

}  // namespace

std::string TargetNames() {
  std::string names;
  for (const Target& t : kTargets) names += std::string(names.empty() ? "" : ", ") + t.name;
  return names;
}

// An option nobody knows, with the one probably meant.
ToolError UnknownOption(const std::string& arg, const std::vector<std::string>& known) {
  // Only the part before = is compared with the known names, so "--targte=dos" is looked up as
  // "--targte", while the message shows the argument whole.
  const std::string name = arg.substr(0, arg.find('='));
  std::string message = "unknown option " + arg;
  if (const std::optional<std::string> near = NearestName(name, known)) {
    message += "; did you mean " + *near + "?";
  }
  return UsageError(message);
}

namespace {

// The options as given, before the rules of which go together are applied.
struct GivenArgs {
  PackArgs p;
  // Kept apart from p.mode so that --check and --preview given together can be refused; written
  // straight into the mode, the later one would silently win.
  bool check = false;
  bool preview = false;
  bool extract_later = false;  // --extract given with its READER after other options
};

GivenArgs ReadArgs(const std::vector<std::string>& args) {
  GivenArgs given;
  PackArgs& p = given.p;
  bool options_done = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as inputs, and after "--" so does everything else,
    // even a name that starts with a dash.
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      p.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns at once: arguments after --help are not read, so a mistake there goes unreported,
      // while one before it has already thrown.
      p.mode = PackArgs::Mode::kHelp;
      return given;
    } else if (arg == "--version") {
      p.mode = PackArgs::Mode::kVersion;
      return given;
    } else if (arg == "--check") {
      given.check = true;
    } else if (arg == "--preview") {
      given.preview = true;
    } else if (arg == "--split") {
      p.split = true;
    } else if (arg == "-o") {
      if (i + 1 >= args.size()) throw UsageError("-o needs a file name");
      // Takes the next argument whatever it looks like: "-o --split" names a file "--split" and
      // does not turn splitting on.
      p.output = args[++i];
      if (p.output->empty()) throw UsageError("-o needs a file name, not an empty one");
    } else if (arg.size() > 2 && arg.compare(0, 2, "-o") == 0) {
      // The name may be joined on, as in "-oout.bin", which gives "out.bin". The size test above
      // leaves a bare -o to the branch before.
      p.output = arg.substr(2);
    } else if (auto v = OptionValue(args, i, "--reader")) {
      p.reader = *v;
    } else if (auto v = OptionValue(args, i, "--target")) {
      p.target = FindTarget(*v);
      if (p.target == nullptr) {
        throw UsageError("unknown --target " + *v + "; choose one of " + TargetNames());
      }
    } else if (arg == "--extract" && i + 1 < args.size() && args[i + 1].size() > 1 &&
               args[i + 1][0] == '-') {
      // "--extract --raw READER": the reader comes after the options.
      given.extract_later = true;
    } else if (auto v = OptionValue(args, i, "--extract")) {
      if (v->empty()) throw UsageError("--extract needs the reader to read, not an empty name");
      p.extract = *v;
    } else if (auto v = OptionValue(args, i, "--lang")) {
      // Checks the form only: "xx" passes, whether or not such a language exists.
      if (!IsLanguageTag(*v)) {
        throw UsageError("--lang " + *v + " is no language tag; give one such as en, de or pt-BR");
      }
      p.lang = *v;
    } else if (!TakeTextOption(args, i, p.text)) {
      // Reached when neither the branches above nor TakeTextOption, tried last, took the argument.
      throw UnknownOption(arg, PackOptionNames());
    }
  }
  return given;
}

// --extract READER: the reader is all it reads, and its document says the rest.
void SettleExtract(PackArgs& p) {
  p.mode = PackArgs::Mode::kExtract;
  // A reader given after other options has been moved out of the inputs by now, so whatever is
  // left is one name too many.
  if (!p.inputs.empty()) {
    throw UsageError("--extract READER takes no INPUT (got " + p.inputs[0] + ")");
  }
  if (p.reader || p.target) {
    throw UsageError("--extract names the reader itself; --reader and --target are not needed");
  }
  if (p.split) throw UsageError("--extract reads one reader; --split cannot be given");
  if (p.lang) throw UsageError("--extract writes the document; --lang cannot be given");
  // Each text option but --raw has to be listed here, or --extract would accept it and ignore it.
  if (p.text.title || p.text.output || p.text.colours || p.text.scheme || p.text.plain ||
      p.text.markdown || p.text.markup || p.text.wrap || p.text.translit) {
    throw UsageError(
        "--extract takes only --raw and -o; the document's title and colours "
        "come from the reader");
  }
}

// Packing, --check and --preview: one INPUT, and the options of the mode.
void SettleConversion(const GivenArgs& given, PackArgs& p) {
  // Runs before the test for a missing INPUT, so it must cope with an empty list: inputs[0] would
  // then be out of range, and an empty name is passed instead.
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
  // --check returns before the rules on OUTPUT and on choosing a reader. It refuses --reader but
  // lets --target through.
  if (given.check) {
    p.mode = PackArgs::Mode::kCheck;
    if (p.output) throw UsageError("--check writes nothing; -o cannot be given");
    if (p.reader) throw UsageError("--check reads no reader; --reader cannot be given");
    return;
  }
  if (p.reader && p.target) {
    throw UsageError("--reader and --target both choose the reader; give one of them");
  }
  if (given.preview) {
    p.mode = PackArgs::Mode::kPreview;
    if (p.output) throw UsageError("--preview leaves no file; -o cannot be given");
    // No --target, or the first entry of kTargets, is accepted. A reader named with --reader is
    // not judged here; Preview looks at its bytes.
    if (p.target != nullptr && p.target != &kTargets[0]) {
      throw UsageError("--preview runs the reader in this terminal; a reader for --target " +
                       std::string(p.target->name) + " does not run here");
    }
    return;
  }
  // Only packing gets this far, with the mode still at its default kPack. Pack reads *p.output
  // without a test and relies on this line.
  if (!p.output) throw UsageError("no OUTPUT given: name the reader to write with -o OUTPUT");
}

}  // namespace

PackArgs ParsePackArgs(const std::vector<std::string>& args) {
  GivenArgs given = ReadArgs(args);
  PackArgs& p = given.p;
  // Help and version skip the rules below, so "--help" alone does not fail for want of an INPUT.
  if (p.mode == PackArgs::Mode::kHelp || p.mode == PackArgs::Mode::kVersion) return p;
  // For "--extract --raw READER" the first input becomes the reader and leaves the list. If
  // another --extract did give a name, that one stands and the inputs stay, for SettleExtract to
  // refuse.
  if (given.extract_later && !p.extract) {
    if (p.inputs.empty()) throw UsageError("--extract needs the reader to read");
    p.extract = p.inputs.front();
    p.inputs.erase(p.inputs.begin());
  }
  if (given.check && p.extract) {
    throw UsageError("--check and --extract cannot be given together");
  }
  if (given.preview && (given.check || p.extract)) {
    // --check with --extract was refused just above, so exactly one of the two is set here and the
    // message names the right one.
    throw UsageError(std::string("--preview and ") + (given.check ? "--check" : "--extract") +
                     " cannot be given together");
  }
  if (p.extract) {
    SettleExtract(p);
  } else {
    SettleConversion(given, p);
  }
  return p;
}

// Part names are made 8.3 for DOS only: other systems take the output's name as given.
bool ForDos(const PackArgs& p) {
  return p.target == &kTargets[1];
}

}  // namespace selfdoc::pack

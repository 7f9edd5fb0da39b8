#include "packer/text_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "document/colour_schemes.h"
#include "packer/markdown.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

std::optional<uint8_t> ParseHexByte(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty() || s.size() > 2) return std::nullopt;
  unsigned value = 0;
  for (char c : s) {
    value *= 16;
    if (c >= '0' && c <= '9') {
      value += static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value += static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value += static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return static_cast<uint8_t>(value);
}

Attributes ParseColours(const std::string& value) {
  std::vector<std::optional<uint8_t>> bytes;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    bytes.push_back(ParseHexByte(std::string_view(value).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (bytes.size() != 3 || !bytes[0] || !bytes[1] || !bytes[2]) {
    throw UsageError(
        "--colours takes three hexadecimal attribute bytes STATUS,NORMAL,HIGHLIGHT, for "
        "example 70,1E,1F (not '" +
        value + "')");
  }
  return {*bytes[0], *bytes[1], *bytes[2]};
}

int ParseScheme(const std::string& value) {
  int scheme = -1;
  if (!value.empty() && value.size() <= 2 &&
      value.find_first_not_of("0123456789") == std::string::npos) {
    scheme = std::stoi(value);
  }
  if (scheme < 0 || scheme >= kColourSchemeCount) {
    throw UsageError("--scheme takes a colour scheme number from 0 to " +
                     std::to_string(kColourSchemeCount - 1) + " (not '" + value + "')");
  }
  return scheme;
}

}  // namespace

std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
    return args[++i];
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

bool TakeTextOption(const std::vector<std::string>& args, size_t& i, TextOptions& options) {
  for (auto [name, flag] :
       {std::pair{"--raw", &options.raw}, std::pair{"--plain", &options.plain},
        std::pair{"--markdown", &options.markdown}, std::pair{"--markup", &options.markup},
        std::pair{"--wrap", &options.wrap}, std::pair{"--translit", &options.translit}}) {
    if (args[i] == name) {
      *flag = true;
      return true;
    }
  }
  if (auto v = OptionValue(args, i, "--title")) {
    options.title = *v;
    return true;
  }
  if (auto v = OptionValue(args, i, "--output")) {
    if (*v == "none") {
      options.output = TitleOutput::kNone;
    } else if (*v == "print") {
      options.output = TitleOutput::kPrint;
    } else if (*v == "file") {
      options.output = TitleOutput::kFile;
    } else {
      throw UsageError(
          "--output takes none, print or file (what the reader may do with the "
          "document); the file to write is named with -o");
    }
    return true;
  }
  for (const char* name : {"--colours", "--colors"}) {
    if (auto v = OptionValue(args, i, name)) {
      options.colours = ParseColours(*v);
      return true;
    }
  }
  if (auto v = OptionValue(args, i, "--scheme")) {
    options.scheme = ParseScheme(*v);
    return true;
  }
  return false;
}

void ChooseInputKind(TextOptions& options, const std::string& input) {
  // --raw with another kind is refused with the rest of --raw's rules.
  const std::pair<bool, const char*> kinds[] = {
      {options.plain, "--plain"}, {options.markdown, "--markdown"}, {options.markup, "--markup"}};
  const char* chosen = nullptr;
  for (const auto& [given, name] : kinds) {
    if (!given) continue;
    if (chosen != nullptr) {
      throw UsageError(std::string(chosen) + " and " + name +
                       " say how to read INPUT in two ways; give one of them");
    }
    chosen = name;
  }
  if (chosen == nullptr && !options.raw && HasMarkdownName(input)) options.markdown = true;
}

void ValidateTextOptions(const TextOptions& options) {
  if (options.colours && options.scheme) {
    throw UsageError("--colours and --scheme both set the default colours; give one of them");
  }
  if (options.raw && (options.title || options.output)) {
    throw UsageError(
        "with --raw the title line is part of the input's bytes; --title and "
        "--output cannot be given");
  }
  if (options.raw && (options.plain || options.translit || options.markdown || options.markup)) {
    throw UsageError(std::string("--raw takes the bytes as they stand; ") +
                     (options.plain      ? "--plain"
                      : options.translit ? "--translit"
                      : options.markdown ? "--markdown"
                                         : "--markup") +
                     " cannot be given with it");
  }
  if (options.wrap && !options.plain && !options.markdown) {
    throw UsageError(
        "--wrap wraps only text without markup: give --plain too (a source text with "
        "markup is wrapped by its author; Markdown is always wrapped, a code line too wide "
        "going on in the next)");
  }
  // Markdown gives the title line from its first level-1 heading.
  if (options.output && !options.title && !options.markdown) {
    throw UsageError(
        "--output needs a title line, which holds the flag: give --title too "
        "(--title \"\" for an empty one)");
  }
}

Attributes AttributesOf(const TextOptions& options) {
  if (options.colours) return *options.colours;
  if (options.scheme) {
    const ColourScheme& s = kColourSchemes[*options.scheme];
    return {s.Status, s.Normal, s.Highlight};
  }
  return DeliveredAttributes();
}

ConvertedText ConvertInput(const std::vector<uint8_t>& input, const std::string& file_name,
                           const TextOptions& options, RawRules raw_rules) {
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  if (options.raw) return CheckRawText(bytes, file_name, raw_rules);
  if (options.markdown) {
    MarkdownOptions markdown;
    markdown.title = options.title;
    markdown.output = options.output.value_or(TitleOutput::kNone);
    markdown.translit = options.translit;
    return ConvertMarkdown(bytes, file_name, markdown);
  }
  SourceOptions source;
  source.title = options.title;
  source.output = options.output.value_or(TitleOutput::kNone);
  source.plain = options.plain;
  source.wrap = options.wrap;
  source.translit = options.translit;
  ConvertedText converted = ConvertSource(bytes, file_name, source);
  if (converted.ok()) return converted;
  if (!options.plain) {
    if (std::optional<std::string> note = MarkdownNote(bytes, file_name)) {
      converted.notes.push_back(*note);
    }
  } else if (!options.wrap && std::any_of(converted.diagnostics.begin(),
                                          converted.diagnostics.end(), [](const Diagnostic& d) {
                                            return d.message.rfind("the line is ", 0) == 0;
                                          })) {
    converted.notes.push_back("give --wrap to wrap the lines wider than " +
                              std::to_string(kLineColumns) + " columns at blanks");
  }
  return converted;
}

const std::vector<std::string>& TextOptionNames() {
  static const std::vector<std::string> names = {
      "--raw",   "--plain",  "--markdown", "--markup", "--wrap",  "--translit",
      "--title", "--output", "--colours",  "--colors", "--scheme"};
  return names;
}

std::string FormatColours(Attributes a) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X,%02X,%02X", a.status, a.normal, a.highlight);
  return text;
}

const char* TextOptionsHelp() {
  return "  --title TEXT         give the document a title line, shown on row 1 (at most\n"
         "                       79 columns are shown); without it, no title line (with\n"
         "                       Markdown, its first level-1 heading gives it)\n"
         "  --output WHAT        what the reader may do with a titled document besides\n"
         "                       showing it: none (the default), print (to the printer)\n"
         "                       or file (to the printer or to a text file)\n"
         "  --colours S,N,H      the default attributes as three hex bytes: status row,\n"
         "                       normal text, highlighted text (default 70,1E,1F)\n"
         "  --scheme N           the default attributes of colour scheme N, 0 to 18 (not\n"
         "                       with --colours)\n"
         "  --plain              INPUT is plain text without markup: every character,\n"
         "                       * _ ~ { } and \\ included, stands for itself; a form\n"
         "                       feed is left out (a line of one stays as an empty line)\n"
         "  --markdown           INPUT is Markdown (CommonMark with tables), the default\n"
         "                       for a name ending in .md or .markdown: the title from\n"
         "                       its first level-1 heading, a contents menu on the first\n"
         "                       page, paragraphs wrapped, code verbatim, raw HTML left\n"
         "                       out\n"
         "  --markup             INPUT is a source text with the markup below, also when\n"
         "                       its name ends in .md\n"
         "  --wrap               with --plain, wrap lines wider than 80 columns at blanks\n"
         "                       (a word longer than a line is cut); with Markdown, cut\n"
         "                       code lines wider than the screen\n"
         "  --translit           write characters that the PC cannot show as their\n"
         "                       nearest form (C for \xC4\x8C, oe for \xC5\x93, \" for "
         "\xE2\x80\x9C), as\n"
         "                       the C library transliterates them\n"
         "  --raw                take INPUT's bytes as the document exactly as they stand\n"
         "                       (CR line ends, codes and title flag as bytes); what\n"
         "                       breaks the format is a warning, or with --check an error\n";
}

}  // namespace selfdoc::pack

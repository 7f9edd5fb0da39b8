/*
 * Turns command-line arguments into a TextOptions and, by it, an input's bytes into a checked
 * document. TakeTextOption fills the options argument by argument, ChooseInputKind then fixes how
 * the input is read or marks it as guessed, and ValidateTextOptions has to come after that,
 * because its --wrap and --output rules look at the kind chosen. ConvertInput settles a guess by
 * the bytes, converts through ConvertAs and, after a refusal, tries the other kinds to find one to
 * suggest. ChangeWarnings then tells what the conversion altered.
 */
#include "packer/text_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "document/colour_schemes.h"
#include "packer/cp437.h"
#include "packer/markdown.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// The "0x" goes only when something follows it: "0x1E" and "1E" both give 30, while a bare "0x"
// keeps its x and fails as a digit. At most two digits are left, so the value stays within 255 and
// the cast at the end loses nothing.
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

// Empty pieces are kept and fail as bytes, so "70,1E," is refused for its empty third piece and
// "70,1E,1F,20" for its count of four.
Attributes ParseColours(const std::string& value) {
  std::vector<std::optional<uint8_t>> bytes;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    // For the last piece `comma` is npos, and the length npos - start is cut to what is left.
    // After a trailing comma `start` equals the size, which substr still allows and answers with
    // an empty piece.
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
  // Two digits at most keep std::stoi from overflowing, and the digit test keeps it from throwing.
  // Whatever fails here, such as "", "-1", "7x" or "100", leaves the -1 that the range check
  // refuses; "07" counts as 7.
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

// With "--name value" `i` ends on the value itself, so the caller's loop still has to step once to
// reach the next argument; with "--name=value" it does not move. The following argument is taken
// whatever it looks like: "--title --raw" gives the title "--raw".
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
    return args[++i];
  }
  // The test for '=' right after the name keeps a longer option from matching: "--titles=x" is not
  // "--title". "--title=" yields an empty string, which is a value and not the same as nothing.
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

// Flags are compared whole, so "--raw=1" matches none of them and ends in false. A valued option
// given twice keeps its last value. An option added here also belongs in TextOptionNames and
// TextOptionsHelp, which are separate lists.
bool TakeTextOption(const std::vector<std::string>& args, size_t& i, TextOptions& options) {
  for (auto [name, flag] :
       {std::pair{"--raw", &options.raw}, std::pair{"--plain", &options.plain},
        std::pair{"--markdown", &options.markdown}, std::pair{"--markup", &options.markup},
        std::pair{"--wrap", &options.wrap}, std::pair{"--translit", &options.translit},
        std::pair{"--strict", &options.strict}}) {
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

// The flags decide first, then the name, then --wrap. So "notes.md" with --wrap is Markdown,
// "notes.txt" with --wrap is plain text, and "notes.txt" alone is marked as guessed until its
// bytes are there.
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
  // Leaving here for --raw matters: otherwise a name ending in .md would set `markdown`, and
  // ValidateTextOptions would refuse a kind that the user never gave.
  if (chosen != nullptr || options.raw) return;
  if (HasMarkdownName(input)) {
    options.markdown = true;
    options.by_name = true;
  } else if (options.wrap) {
    options.plain = true;  // only plain text is wrapped
  } else {
    options.guessed = true;
  }
}

// The first conflict found is thrown, so the order of the tests decides which message the user
// sees. ChooseInputKind must have run: it sets `plain` for a lone --wrap and `markdown` for a
// fitting name, and without that both --wrap and --output could be refused wrongly.
void ValidateTextOptions(const TextOptions& options) {
  if (options.colours && options.scheme) {
    throw UsageError("--colours and --scheme both set the default colours; give one of them");
  }
  if (options.raw && (options.title || options.output)) {
    throw UsageError(
        "with --raw the title line is part of the input's bytes; --title and "
        "--output cannot be given");
  }
  if (options.raw &&
      (options.plain || options.translit || options.markdown || options.markup || options.strict)) {
    throw UsageError(std::string("--raw takes the bytes as they stand; ") +
                     (options.plain      ? "--plain"
                      : options.translit ? "--translit"
                      : options.markdown ? "--markdown"
                      : options.markup   ? "--markup"
                                         : "--strict") +
                     " cannot be given with it");
  }
  if (options.strict && options.translit) {
    throw UsageError("--strict refuses the characters that --translit replaces; give one of them");
  }
  // Once ChooseInputKind has run, this catches --wrap beside --markup and --wrap beside --raw;
  // with no kind given, --wrap has already made the input plain or Markdown.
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
  // The index is not checked here. ParseScheme keeps it from 0 to kColourSchemeCount - 1, and code
  // that sets `scheme` in another way has to keep to the same range.
  if (options.scheme) {
    const ColourScheme& s = kColourSchemes[*options.scheme];
    return {s.Status, s.Normal, s.Highlight};
  }
  return DeliveredAttributes();
}

namespace {

// One kind of input, as the options name it.
enum class Kind { kPlain, kMarkup, kMarkdown };

// A kind added to the enum without a case here would be called --markdown. The switch has no
// default label, so a compiler can warn about the missing case; the same goes for KindName.
const char* KindOption(Kind kind) {
  switch (kind) {
    case Kind::kPlain:
      return "--plain";
    case Kind::kMarkup:
      return "--markup";
    case Kind::kMarkdown:
      break;
  }
  return "--markdown";
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kPlain:
      return "plain text";
    case Kind::kMarkup:
      return "a text with the selfdoc markup";
    case Kind::kMarkdown:
      break;
  }
  return "Markdown";
}

// Where NUL bytes stand in a text: the Markdown parser would turn them into U+FFFD.
Diagnostics NulBytes(std::string_view bytes, const std::string& file_name) {
  Diagnostics found;
  uint32_t line = 1, column = 1;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) {
      found.push_back({file_name, line, column, Severity::kError,
                       "byte 0 (NUL) is a control character, which a source text cannot hold"});
    }
    // Columns count characters and not bytes: UTF-8 continuation bytes (binary 10xxxxxx) do not
    // move the column. For the bytes C3 A9 00 the column goes to 2 at C3, stays there at A9, and
    // the NUL is reported in column 2.
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column;
    }
  }
  return found;
}

// Windows-1252 for the bytes 80h to 9Fh, where it differs from Latin-1; 0: undefined
// there, left as the control character of Latin-1.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A text that is not all UTF-8 is mostly one in Latin-1 or Windows-1252 (older NEWS and
// licence files): each byte that is no part of UTF-8 is read as that character, and the
// lines where it happened are noted. Nothing when the text is all UTF-8.
std::optional<std::string> FromWindows1252(std::string_view bytes, std::vector<uint32_t>& lines) {
  // This pass stops at the first bad byte, and a text that is all UTF-8 is never copied.
  // DecodeUtf8At moves `i` on by itself, which is why neither loop has a step of its own.
  const auto all_utf8 = [&] {
    for (size_t i = 0; i < bytes.size();) {
      if (DecodeUtf8At(bytes, i).bad) return false;
    }
    return true;
  };
  if (all_utf8()) return std::nullopt;
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 8);
  uint32_t line = 1;
  for (size_t i = 0; i < bytes.size();) {
    const DecodedChar d = DecodeUtf8At(bytes, i);
    char32_t ch = d.ch;
    if (d.bad) {
      ch = d.bad_byte;
      // Byte 93h takes entry 13h of the table and becomes U+201C. Byte 81h has a 0 there and stays
      // U+0081, and E9h lies outside the table's range and is U+00E9 as it stands.
      if (d.bad_byte >= 0x80 && d.bad_byte < 0xA0 && kWindows1252High[d.bad_byte - 0x80] != 0) {
        ch = kWindows1252High[d.bad_byte - 0x80];
      }
      // Line numbers only rise during the pass, so comparing with the last one noted is enough to
      // list a line once, however many such bytes it holds.
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
    AppendUtf8(text, ch);
    if (!d.bad && ch == U'\n') ++line;
  }
  return text;
}

// Converts the bytes as one given kind, whatever kind the options name. That lets ConvertInput try
// other kinds on the same input with the same options.
ConvertedText ConvertAs(Kind kind, std::string_view bytes, const std::string& file_name,
                        const TextOptions& options) {
  // With --strict the bytes go to the converter unchanged. Otherwise a text with bytes that are
  // not UTF-8 is rewritten and this function calls itself on the result; `utf8_read` set in the
  // copied options makes that second call skip this step, so it goes one level deep.
  if (!options.strict && !options.utf8_read) {
    std::vector<uint32_t> lines;
    if (const std::optional<std::string> text = FromWindows1252(bytes, lines)) {
      TextOptions strict_utf8 = options;
      ConvertedText converted = ConvertAs(kind, *text, file_name, [&] {
        strict_utf8.utf8_read = true;
        return strict_utf8;
      }());
      // The inner call saw clean UTF-8 and knows nothing of the replaced bytes, so their lines are
      // added here for ChangeWarnings.
      converted.not_utf8 = lines;
      return converted;
    }
  }
  // What the packing would change is refused with --strict; --wrap and --translit
  // still ask for it one by one.
  const bool translit = Transliterates(options);
  const bool wrap = Wraps(options);
  if (kind == Kind::kMarkdown) {
    ConvertedText nul;
    nul.diagnostics = NulBytes(bytes, file_name);
    // A text with NUL bytes comes back with those errors alone; the Markdown parser does not run
    // on it.
    if (!nul.diagnostics.empty()) return nul;
    MarkdownOptions markdown;
    markdown.title = options.title;
    markdown.output = options.output.value_or(TitleOutput::kNone);
    markdown.translit = translit;
    return ConvertMarkdown(bytes, file_name, markdown);
  }
  SourceOptions source;
  source.title = options.title;
  source.output = options.output.value_or(TitleOutput::kNone);
  source.plain = kind == Kind::kPlain;
  // Wrapping is asked for only with plain text. For a text with markup the flag stays false even
  // where Wraps says true.
  source.wrap = source.plain && wrap;
  source.translit = translit;
  return ConvertSource(bytes, file_name, source);
}

}  // namespace

// Tries each opening brace in turn up to the nearest closing one. In "{ {em}" the first body is "
// {em" and does not count, but the second brace gives "em" and does.
bool HasMarkup(std::string_view text) {
  for (size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const size_t close = text.find('}', open);
    // When no closing brace follows this opening one, none follows a later one either, so the
    // search can end.
    if (close == std::string_view::npos) return false;
    // ${#name} and the like are a shell's, not the markup's.
    if (open > 0 && text[open - 1] == '$') continue;
    const std::string_view body = text.substr(open + 1, close - open - 1);
    if (body == "em" || body == "/em" || body == "ul" || body == "/ul" || body == "it" ||
        body == "/it") {
      return true;
    }
    // The size test keeps "{#}" and "{>}" from counting as labels. The name must consist of the
    // listed characters throughout: "{#part-2}" counts, "{#part 2}" does not.
    if (body.size() > 1 && (body[0] == '#' || body[0] == '>') &&
        body.substr(1).find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789-_.") == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// ValidateTextOptions refuses --strict together with --translit, so for options that passed it
// this comes down to whether --strict is absent.
bool Transliterates(const TextOptions& options) {
  return !options.strict || options.translit;
}

// Unlike --translit, --wrap may stand beside --strict: long plain lines are then wrapped while the
// other changes are still refused.
bool Wraps(const TextOptions& options) {
  return !options.strict || options.wrap;
}

// Works on its own copy, so the caller's options keep `guessed`. When no guess is open they come
// back as they were.
TextOptions SettleKind(TextOptions options, std::string_view bytes) {
  if (options.guessed) {
    options.guessed = false;
    (HasMarkup(bytes) ? options.markup : options.plain) = true;
  }
  return options;
}

// Gives one warning for each sort of change, placed at the first line it touched, with the other
// lines listed in the message. Only the wrapping can be silenced, by asking for it with --wrap.
Diagnostics ChangeWarnings(const ConvertedText& converted, const TextOptions& options,
                           const std::string& file_name) {
  Diagnostics warnings;
  if (!options.wrap && !converted.wrapped.empty()) {
    warnings.push_back({file_name, converted.wrapped[0], 1, Severity::kWarning,
                        "lines wider than " + std::to_string(kLineColumns) +
                            " columns are wrapped at blanks (" + LineListText(converted.wrapped) +
                            "); --strict refuses them"});
  }
  if (!converted.not_utf8.empty()) {
    warnings.push_back({file_name, converted.not_utf8[0], 1, Severity::kWarning,
                        "the text is not all UTF-8: the bytes that are not are read as "
                        "Windows-1252 (Latin-1) (" +
                            LineListText(converted.not_utf8) + "); --strict refuses them"});
  }
  const Replacements& replaced = converted.transliterated;
  for (size_t k = 0; k < kReplacementKinds; ++k) {
    const std::vector<uint32_t>& lines = replaced.lines[k];
    if (lines.empty()) continue;
    const uint32_t first = lines[0] == 0 ? 1 : lines[0];
    warnings.push_back({lines[0] == 0 ? std::string(kTitleFileName) : file_name, first, 1,
                        Severity::kWarning,
                        KindText(static_cast<ReplacementKind>(k)) + " (" + LineListText(lines) +
                            "); --strict refuses them"});
  }
  return warnings;
}

ConvertedText ConvertInput(const std::vector<uint8_t>& input, const std::string& file_name,
                           const TextOptions& options, RawRules raw_rules) {
  const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());
  if (options.raw) return CheckRawText(bytes, file_name, raw_rules);
  const TextOptions settled = SettleKind(options, bytes);
  const Kind kind = settled.markdown ? Kind::kMarkdown
                    : settled.markup ? Kind::kMarkup
                                     : Kind::kPlain;
  // The settled kind goes in as an argument, and `options` stays as given because the note further
  // down still needs to know whether the kind was a guess.
  ConvertedText converted = ConvertAs(kind, bytes, file_name, options);
  converted.diagnostics.DropRepeated();
  if (converted.ok()) return converted;
  // Here the remedy is known, so the note names --wrap and no other kind is tried.
  if (kind == Kind::kPlain && !options.wrap && options.strict && converted.too_wide) {
    converted.notes.push_back("give --wrap to wrap the lines wider than " +
                              std::to_string(kLineColumns) + " columns at blanks");
    return converted;
  }
  // The first note names the kind of input that packs the text, when one does: Markdown
  // first for a text that looks like it.
  const std::optional<std::string> markdown_note =
      kind == Kind::kMarkdown ? std::nullopt : MarkdownNote(bytes, file_name);
  // A text that MarkdownNote recognises is tried as Markdown first, otherwise as plain text first.
  // Markup comes last, and only for a text that has its braces. The kind that was just refused is
  // skipped in the loop.
  const Kind order[] = {markdown_note ? Kind::kMarkdown : Kind::kPlain,
                        markdown_note ? Kind::kPlain : Kind::kMarkdown, Kind::kMarkup};
  for (Kind other : order) {
    if (other == kind) continue;
    if (other == Kind::kMarkup && !HasMarkup(bytes)) continue;
    if (!ConvertAs(other, bytes, file_name, options).ok()) continue;
    if (other == Kind::kMarkdown && markdown_note) {
      converted.notes.insert(converted.notes.begin(), *markdown_note);
      return converted;
    }
    // For a file README.md taken as Markdown by its name, the note reads "README.md was read as
    // Markdown for its name, which it breaks; as plain text it packs: give --plain". It is put in
    // front of the converter's own notes, since the first note has to name the kind.
    const std::string why = options.by_name ? " for its name" : options.guessed ? "" : " as asked";
    converted.notes.insert(converted.notes.begin(), file_name + " was read as " + KindName(kind) +
                                                        why + ", which it breaks; as " +
                                                        KindName(other) + " it packs: give " +
                                                        KindOption(other));
    return converted;
  }
  // No other kind packs the text either, so the refusal goes back with the first kind's errors and
  // no suggestion.
  return converted;
}

// Kept in step with TakeTextOption by hand: a name missing here still works as an option but is
// never suggested. The list is built on the first call and lasts, so the reference stays valid.
const std::vector<std::string>& TextOptionNames() {
  static const std::vector<std::string> names = {
      "--raw",    "--plain", "--markdown", "--markup",  "--wrap",   "--translit",
      "--strict", "--title", "--output",   "--colours", "--colors", "--scheme"};
  return names;
}

// The result has the form ParseColours reads, two digits a byte: 7 becomes "07". Three bytes need
// 8 characters and the closing zero, which fits the buffer.
std::string FormatColours(Attributes a) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X,%02X,%02X", a.status, a.normal, a.highlight);
  return text;
}

// The scheme range 0 to 18 and the colours 70,1E,1F are plain text here and do not follow
// kColourSchemeCount or DeliveredAttributes. A \x escape takes in every hex digit after it, so the
// character that follows one must not be such a digit.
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
         "  --markdown           INPUT is Markdown (CommonMark with tables): the title\n"
         "                       from its first level-1 heading, a contents menu on the\n"
         "                       first page, paragraphs wrapped, code verbatim, raw HTML\n"
         "                       left out\n"
         "  --markup             INPUT is a source text with the markup below.\n"
         "                       Without these, a name ending in .md or .markdown is\n"
         "                       Markdown, a text holding the markup's braces ({#x},\n"
         "                       {>x}, {em}...) has the markup, any other is plain text\n"
         "  --wrap               wrap plain lines wider than 80 columns at blanks,\n"
         "                       without a warning (done by default, with one)\n"
         "  --translit           write characters that the PC cannot show as their\n"
         "                       nearest form: the default (ICU: \xE2\x80\x9C as \", "
         "\xD0\x96 as Zh,\n"
         "                       \xE2\x9C\x94 as \xE2\x88\x9A, an emoji as [its name])\n"
         "  --strict             refuse what the packing would change: characters the\n"
         "                       PC cannot show, lines too wide, bytes not UTF-8 (read\n"
         "                       as Windows-1252 by default)\n"
         "  --raw                take INPUT's bytes as the document exactly as they stand\n"
         "                       (CR line ends, codes and title flag as bytes); what\n"
         "                       breaks the format is a warning, or with --check an error\n";
}

}  // namespace selfdoc::pack

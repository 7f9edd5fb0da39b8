// The options that say how a document is made, shared by selfdoc-pack and
// selfdoc-blockgen: --raw, --plain, --markdown, --markup, --wrap, --translit, --title,
// --output, --colours, --scheme.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/reader_file.h"
#include "packer/source_text.h"

namespace selfdoc::pack {

struct TextOptions {
  bool raw = false;
  bool plain = false;
  bool markdown = false;  // given, or taken from the input's name
  bool by_name = false;   // Markdown by the input's name, not asked for
  bool markup = false;    // the selfdoc markup, also for a name that ends in .md
  bool wrap = false;
  bool translit = false;
  bool strict = false;     // refuse what the packing would otherwise replace or wrap
  bool guessed = false;    // no kind given: plain text, or the markup when the text has it
  bool utf8_read = false;  // the bytes not UTF-8 were read as Windows-1252 already
  std::optional<std::string> title;
  std::optional<TitleOutput> output;
  std::optional<Attributes> colours;
  std::optional<int> scheme;
};

// If args[i] is one of the text options, takes it and its value (moving `i` past the
// value) and returns true. Throws ToolError (bad usage) for a missing or bad value.
bool TakeTextOption(const std::vector<std::string>& args, size_t& i, TextOptions& options);

// Reads INPUT as Markdown when its name ends in .md or .markdown and no other kind of
// input is asked for; as plain text with --wrap; otherwise the text decides when it is
// read (see ConvertInput). Throws ToolError (bad usage) when two kinds are asked for.
void ChooseInputKind(TextOptions& options, const std::string& input);

// Throws ToolError (bad usage) for options that do not go together.
void ValidateTextOptions(const TextOptions& options);

// The block's defaults the options ask for: --colours, or the scheme's, or the delivered
// ones.
Attributes AttributesOf(const TextOptions& options);

// Converts and checks INPUT's bytes as the options say; `raw_rules` says how raw bytes
// that break the format are reported. Without a kind given, a text that holds the markup
// ({#label}, {>target}, {em} and the like) is read with it, any other as plain text.
// A refusal's first note names the kind of input that would pack the text. Reads and
// writes no file.
ConvertedText ConvertInput(const std::vector<uint8_t>& input, const std::string& file_name,
                           const TextOptions& options, RawRules raw_rules);

// Whether a text holds the selfdoc markup's braces: {#label}, {>target} or a code tag.
bool HasMarkup(std::string_view text);

// Whether characters without a glyph are replaced (the default; --strict refuses them),
// and whether lines too wide are wrapped (the default for plain text and Markdown code).
bool Transliterates(const TextOptions& options);
bool Wraps(const TextOptions& options);

// The options with the kind of input settled: a guess made by the text's contents.
TextOptions SettleKind(TextOptions options, std::string_view bytes);

// The warnings about what the packing changed in the text: the lines it wrapped (unless
// --wrap asked for that) and, for each kind of replaced character, the lines.
Diagnostics ChangeWarnings(const ConvertedText& converted, const TextOptions& options,
                           const std::string& file_name);

// The names of the text options, for suggestions.
const std::vector<std::string>& TextOptionNames();

// "70,1E,1F".
std::string FormatColours(Attributes attributes);

// The help text of the text options.
const char* TextOptionsHelp();

// The value of an option given as "--name=value" or "--name value"; nothing when args[i]
// is not that option. Throws ToolError when the value is missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, size_t& i,
                                       const std::string& name);

}  // namespace selfdoc::pack

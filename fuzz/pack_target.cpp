// Fuzzing the packer's conversion of an input: source text (with markup, or plain,
// wrapped, transliterated), Markdown and raw bytes, under the options the first two bytes
// choose. A source text that converts cleanly must convert to the same bytes again from
// the source text that extraction gives back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "packer/source_text.h"
#include "packer/text_options.h"

namespace {

using namespace selfdoc::pack;

TextOptions OptionsOf(uint8_t choice) {
  TextOptions options;
  options.raw = (choice & 1) != 0;
  if (!options.raw) {
    options.plain = (choice & 2) != 0;
    options.markup = !options.plain;
    options.wrap = options.plain && (choice & 4) != 0;
    // Refused as they stand, or written in their nearest form.
    options.strict = (choice & 8) == 0;
  }
  if ((choice & 16) != 0) {
    options.title = (choice & 32) != 0 ? "A title" : "";
    options.output = static_cast<TitleOutput>((choice >> 6) % 3);
  }
  return options;
}

// Extraction gives a source text with markup that converts to the same document.
void CheckRoundTrip(const ConvertedText& converted) {
  const ExtractedDocument extracted = ExtractDocument(converted.text);
  SourceOptions again;
  if (extracted.has_title) again.title = extracted.title;
  again.output = extracted.output;
  const ConvertedText back = ConvertSource(extracted.source, "extracted", again);
  if (!back.ok() || back.text != converted.text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  selfdoc::fuzz::Input in(data, size);
  TextOptions options = OptionsOf(in.Byte());
  const uint8_t second = in.Byte();
  const RawRules rules = second % 2 == 0 ? RawRules::kWarn : RawRules::kRefuse;
  options.markdown = (second & 2) != 0 && !options.raw && !options.plain;
  if (options.markdown) options.markup = false;
  const std::string rest = in.Rest();
  const std::vector<uint8_t> input(rest.begin(), rest.end());
  try {
    ValidateTextOptions(options);
    const ConvertedText converted = ConvertInput(input, "input", options, rules);
    if (converted.ok() && !options.raw && !options.plain && options.strict && !options.markdown) {
      CheckRoundTrip(converted);
    }
  } catch (const ToolError&) {
    // A refusal with a message, as the packer gives it: not a fault.
  }
  return 0;
}

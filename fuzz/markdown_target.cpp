// Fuzzing the Markdown path on its own, with inputs large enough for deep nesting and
// for texts over a reader (up to 256 KB), under the options the first byte chooses. A
// text that converts cleanly must convert to the same bytes again from the source text
// that extraction gives back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "packer/markdown.h"

namespace {

using namespace selfdoc::pack;

MarkdownOptions OptionsOf(uint8_t choice) {
  MarkdownOptions options;
  options.translit = (choice & 2) != 0;
  if ((choice & 4) != 0) options.title = "A title";
  options.output = static_cast<TitleOutput>((choice >> 3) % 3);
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  selfdoc::fuzz::Input in(data, size);
  const MarkdownOptions options = OptionsOf(in.Byte());
  const std::string text = in.Rest();
  const ConvertedText converted = ConvertMarkdown(text, "input.md", options);
  if (!converted.ok()) return 0;
  const ExtractedDocument extracted = ExtractDocument(converted.text);
  SourceOptions again;
  if (extracted.has_title) again.title = extracted.title;
  again.output = extracted.output;
  const ConvertedText back = ConvertSource(extracted.source, "extracted", again);
  if (!back.ok() || back.text != converted.text) std::abort();
  return 0;
}

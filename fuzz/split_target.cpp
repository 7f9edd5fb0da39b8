// Fuzzing --split: a text (Markdown, plain or with markup, as the first byte chooses)
// repeated as often as the second byte says, so that small inputs make texts of several
// readers. When no part has an error, every part must fit a reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/document_block.h"
#include "document/text_format.h"
#include "fuzz_input.h"
#include "packer/split.h"

namespace {

using namespace selfdoc::pack;

constexpr size_t kMostBytes = 256 * 1024;

TextOptions OptionsOf(uint8_t choice) {
  TextOptions options;
  options.markdown = (choice & 1) != 0;
  options.plain = !options.markdown && (choice & 2) != 0;
  options.wrap = (choice & 4) != 0 && (options.plain || options.markdown);
  options.translit = (choice & 8) != 0;
  if ((choice & 16) != 0) options.title = "A title";
  return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  selfdoc::fuzz::Input in(data, size);
  const TextOptions options = OptionsOf(in.Byte());
  const size_t times = 1 + in.Byte();
  const std::string piece = in.Rest();
  std::string text;
  for (size_t k = 0; k < times && text.size() + piece.size() <= kMostBytes; ++k) text += piece;
  const std::vector<uint8_t> input(text.begin(), text.end());
  try {
    ValidateTextOptions(options);
    const std::vector<SplitPart> parts = ConvertSplit(
        input, "input", options, "input", [](size_t k) { return "part-" + std::to_string(k); });
    if (parts.empty()) std::abort();
    for (const SplitPart& part : parts) {
      if (!part.converted.ok()) return 0;
    }
    for (const SplitPart& part : parts) {
      if (part.converted.text.size() > selfdoc::kDocCapacity ||
          part.converted.body_lines > selfdoc::kMaxBodyLines) {
        std::abort();
      }
    }
  } catch (const ToolError&) {
    // A refusal with a message, as the packer gives it: not a fault.
  }
  return 0;
}

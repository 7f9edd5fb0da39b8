// Reading INPUT, converting it as the options say, and saying what came of it: the
// messages, the closing line of a refusal, and the summary of sizes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "packer/pack_args.h"
#include "packer/source_text.h"
#include "packer/split.h"

namespace selfdoc::pack {

// "1234 of 30000 bytes, 56 of 6999 lines", and what was changed on the way.
std::string SizeSummary(const ConvertedText& converted);

// Prints the messages and, when there are errors, the closing line. Returns whether there
// were none.
bool ReportConversion(const ConvertedText& converted, const std::string& tool,
                      const std::string& input, const std::string& consequence, std::ostream& err);

// INPUT read and converted as one document.
ConvertedText ReadAndConvert(const PackArgs& p, RawRules raw_rules);

// INPUT's bytes, read already, converted as one document.
ConvertedText ConvertRead(const PackArgs& p, const std::vector<uint8_t>& bytes, RawRules raw_rules);

// The text before " (1 of 3)" in the titles of the parts when the options give none.
std::string SplitTitle(const PackArgs& p);

// The parts of INPUT, each as a reader would carry it; their messages said. `ok` tells
// whether none has an error.
std::vector<SplitPart> ReadAndSplit(const PackArgs& p, const std::string& output,
                                    const std::string& consequence, std::ostream& err, bool& ok);

}  // namespace selfdoc::pack

// --split: a text larger than one reader holds, written as several readers. The text is
// cut between lines (at a heading or after an empty line where it can be), every part
// titled "TITLE (1 of 3)" and ending with a line that names the reader after it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "packer/source_text.h"
#include "packer/text_options.h"

namespace selfdoc::pack {

struct SplitPart {
  std::string name;  // the part's file, from the names function
  ConvertedText converted;
};

// The name of part `number` (from 1) of OUTPUT: readme-1, guide-1.html; for DOS, a name
// of at most 8 characters and the extension (GUIDE-1.EXE, LONGNA-1.EXE).
std::string PartName(const std::string& output, size_t number, bool dos);

// Converts INPUT as the options say, in as many parts as it takes; `name_of` gives the
// file name of part k (from 1). One part when the whole text fits a reader. `title` is
// the text before " (1 of 3)" when the options give no title line.
std::vector<SplitPart> ConvertSplit(const std::vector<uint8_t>& input, const std::string& file_name,
                                    const TextOptions& options, const std::string& title,
                                    const std::function<std::string(size_t)>& name_of);

// For a text too large for one reader: what it is over by, naming --split.
std::optional<std::string> OversizeNote(const ConvertedText& converted,
                                        const std::string& file_name);

}  // namespace selfdoc::pack

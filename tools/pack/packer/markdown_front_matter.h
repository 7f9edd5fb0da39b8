// The YAML front matter that opens many Markdown files: read for the title and the
// language of the text, and never shown.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/markdown_layout.h"

namespace selfdoc::pack {

// YAML front matter: a first line "---", lines of "key: value", and a line "---" or
// "..."; of its keys, the title and the language are read.
struct FrontMatter {
  struct Value {
    std::string text;
    std::vector<MarkdownPos> pos;  // of each character
  };
  size_t lines = 0;  // none: no front matter
  std::optional<Value> title;
  std::optional<Value> lang;
  std::vector<uint32_t> other_lines;  // the lines of what is not read, from 1
};

// The front matter at the start of `text` (LF line ends); none (no lines) when it has none.
FrontMatter ReadFrontMatter(std::string_view text);

}  // namespace selfdoc::pack

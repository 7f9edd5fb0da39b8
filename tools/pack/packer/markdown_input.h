// A Markdown text as the parser gets it: no byte order mark, LF line ends, no form feeds,
// every byte that is not UTF-8 reported and replaced; and where each line starts in it,
// so that the parser's byte columns can be told as character columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packer/diagnostics.h"

namespace selfdoc::pack {

class PreparedText {
 public:
  // Messages about bad bytes go to `out`, with `file`; the form feeds left out are
  // counted in `form_feeds`.
  PreparedText(std::string_view source, const std::string& file, Diagnostics& out,
               size_t& form_feeds);

  const std::string& text() const { return text_; }

  // Makes the first `count` lines blank (each character a blank, the line ends kept), so
  // that the parser skips them and the rest keep their places.
  void BlankFirstLines(size_t count);

  // The character column of the byte column `byte_column` (both from 1) of `line`.
  uint32_t CharColumn(uint32_t line, uint32_t byte_column) const;

 private:
  void ReplaceBadBytes(const std::string& file, Diagnostics& out);
  void CountChars();
  // The characters (bytes that start one) in text_[0, offset).
  size_t CharsBefore(size_t offset) const;

  std::string text_;
  std::vector<size_t> line_starts_;
  // The characters before each block of kBlockBytes bytes: the parser gives columns far
  // into a long paragraph, and counting from the line's start for each would take time
  // with the square of its length.
  static constexpr size_t kBlockBytes = 64;
  std::vector<uint32_t> chars_before_block_;
};

}  // namespace selfdoc::pack

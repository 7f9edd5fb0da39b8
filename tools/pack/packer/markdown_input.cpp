/*
 * Copies the source with its line ends made LF, and from then on only overwrites single bytes, so
 * the text keeps its length. The line starts, noted right after the copy, therefore stay true
 * while bad bytes are replaced and lines blanked. The character counts do not, so each of these
 * steps is followed by a new count. A column is the difference of two such counts.
 */
#include "packer/markdown_input.h"

#include <algorithm>

#include "packer/cp437.h"

namespace selfdoc::pack {

PreparedText::PreparedText(std::string_view source, const std::string& file, Diagnostics& out,
                           size_t& form_feeds) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\r') {
      // The LF is copied in the next round, so CR LF gives one line end.
      if (i + 1 < source.size() && source[i + 1] == '\n') continue;
      text_ += '\n';
    } else if (c == '\f') {
      ++form_feeds;  // a page break of a text file: see the plain text's rule
    } else {
      text_ += c;
    }
  }
  line_starts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n') line_starts_.push_back(i + 1);
  }
  ReplaceBadBytes(file, out);
  CountChars();
}

namespace {

bool StartsChar(char c) {
  return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
}

}  // namespace

void PreparedText::CountChars() {
  chars_before_block_.clear();
  uint32_t chars = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (i % kBlockBytes == 0) chars_before_block_.push_back(chars);
    chars += StartsChar(text_[i]);
  }
  // The end of the text needs an entry too: with 128 bytes, offset 128 falls in block 2, which the
  // loop never reaches.
  chars_before_block_.push_back(chars);
}

size_t PreparedText::CharsBefore(size_t offset) const {
  const size_t block = offset / kBlockBytes;
  size_t chars = chars_before_block_[block];
  for (size_t i = block * kBlockBytes; i < offset; ++i) chars += StartsChar(text_[i]);
  return chars;
}

void PreparedText::BlankFirstLines(size_t count) {
  const size_t end = count < line_starts_.size() ? line_starts_[count] : text_.size();
  for (size_t i = 0; i < end; ++i) {
    // A character of two bytes becomes two blanks: its byte offsets hold, the character counts do
    // not.
    if (text_[i] != '\n') text_[i] = ' ';
  }
  CountChars();
}

uint32_t PreparedText::CharColumn(uint32_t line, uint32_t byte_column) const {
  if (line == 0 || line > line_starts_.size() || byte_column == 0) return 1;
  const size_t start = line_starts_[line - 1];
  const size_t end = std::max(start, std::min(text_.size(), start + byte_column - 1));
  // For a line that starts with the bytes C3 A9 20 62, byte column 4 has two characters before it
  // and gives column 3.
  return static_cast<uint32_t>(1 + CharsBefore(end) - CharsBefore(start));
}

void PreparedText::ReplaceBadBytes(const std::string& file, Diagnostics& out) {
  static const char kHex[] = "0123456789ABCDEF";
  uint32_t line = 1;
  uint32_t column = 1;  // a character a step: the bad bytes before are '?' already
  size_t i = 0;
  while (i < text_.size()) {
    const std::vector<DecodedChar> one =
        DecodeUtf8(std::string_view(text_).substr(i, std::min<size_t>(4, text_.size() - i)));
    if (one.empty()) break;
    if (one[0].bad) {
      const uint8_t b = static_cast<uint8_t>(text_[i]);
      out.push_back({file, line, column, Severity::kError,
                     std::string("not valid UTF-8 (byte 0x") + kHex[b >> 4] + kHex[b & 15] +
                         "): the source text must be UTF-8"});
      text_[i] = '?';
      ++i;
      ++column;
      continue;
    }
    // The decoder took the character as valid, so its first byte alone tells its length.
    size_t length = 1;
    const uint8_t lead = static_cast<uint8_t>(text_[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    ++column;
    if (text_[i] == '\n') ++line, column = 1;
    i += length;
  }
}

}  // namespace selfdoc::pack

// The rules a document text must keep to fit a reader (their limits and columns are the
// format's, document/text_format.h): checked on the bytes that go into DocText, whether
// they come from a source text or from a raw file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/text_format.h"
#include "packer/diagnostics.h"

namespace selfdoc::pack {

// How a text divides into its title line and body lines, found as the reader finds it.
struct TextShape {
  bool has_title = false;
  uint8_t title_flag = 0;
  size_t title_end = 0;   // index of the title's CR (has_title only)
  size_t body_start = 0;  // index of the first body byte
  // Index of the first byte of every body line, then one entry for the end of the text.
  std::vector<size_t> line_starts;

  size_t body_lines() const { return line_starts.empty() ? 0 : line_starts.size() - 1; }
};

TextShape ShapeOf(const std::vector<uint8_t>& text);

// How much a broken rule matters.
enum class Breach {
  kUncarriable,  // the block cannot hold the text at all
  kFormat,       // the text breaks the format: the reader would not show it as written
  kAdvice,       // shown as written, but probably not what the author meant
};

// A broken rule: `offset` is the index of the byte at fault (text.size() for the end of
// the text); the caller turns it into a line and column of its own input.
struct Finding {
  // The rules that a caller tells apart: the size of the whole text, a line's width.
  enum class Rule : uint8_t { kOther, kSize, kWidth };

  size_t offset;
  Breach breach;
  std::string message;
  Rule rule = Rule::kOther;
};
using FindingSink = std::function<void(Finding)>;

// The rules of size alone: a text of `bytes` bytes over a reader's capacity; a text of
// `lines` body lines over the most a reader holds, its first line too many starting at
// `extra_line_start`. For a text too large to keep, whose size is counted as it goes.
std::optional<Finding> CapacityFinding(size_t bytes);
std::optional<Finding> LineCountFinding(size_t lines, size_t extra_line_start);

// Every rule: capacity, line count, line widths, the title's width, menu entries and
// their targets, the line end at the end of the text, no second block marker, and the
// glyphs that a printer would take for commands in a document that can be printed.
// Each broken rule goes to `out` as it is found: a text can break one at every byte.
void CheckText(const std::vector<uint8_t>& text, const FindingSink& out);

// Whether the text opens with the guard that keeps a first body line beginning with a
// title flag from being read as the title line: a hidden mark without digits, which
// takes no column and is never printed or exported.
bool HasTitleGuard(const std::vector<uint8_t>& text);

// The name of one of the format's own codes, e.g. "the emphasis-on code" or "the tab";
// empty for a byte that is not one.
std::string NameOfFormatCode(uint8_t byte);

}  // namespace selfdoc::pack

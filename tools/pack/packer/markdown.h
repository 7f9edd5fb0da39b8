// Markdown in: a CommonMark text (with tables) made into a document with a contents menu
// on its first page, its title from the first level-1 heading.
//
// The laid-out lines are written as source text with markup, every character escaped,
// and converted as any source text is, so the document keeps every rule of the format;
// the messages then name the line and column of the Markdown text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/markdown_layout.h"
#include "packer/source_text.h"

namespace selfdoc::pack {

// Menu entries that one contents page holds: the keys 1 to 9.
inline constexpr size_t kContentsPerPage = kContentsKeys;

struct MarkdownOptions {
  std::optional<std::string> title;  // --title: instead of the text's own
  TitleOutput output = TitleOutput::kNone;
  bool translit = false;
};

ConvertedText ConvertMarkdown(std::string_view source, const std::string& file_name,
                              const MarkdownOptions& options);

// How the messages of a conversion are shown: in the order of the converted lines, or
// sorted by their place in the Markdown text (with the layout's own).
enum class MessageOrder { kByLine, kByPlace };

// The order of messages by their place in the Markdown text, for a stable sort.
bool ByMarkdownPlace(const Diagnostic& a, const Diagnostic& b);

// One reader's share of a laid-out text: the lines [first, end) of `layout`, with a
// contents menu of the headings among them, the title line `title` (none: no title
// line), and `closing` as the last lines. Messages name `file_name`; the layout's own
// messages are not repeated.
ConvertedText ConvertMarkdownPart(const MarkdownLayout& layout, size_t first, size_t end,
                                  const std::optional<std::string>& title,
                                  const std::vector<std::string>& closing,
                                  const std::string& file_name, const MarkdownOptions& options,
                                  MessageOrder order = MessageOrder::kByLine);

// The title a layout gives: --title, else its own (the front matter's, the first level-1
// heading, the first heading), else the base name of `file_name` (none for "-").
std::optional<std::string> MarkdownTitle(const MarkdownLayout& layout,
                                         const MarkdownOptions& options,
                                         const std::string& file_name);

// The warnings that say where the title came from when it is not what an author would
// expect: another heading than a level-1 one, or the file name.
Diagnostics MarkdownTitleWarnings(const MarkdownLayout& layout, const MarkdownOptions& options,
                                  const std::string& file_name);

// Whether a name ends in .md or .markdown, in any case.
bool HasMarkdownName(const std::string& file_name);

// When a source text with the selfdoc markup looks like Markdown: a note that says so,
// naming --markdown; nothing otherwise.
std::optional<std::string> MarkdownNote(std::string_view source, const std::string& file_name);

}  // namespace selfdoc::pack

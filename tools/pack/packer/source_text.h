// The source text authors write, and its conversion to and from the bytes of DocText.
//
// One source line is one body line. UTF-8 with LF or CR LF line ends; characters become
// code page 437 bytes, a tab stays a tab. Markup:
//   *emphasised*  _underlined_  ~italic~    at the edges of words; inside a word, or
//                                           with blanks on both sides, the characters
//                                           are plain text
//   {em} {/em}  {ul} {/ul}  {it} {/it}      the six attribute codes one by one
//   {#name}                                 gives this line the label `name`
//   3{>name}  3{>120}                       a menu entry with key 3, leading to the line
//                                           labelled `name` or to line 120
//   \*  \_  \~  \{  \}  \\                  the character itself
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/diagnostics.h"

namespace selfdoc::pack {

// The title flag: what the reader may do with the document besides showing it.
enum class TitleOutput { kNone, kPrint, kFile };

uint8_t TitleFlagByte(TitleOutput output);  // '#', 'p' or 'f'
std::optional<TitleOutput> TitleOutputOfFlag(uint8_t flag);
const char* TitleOutputName(TitleOutput output);  // "none", "print", "file"

// The file name that messages about the title carry.
inline constexpr const char* kTitleFileName = "--title";

struct ConvertedText {
  std::vector<uint8_t> text;            // the bytes of DocText
  std::vector<Diagnostic> diagnostics;  // in order of position
  size_t body_lines = 0;

  bool ok() const { return !HasErrors(diagnostics); }
};

// Converts a source text, with the optional title line in front, and checks the result
// against every rule of the format.
ConvertedText ConvertSource(std::string_view source, const std::string& file_name,
                            const std::optional<std::string>& title, TitleOutput output);

// Takes `bytes` as DocText exactly as they stand and checks them.
ConvertedText CheckRawText(std::string_view bytes, const std::string& file_name);

// A document read back out of a block: the body as source text (menu targets by number)
// and the title line, which the source text does not hold.
struct ExtractedDocument {
  bool has_title = false;
  TitleOutput output = TitleOutput::kNone;
  std::string title;   // UTF-8, as --title would give it
  std::string source;  // UTF-8, LF line ends
};

// The source text whose conversion gives `text` again.
ExtractedDocument ExtractDocument(const std::vector<uint8_t>& text);

// One body line's bytes (without its CR) as a source line.
std::string RenderSourceLine(const std::vector<uint8_t>& line);

}  // namespace selfdoc::pack

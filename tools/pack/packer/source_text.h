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
// A plain source text has no markup: every character stands for itself.
//
// These functions take the input's bytes and give the document's bytes with every
// message: they read and write no file and never end the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packer/diagnostics.h"
#include "packer/transliteration.h"

namespace selfdoc::pack {

// The title flag: what the reader may do with the document besides showing it.
enum class TitleOutput { kNone, kPrint, kFile };

uint8_t TitleFlagByte(TitleOutput output);  // '#', 'p' or 'f'
std::optional<TitleOutput> TitleOutputOfFlag(uint8_t flag);
const char* TitleOutputName(TitleOutput output);  // "none", "print", "file"

// The file name that messages about the title carry.
inline constexpr const char* kTitleFileName = "--title";

struct ConvertedText {
  std::vector<uint8_t> text;  // the bytes of DocText
  // A text far larger than a reader, converted only for its messages, is not kept:
  // `text` is empty and this is its size.
  size_t unkept_size = 0;
  Diagnostics diagnostics;         // in order of position
  std::vector<std::string> notes;  // advice said before the messages
  size_t body_lines = 0;
  Replacements transliterated;     // characters replaced by their nearest form
  size_t form_feeds = 0;           // form feeds left out of a plain text
  std::vector<uint32_t> wrapped;   // the source lines that were wrapped, ascending
  std::vector<uint32_t> not_utf8;  // the lines read as Windows-1252, ascending
  bool too_wide = false;           // a line is wider than the screen (not wrapped)
  // The language of the text as its source names it (a language tag), for a web page
  // reader's <html lang>; --lang overrides it.
  std::optional<std::string> lang;

  bool ok() const { return !HasErrors(diagnostics); }
  size_t size() const { return text.empty() ? unkept_size : text.size(); }
  // Moves the lines that `wrapped` and `transliterated` name (not the title) by `by`.
  void ShiftLines(uint32_t by);
};

struct SourceOptions {
  std::optional<std::string> title;  // the title line's text; none: no title line
  TitleOutput output = TitleOutput::kNone;
  bool plain = false;     // no markup
  bool wrap = false;      // plain only: lines wider than the screen wrap at blanks
  bool translit = false;  // characters without a glyph become their nearest form, not errors
  // The first body lines repeat characters that later lines hold (a contents menu of the
  // headings below): what those characters break is said at the later lines alone.
  size_t echo_lines = 0;
  // The title repeats a body line (a heading that gives it): what its characters break
  // is said at that line alone, where the body says the same.
  bool title_echoes = false;
  // False for a piece of a larger text, whose size is checked as a whole.
  bool size_rules = true;
  // Where each message will be shown, when not at its place in this text: which of a
  // flood of them are kept (Diagnostics::ShownAt).
  Diagnostics::Rank shown_at = {};
};

// Converts a source text, with the optional title line in front, and checks the result
// against every rule of the format.
ConvertedText ConvertSource(std::string_view source, const std::string& file_name,
                            const SourceOptions& options);

// How raw bytes that break a rule of the format are reported. Bytes that a block cannot
// carry at all are errors either way.
enum class RawRules {
  kWarn,    // as warnings: the reader shows such a document in its own way
  kRefuse,  // as errors
};

// Takes `bytes` as DocText exactly as they stand and checks them.
ConvertedText CheckRawText(std::string_view bytes, const std::string& file_name, RawRules rules);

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

// The bytes a single source line converts to (its CR not included), or nothing when it
// does not convert cleanly. Menu targets by number only.
std::optional<std::vector<uint8_t>> BytesOfSourceLine(const std::string& source);

// One body line's bytes (without its CR) as a source line.
std::string RenderSourceLine(const std::vector<uint8_t>& line);

}  // namespace selfdoc::pack

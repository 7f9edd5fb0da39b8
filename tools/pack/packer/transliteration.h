// The nearest code page 437 form of the characters the PC cannot show: typographic
// punctuation as ASCII (" for a curly quote), letters of other scripts in Latin letters
// (Cyrillic, Greek, Chinese as pinyin, Korean), symbols as the glyph of the same meaning
// (a check mark as the square root sign), and anything else as its name in brackets.
// The scripts are ICU's transforms; the symbols are a small table of our own, for ICU
// maps no symbol to the PC's glyphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::pack {

// What a replaced character was.
enum class ReplacementKind {
  kPunctuation,  // typographic punctuation and spaces, written as ASCII
  kLetter,       // letters and digits of other scripts, written in Latin letters
  kSymbol,       // symbols, written as a glyph or ASCII of the same meaning
  kStandIn,      // the rest (emoji and the like), written as their name in brackets
};
inline constexpr size_t kReplacementKinds = 4;

// How many characters of each kind were replaced, and on which lines.
struct Replacements {
  size_t count[kReplacementKinds] = {};
  std::vector<uint32_t> lines[kReplacementKinds];  // ascending, each once; 0: the title

  void Add(ReplacementKind kind, uint32_t line);
  size_t total() const;
  Replacements& operator+=(const Replacements& other);
};

// "3 typographic punctuation marks in ASCII", for the summary.
std::string CountText(ReplacementKind kind, size_t count);

// "typographic punctuation written as ASCII", for the warning that names the lines.
std::string KindText(ReplacementKind kind);

// "lines 3, 7-9 and 12", "line 4": at most `limit` ranges, then "and N more".
std::string LineListText(const std::vector<uint32_t>& lines, size_t limit = 12);

// One character of a replaced text, and the index of the character it stands for.
struct ReplacedChar {
  char32_t ch;
  size_t from;
};

class Transliterator {
 public:
  Transliterator();
  ~Transliterator();

  // Whether `ch` needs a replacement: it has no glyph, or (outside the title) its glyph
  // is a byte the format keeps for a code, the hidden mark, the tab or the line end.
  // Control characters never do: they are refused.
  static bool NeedsReplacement(char32_t ch, bool in_title);

  // `chars` with every character that needs one replaced; each character of the result
  // has a glyph that stands for itself. The replacements are counted in `tally` at
  // `line`.
  std::vector<ReplacedChar> Replace(const std::u32string& chars, bool in_title, uint32_t line,
                                    Replacements& tally);

  // What one character becomes.
  std::u32string ReplacementOf(char32_t ch, bool in_title);

  // ICU's transforms, made once for all texts, and what they gave.
  struct Transforms;

 private:
  static std::vector<ReplacedChar> ReplaceAll(const Transforms& t, const std::u32string& chars,
                                              bool in_title, Replacements& tally);
};

}  // namespace selfdoc::pack

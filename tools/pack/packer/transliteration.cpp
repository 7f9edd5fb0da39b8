/*
 * Turns a run of UTF-32 characters into ones that code page 437 can show, each tied to the index
 * of the source character it came from. Replace is the way in: it returns a run that needs nothing
 * as it is, looks a short run up among earlier results, and hands the rest to ReplaceAll.
 * ReplaceAll first marks the stretches to convert as words, then walks the run once and sends each
 * character down the first path that fits. The ICU transforms and the kept results live in one
 * object that all Transliterator instances share and that Replace changes without a lock. The text
 * functions word the resulting tallies for messages.
 */
#include "packer/transliteration.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "document/document_block.h"
#include "packer/cp437.h"
#include "packer/text_rules.h"

namespace selfdoc::pack {
namespace {

// Symbols that have a glyph of the same meaning (or a plain ASCII form) where ICU's
// transforms leave them as they are. The glyphs of the format's codes are no choice:
// ► and ◄ are the italic codes, the card suits the attribute codes.
struct SymbolForm {
  char32_t symbol;
  // Not final output: the form goes through the same glyph test as any converted text, so a
  // character in it that needs a replacement in its place is reduced further.
  const char32_t* form;
};
constexpr SymbolForm kSymbolForms[] = {
    // Check marks: the square root sign is the PC's.
    {U'\u2713', U"\u221A"},
    {U'\u2714', U"\u221A"},
    {U'\u2611', U"\u221A"},
    {U'\u2705', U"\u221A"},
    {U'\U0001F5F8', U"\u221A"},
    // Crosses and the ballot box with one.
    {U'\u2717', U"x"},
    {U'\u2718', U"x"},
    {U'\u2715', U"x"},
    {U'\u2716', U"x"},
    {U'\u274C', U"x"},
    {U'\u274E', U"x"},
    {U'\u2612', U"x"},
    // Warnings, exclamations and questions.
    {U'\u26A0', U"!"},
    {U'\u2757', U"!"},
    {U'\u2755', U"!"},
    {U'\u2753', U"?"},
    {U'\u2754', U"?"},
    // Arrows: the PC's own arrows, but none that is the escape byte's glyph (the left
    // arrow), which a printer would take for the start of a command.
    {U'\u21D2', U"\u2192"},
    {U'\u21E8', U"\u2192"},
    {U'\u279C', U"\u2192"},
    {U'\u2794', U"\u2192"},
    {U'\u27A1', U"\u2192"},
    {U'\u27F6', U"\u2192"},
    {U'\u2B95', U"\u2192"},
    {U'\u21D0', U"<-"},
    {U'\u21E6', U"<-"},
    {U'\u2B05', U"<-"},
    {U'\u27F5', U"<-"},
    {U'\u21D1', U"\u2191"},
    {U'\u21E7', U"\u2191"},
    {U'\u2B06', U"\u2191"},
    {U'\u21D3', U"\u2193"},
    {U'\u21E9', U"\u2193"},
    {U'\u2B07', U"\u2193"},
    {U'\u21D4', U"\u2194"},
    {U'\u27F7', U"\u2194"},
    {U'\u2B0C', U"\u2194"},
    {U'\u25B6', U">"},
    {U'\u25B8', U">"},
    {U'\u25BA', U">"},
    {U'\u25C0', U"<"},
    {U'\u25C2', U"<"},
    {U'\u25C4', U"<"},
    // Stars and bullets.
    {U'\u2605', U"*"},
    {U'\u2606', U"*"},
    {U'\u2B50', U"*"},
    {U'\u2726', U"*"},
    {U'\u2727', U"*"},
    {U'\u25CF', U"\u2022"},
    {U'\u25C9', U"\u2022"},
    {U'\u26AB', U"\u2022"},
    {U'\u25E6', U"\u2219"},
    {U'\u25AA', U"\u25A0"},
    {U'\u25FE', U"\u25A0"},
    {U'\u25CB', U"o"},
    // Signs that ICU leaves.
    {U'\u2122', U"(TM)"},
    {U'\u20AC', U"EUR"},
    {U'\u2260', U"!="},
    {U'\u2026', U"..."},
    {U'\u2103', U"\u00B0C"},
    {U'\u2212', U"-"},
    {U'\u00D7', U"x"},
};

const char32_t* SymbolFormOf(char32_t ch) {
  // A null result sends the character on to the ICU transforms, so an entry here takes precedence
  // over what ICU would give.
  for (const SymbolForm& s : kSymbolForms) {
    if (s.symbol == ch) return s.form;
  }
  return nullptr;
}

// Characters that only shape the ones around them and are left out: variation
// selectors, the joiners of emoji sequences, skin tones.
bool IsShaping(char32_t ch) {
  return (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0x200C || ch == 0x200D ||
         (ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0100 && ch <= 0xE01EF);
}

// The 26 code points stand for A to Z in order, which lets a flag's letters be computed from their
// distance to the first one.
bool IsRegionalIndicator(char32_t ch) {
  return ch >= 0x1F1E6 && ch <= 0x1F1FF;
}

bool IsLetterLike(char32_t ch) {
  // Must come first: variation selectors are non-spacing marks to ICU, and without this test they
  // would count as part of a word.
  if (IsShaping(ch)) return false;
  const int8_t type = u_charType(static_cast<UChar32>(ch));
  switch (type) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool IsMark(char32_t ch) {
  const int8_t type = u_charType(static_cast<UChar32>(ch));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Spaces and invisible format characters count here too. The kind of the replacement depends on
// it, and so does whether a character may vanish without a name in brackets.
bool IsPunctuationLike(char32_t ch) {
  const int8_t type = u_charType(static_cast<UChar32>(ch));
  switch (type) {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_FORMAT_CHAR:
      return true;
    default:
      return false;
  }
}

// A script whose letters are written in Latin letters word by word: a word of Greek
// keeps none of the Greek letters the PC happens to have.
bool IsOtherScript(UScriptCode script) {
  // Digits and signs shared by many scripts are COMMON and accents are INHERITED, so neither makes
  // a word foreign. INVALID_CODE is what ScriptOf returns when the lookup fails.
  return script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
         script != USCRIPT_INVALID_CODE;
}

UScriptCode ScriptOf(char32_t ch) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(ch), &status);
  return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

// "[party popper]": the character's name, or its code where it has none.
std::u32string StandIn(char32_t ch) {
  char name[128];
  UErrorCode status = U_ZERO_ERROR;
  // The length excludes the terminating zero. A result of 0 means no name, and one as large as the
  // buffer means the name was cut; both fall back to the code, as in "[U+E000]" for a private-use
  // character.
  const int32_t length =
      u_charName(static_cast<UChar32>(ch), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  std::u32string out = U"[";
  if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(sizeof name)) {
    for (int32_t k = 0; k < length; ++k) {
      const char c = name[k];
      // Only A to Z are lowered; digits, hyphens and spaces in the name stay as they are.
      out += static_cast<char32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
    for (const char* c = code; *c != 0; ++c) out += static_cast<char32_t>(*c);
  }
  return out + U"]";
}

icu::UnicodeString ToIcu(const std::u32string& chars) {
  return icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(chars.data()),
                                       static_cast<int32_t>(chars.size()));
}

// ICU holds UTF-16, so the index moves by one or two units per character: U+1F389 takes two.
std::u32string FromIcu(const icu::UnicodeString& text) {
  std::u32string out;
  for (int32_t k = 0; k < text.length();) {
    const UChar32 c = text.char32At(k);
    out += static_cast<char32_t>(c);
    k += U16_LENGTH(c);
  }
  return out;
}

// Keeps the list ascending without duplicates, which LineListText needs to find its ranges.
void AddLine(std::vector<uint32_t>& lines, uint32_t line) {
  const auto at = std::lower_bound(lines.begin(), lines.end(), line);
  if (at == lines.end() || *at != line) lines.insert(at, line);
}

}  // namespace

void Replacements::Add(ReplacementKind kind, uint32_t line) {
  const size_t k = static_cast<size_t>(kind);
  ++count[k];
  AddLine(lines[k], line);
}

size_t Replacements::total() const {
  size_t sum = 0;
  for (size_t c : count) sum += c;
  return sum;
}

Replacements& Replacements::operator+=(const Replacements& other) {
  for (size_t k = 0; k < kReplacementKinds; ++k) {
    count[k] += other.count[k];
    // Inserted one by one rather than appended, because the two lists may overlap or interleave.
    for (uint32_t line : other.lines[k]) AddLine(lines[k], line);
  }
  return *this;
}

std::string CountText(ReplacementKind kind, size_t count) {
  const bool one = count == 1;
  const std::string n = std::to_string(count);
  switch (kind) {
    case ReplacementKind::kPunctuation:
      return n + (one ? " punctuation mark" : " punctuation marks") + " in ASCII";
    case ReplacementKind::kLetter:
      return n + (one ? " letter" : " letters") + " transliterated";
    case ReplacementKind::kSymbol:
      return n + (one ? " symbol" : " symbols") + " as the nearest glyph";
    case ReplacementKind::kStandIn:
      return n + (one ? " character" : " characters") + " as a name in brackets";
  }
  return n;
}

std::string KindText(ReplacementKind kind) {
  switch (kind) {
    case ReplacementKind::kPunctuation:
      return "typographic punctuation is written in ASCII";
    case ReplacementKind::kLetter:
      return "letters that code page 437 lacks are transliterated to Latin letters";
    case ReplacementKind::kSymbol:
      return "symbols are written as the nearest glyph of code page 437";
    case ReplacementKind::kStandIn:
      return "characters that code page 437 cannot show are written as their names in "
             "brackets";
  }
  return "";
}

std::string LineListText(const std::vector<uint32_t>& lines, size_t limit) {
  std::vector<std::string> ranges;
  size_t shown_lines = 0;
  size_t k = 0;
  bool title = false;
  while (k < lines.size()) {
    if (lines[k] == 0) {
      title = true;
      ++k;
      continue;
    }
    size_t end = k + 1;
    while (end < lines.size() && lines[end] == lines[end - 1] + 1) ++end;
    if (ranges.size() == limit) break;
    ranges.push_back(end - k == 1
                         ? std::to_string(lines[k])
                         : std::to_string(lines[k]) + "-" + std::to_string(lines[end - 1]));
    shown_lines += end - k;
    k = end;
  }
  // Counts lines, not ranges, so that "and N more" tells how many lines were left out.
  const size_t body_lines = lines.size() - (title ? 1 : 0);
  std::string text;
  if (title) text = "the title";
  if (ranges.empty()) return text;
  if (title) text += ", ";
  const bool one = body_lines == 1;
  text += one ? "line " : "lines ";
  for (size_t r = 0; r < ranges.size(); ++r) {
    // "and" joins the last range only when nothing was left out; otherwise the "more" part carries
    // it.
    if (r > 0) text += (r + 1 == ranges.size() && shown_lines == body_lines) ? " and " : ", ";
    text += ranges[r];
  }
  if (shown_lines < body_lines) {
    text += " and " + std::to_string(body_lines - shown_lines) + " more";
  }
  return text;
}

struct Transliterator::Transforms {
  std::unique_ptr<icu::Transliterator> to_latin;  // null when ICU's data lacks it
  std::unique_ptr<icu::Transliterator> to_ascii;
  // Not owned: ICU keeps this instance itself, and it must not be deleted.
  const icu::Normalizer2* composed = nullptr;
  // What a run of characters became, and the kinds counted: a text repeats its words,
  // and --split converts the same lines more than once.
  struct Result {
    // The indices count from the start of the run, so a kept result holds wherever the run comes
    // again.
    std::vector<ReplacedChar> chars;
    // Counts without lines, because the same run can come back on another line.
    size_t count[kReplacementKinds];
  };
  // Two tables, since NeedsReplacement judges the same character differently in the title.
  std::unordered_map<std::u32string, Result> results[2];  // outside and in the title
  static constexpr size_t kResultsKept = 1 << 16;
  // So many characters of the runs kept at most: what the results take stays the same
  // for any text.
  static constexpr size_t kCharsKept = 1 << 18;
  // Sums the lengths of the keys in each table; it must go back to 0 whenever its table is
  // cleared.
  size_t chars_kept[2] = {0, 0};
  // A longer run is replaced each time: it seldom comes again, and kept it would hold
  // many times its size.
  static constexpr size_t kLongestKept = 1024;
};

namespace {

// The transforms are slow to make, and the same for every text: made once, on the first
// character that needs one.
Transliterator::Transforms& SharedTransforms() {
  // Initialised on the first call and never deleted, so the reference stays valid until the
  // program ends.
  static Transliterator::Transforms* const shared = [] {
    auto* t = new Transliterator::Transforms();
    UErrorCode status = U_ZERO_ERROR;
    t->to_latin.reset(icu::Transliterator::createInstance("Any-Latin", UTRANS_FORWARD, status));
    // A missing transform is not an error: the pointer stays null, the step that uses it is
    // skipped, and more characters end up as names in brackets.
    if (U_FAILURE(status)) t->to_latin.reset();
    // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
    // before each one.
    status = U_ZERO_ERROR;
    t->to_ascii.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) t->to_ascii.reset();
    status = U_ZERO_ERROR;
    t->composed = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) t->composed = nullptr;
    return t;
  }();
  return *shared;
}

}  // namespace

Transliterator::Transliterator() = default;
Transliterator::~Transliterator() = default;

bool Transliterator::NeedsReplacement(char32_t ch, bool in_title) {
  // False here does not mean that a control character has a usable glyph. ReplaceAll therefore
  // tests for the same ranges itself before it accepts converted text.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;
  const std::optional<uint8_t> byte = ByteOfChar(ch);
  if (!byte) return true;
  // In the title only the line end and the tab are barred; elsewhere any byte that has a name as a
  // format code is.
  if (in_title) return *byte == kCarriageReturn || *byte == kTab;
  return !NameOfFormatCode(*byte).empty();
}

// Converts the character as a run of its own, so neighbours that would draw it into a word have no
// effect. The result can be empty for a character that is simply dropped.
std::u32string Transliterator::ReplacementOf(char32_t ch, bool in_title) {
  Replacements ignored;
  std::u32string out;
  for (const ReplacedChar& r : Replace(std::u32string(1, ch), in_title, 1, ignored)) out += r.ch;
  return out;
}

std::vector<ReplacedChar> Transliterator::Replace(const std::u32string& chars, bool in_title,
                                                  uint32_t line, Replacements& tally) {
  // Text that needs nothing returns here, before the costly transforms are ever made. Control
  // characters pass through unchanged.
  if (std::none_of(chars.begin(), chars.end(),
                   [&](char32_t c) { return NeedsReplacement(c, in_title); })) {
    std::vector<ReplacedChar> out;
    out.reserve(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) out.push_back({chars[i], i});
    return out;
  }
  Transforms& t = SharedTransforms();
  if (chars.size() > Transforms::kLongestKept) {
    Replacements counted;
    std::vector<ReplacedChar> out = ReplaceAll(t, chars, in_title, counted);
    // ReplaceAll counted under a placeholder line, so the counts are added again under the real
    // one.
    for (size_t k = 0; k < kReplacementKinds; ++k) {
      for (size_t n = 0; n < counted.count[k]; ++n)
        tally.Add(static_cast<ReplacementKind>(k), line);
    }
    return out;
  }
  auto& results = t.results[in_title ? 1 : 0];
  auto found = results.find(chars);
  if (found == results.end()) {
    size_t& kept = t.chars_kept[in_title ? 1 : 0];
    // When either limit would be passed the whole table is emptied, not just its oldest entries.
    // Nothing points into it at this moment, as results are returned as copies.
    if (results.size() >= Transforms::kResultsKept ||
        kept + chars.size() > Transforms::kCharsKept) {
      results.clear();
      kept = 0;
    }
    kept += chars.size();
    Replacements counted;
    Transforms::Result result{ReplaceAll(t, chars, in_title, counted), {}};
    for (size_t k = 0; k < kReplacementKinds; ++k) result.count[k] = counted.count[k];
    found = results.emplace(chars, std::move(result)).first;
  }
  // Runs for new and kept results alike, so a repeated run is counted on each line where it
  // appears.
  for (size_t k = 0; k < kReplacementKinds; ++k) {
    for (size_t n = 0; n < found->second.count[k]; ++n) {
      tally.Add(static_cast<ReplacementKind>(k), line);
    }
  }
  return found->second.chars;
}

// Expects any run, even an empty one, and returns results in source order. All the characters that
// come from one word carry the index of its first character, so a position inside a converted word
// cannot be told.
std::vector<ReplacedChar> Transliterator::ReplaceAll(const Transforms& t,
                                                     const std::u32string& chars, bool in_title,
                                                     Replacements& tally) {
  const uint32_t line = 1;  // the counts are the run's; the caller gives them their line
  const size_t n = chars.size();
  std::vector<bool> replace(n);
  // Kept apart from the word marks below: a word may take in characters that need no replacement,
  // and those must not be counted.
  for (size_t i = 0; i < n; ++i) replace[i] = NeedsReplacement(chars[i], in_title);
  std::vector<ReplacedChar> out;

  // A word of another script goes to Latin letters whole; marks go with their letter.
  std::vector<bool> word(n);
  for (size_t i = 0; i < n; ++i) word[i] = replace[i] && IsLetterLike(chars[i]);
  for (size_t i = 0; i < n; ++i) {
    if (!word[i]) continue;
    const UScriptCode script = ScriptOf(chars[i]);
    // Whether a neighbour belongs to the same word. Marks always do; letters do only when both are
    // of the same non-Latin script. In a Latin word just the letter without a glyph is converted,
    // and the rest stays.
    auto joins = [&](size_t k) {
      if (!IsLetterLike(chars[k])) return false;
      const UScriptCode s = ScriptOf(chars[k]);
      return s == USCRIPT_INHERITED || (IsOtherScript(script) && s == script);
    };
    for (size_t k = i; k > 0 && !word[k - 1] && joins(k - 1); --k) word[k - 1] = true;
    for (size_t k = i + 1; k < n && !word[k] && joins(k); ++k) word[k] = true;
    // A Latin base letter does not join by script, so it is added here. For e followed by U+0301
    // the pair can then compose to é, which has a glyph; left alone, the mark would be dropped and
    // a plain e remain.
    if (IsMark(chars[i]) && i > 0 && !word[i - 1] && IsLetterLike(chars[i - 1])) {
      word[i - 1] = true;  // the base letter of a decomposed accent
    }
  }

  // A character of the result as it stands when it has a glyph; else its ASCII form.
  auto put = [&](const std::u32string& text, size_t from, bool& fell_short) {
    for (char32_t c : text) {
      if (!NeedsReplacement(c, in_title) && !(c < 0x20 || (c >= 0x7F && c < 0xA0))) {
        out.push_back({c, from});
        continue;
      }
      // A mark or shaping character left over after conversion has no form of its own and is
      // dropped without a name.
      if (IsMark(c) || IsShaping(c)) continue;
      std::u32string ascii;
      if (t.to_ascii) {
        icu::UnicodeString u = ToIcu(std::u32string(1, c));
        t.to_ascii->transliterate(u);
        ascii = FromIcu(u);
      }
      // All or nothing: if one character of the ASCII form cannot be shown, or the form is empty,
      // the name in brackets takes its place and the caller learns of it through fell_short.
      const bool usable =
          !ascii.empty() && std::none_of(ascii.begin(), ascii.end(), [&](char32_t a) {
            return NeedsReplacement(a, in_title) || a < 0x20 || (a >= 0x7F && a < 0xA0);
          });
      if (usable) {
        for (char32_t a : ascii) out.push_back({a, from});
      } else {
        fell_short = true;
        for (char32_t a : StandIn(c)) out.push_back({a, from});
      }
    }
  };

  size_t i = 0;
  while (i < n) {
    const char32_t c = chars[i];
    if (word[i]) {
      size_t end = i;
      size_t replaced = 0;
      while (end < n && word[end]) replaced += replace[end++] ? 1 : 0;
      icu::UnicodeString u = ToIcu(chars.substr(i, end - i));
      // Composed before the glyph test, so that a letter and its accent are judged as one
      // character.
      if (t.composed != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString composed = t.composed->normalize(u, status);
        if (U_SUCCESS(status)) u = composed;
      }
      std::u32string text = FromIcu(u);
      // When composing alone gave every character a glyph, the Latin transform is skipped and the
      // accents survive.
      const bool whole = std::none_of(text.begin(), text.end(),
                                      [&](char32_t x) { return NeedsReplacement(x, in_title); });
      if (!whole && t.to_latin) {
        t.to_latin->transliterate(u);
        text = FromIcu(u);
      }
      bool fell_short = false;
      put(text, i, fell_short);
      for (size_t k = 0; k < replaced; ++k) {
        tally.Add(fell_short ? ReplacementKind::kStandIn : ReplacementKind::kLetter, line);
      }
      i = end;
      continue;
    }
    if (!replace[i]) {
      out.push_back({c, i});
      ++i;
      continue;
    }
    // Dropped and not counted, since nothing visible is lost.
    if (IsShaping(c)) {
      ++i;
      continue;
    }
    if (IsRegionalIndicator(c)) {
      // A flag is a pair of letters: its country's code.
      std::u32string code = U"[";
      size_t end = i;
      // At most two, so that flags standing side by side stay apart: U+1F1EB U+1F1F7 gives "[FR]"
      // and the next pair starts a new code. A pair counts as one replacement, and a single
      // indicator gives one letter.
      while (end < n && end < i + 2 && IsRegionalIndicator(chars[end])) {
        code += static_cast<char32_t>(U'A' + (chars[end] - 0x1F1E6));
        ++end;
      }
      for (char32_t a : code + U"]") out.push_back({a, i});
      tally.Add(ReplacementKind::kStandIn, line);
      i = end;
      continue;
    }
    if (const char32_t* form = SymbolFormOf(c)) {
      const std::u32string text(form);
      bool fell_short = false;
      put(text, i, fell_short);
      // The kind follows the source character, not its form: the ellipsis U+2026 counts as
      // punctuation, the check mark U+2713 as a symbol.
      tally.Add(IsPunctuationLike(c) ? ReplacementKind::kPunctuation : ReplacementKind::kSymbol,
                line);
      ++i;
      continue;
    }
    std::u32string text(1, c);
    if (t.to_latin) {
      icu::UnicodeString u = ToIcu(text);
      t.to_latin->transliterate(u);
      text = FromIcu(u);
    }
    bool fell_short = false;
    const size_t before = out.size();
    put(text, i, fell_short);
    // Nothing came out, so the character would disappear unnoticed. That is accepted for
    // punctuation, spaces and format characters; anything else gets its name.
    if (out.size() == before && !IsPunctuationLike(c)) {
      for (char32_t a : StandIn(c)) out.push_back({a, i});
      fell_short = true;
    }
    ReplacementKind kind = IsPunctuationLike(c) ? ReplacementKind::kPunctuation
                           : IsLetterLike(c)    ? ReplacementKind::kLetter
                                                : ReplacementKind::kSymbol;
    // Overrides the kind chosen above, so the summary reports what the reader will see.
    if (fell_short) kind = ReplacementKind::kStandIn;
    tally.Add(kind, line);
    ++i;
  }
  return out;
}

}  // namespace selfdoc::pack

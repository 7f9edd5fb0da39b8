/*
 * Turns one character into glyphs of code page 437 through iconv's transliteration. The first
 * Replace call opens a locale and a converter, which later calls share; each conversion puts that
 * locale on the calling thread and takes it off again afterwards.
 */
#include "packer/transliteration.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "packer/cp437.h"

namespace selfdoc::pack {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Sets the thread's locale for as long as it lives.
class LocaleScope {
 public:
  // Without a locale, saved_ stays null and neither constructor nor destructor touches the
  // thread's setting.
  explicit LocaleScope(locale_t locale)
      : saved_(locale != static_cast<locale_t>(0) ? uselocale(locale) : static_cast<locale_t>(0)) {}
  ~LocaleScope() {
    if (saved_ != static_cast<locale_t>(0)) uselocale(saved_);
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  locale_t saved_;
};

}  // namespace

Transliterator::Transliterator() = default;

void Transliterator::Open() {
  // Set before the attempt, so that a failed opening is not tried again for every character.
  opened_ = true;
  for (const char* name : {"C.UTF-8", "C.utf8", ""}) {
    locale_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (locale_ != static_cast<locale_t>(0)) break;
  }
  const LocaleScope scope(locale_);
  converter_ = iconv_open("CP437//TRANSLIT", "UTF-32LE");
}

Transliterator::~Transliterator() {
  if (converter_ != kNoConverter) iconv_close(converter_);
  if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
}

std::optional<std::u32string> Transliterator::Replace(char32_t ch) {
  if (!opened_) Open();
  if (converter_ == kNoConverter) return std::nullopt;
  const LocaleScope scope(locale_);
  // With null buffers iconv only returns to its initial state, so nothing from an earlier
  // character carries over.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  char in[4];
  // Low byte first, as UTF-32LE wants: U+010C goes in as 0C 01 00 00.
  for (int k = 0; k < 4; ++k)
    in[k] = static_cast<char>((static_cast<uint32_t>(ch) >> (8 * k)) & 0xFF);
  char out[32];
  char* in_at = in;
  char* out_at = out;
  size_t in_left = sizeof in;
  size_t out_left = sizeof out;
  // Output that does not fit in the 32 bytes also ends here.
  if (iconv(converter_, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) {
    return std::nullopt;
  }
  const std::string bytes(out, out_at);
  // A question mark is what the library writes when it knows no replacement.
  if (bytes.empty() || bytes.find_first_not_of('?') == std::string::npos) return std::nullopt;
  std::u32string replacement;
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) return std::nullopt;  // control codes are no replacement
    replacement += GlyphOfByte(b);
  }
  return replacement;
}

}  // namespace selfdoc::pack

// The nearest code page 437 form of a character the PC cannot show (C for Č, oe for œ,
// " for a curly quote), as the C library's transliteration gives it.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <optional>
#include <string>

namespace selfdoc::pack {

class Transliterator {
 public:
  Transliterator();
  ~Transliterator();
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  // The characters, each with a glyph of code page 437, that stand for `ch`; nothing
  // when the C library knows no replacement.
  std::optional<std::u32string> Replace(char32_t ch);

 private:
  void Open();  // on first use: most texts need no replacement

  bool opened_ = false;
  // The transliteration tables come from the locale: a UTF-8 locale has them all, the
  // plain C locale only a few, so one is used whatever the user's locale is.
  locale_t locale_ = static_cast<locale_t>(0);
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
};

}  // namespace selfdoc::pack

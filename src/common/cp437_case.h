// Letter case in code page 437: a..z, and the accented and Greek letters that the code
// page holds in both cases (é and É, ñ and Ñ, σ and Σ...). Its other letters (ÿ, à, ß,
// π...) have no partner in it.
#pragma once

#include <cstdint>

namespace selfdoc {

// Lower case, upper case: ü Ü, é É, ä Ä, å Å, ç Ç, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ.
inline constexpr uint8_t kCp437LetterPairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
    {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}};

constexpr uint8_t Cp437Upper(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - ('a' - 'A'));
  for (const auto& pair : kCp437LetterPairs) {
    if (pair[0] == ch) return pair[1];
  }
  return ch;
}

}  // namespace selfdoc

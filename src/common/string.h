// Length-prefixed byte strings of at most 255 characters, the one string type of the
// reader. Fixed storage, no heap: the same code runs where there is no C++ runtime.
#pragma once

#include <cstdint>

namespace selfdoc {

struct String {
  static constexpr uint8_t kMaxLength = 255;

  uint8_t Length = 0;
  uint8_t Chars[kMaxLength] = {};

  constexpr String() = default;

  // From a NUL-terminated literal; longer texts are cut to 255 characters.
  constexpr String(const char* text) {  // NOLINT: implicit on purpose, for literals
    while (text[Length] != '\0' && Length < kMaxLength) {
      Chars[Length] = static_cast<uint8_t>(text[Length]);
      ++Length;
    }
  }

  // Character at 1-based index i (1..Length).
  constexpr uint8_t At(uint16_t i) const { return Chars[i - 1]; }

  constexpr bool Empty() const { return Length == 0; }

  // Appends one character; does nothing once 255 characters are held.
  constexpr void Append(uint8_t ch) {
    if (Length < kMaxLength) Chars[Length++] = ch;
  }

  constexpr void Append(const String& other) {
    for (uint8_t i = 0; i < other.Length; ++i) Append(other.Chars[i]);
  }

  // Keeps at most `max` characters.
  constexpr void CutTo(uint8_t max) {
    if (Length > max) Length = max;
  }

  friend constexpr bool operator==(const String& a, const String& b) {
    if (a.Length != b.Length) return false;
    for (uint8_t i = 0; i < a.Length; ++i) {
      if (a.Chars[i] != b.Chars[i]) return false;
    }
    return true;
  }
};

// One character as a string.
constexpr String CharString(uint8_t ch) {
  String s;
  s.Append(ch);
  return s;
}

constexpr String Concat(const String& a, const String& b) {
  String s = a;
  s.Append(b);
  return s;
}

}  // namespace selfdoc

/*
 * Converts between text and 32-bit numbers, working on unsigned magnitudes so that the lowest
 * negative value needs no signed overflow.
 */
#include "screen/console/console.h"

namespace selfdoc {

namespace {

int DecimalValue(uint8_t ch) {
  return (ch >= '0' && ch <= '9') ? ch - '0' : -1;
}

int HexValue(uint8_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  const uint8_t upper = Console::UpperChar(ch);
  if (upper >= 'A' && upper <= 'F') return upper - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts leading blanks, a sign, then "$" for hexadecimal. On an error `value` stays 0: "12x"
// gives 3, and a lone "-" gives 2, the place where a digit was due.
uint16_t Console::TextToNumber(const String& text, int32_t& value) {
  value = 0;
  uint16_t i = 1;
  const uint16_t n = text.Length;
  while (i <= n && text.At(i) == ' ') ++i;
  bool negative = false;
  if (i <= n && (text.At(i) == '+' || text.At(i) == '-')) {
    negative = text.At(i) == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i <= n && text.At(i) == '$') {
    base = 16;
    ++i;
  }
  // The magnitude may reach 2^31 only for a negative number.
  const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint32_t magnitude = 0;
  const uint16_t first_digit = i;
  for (; i <= n; ++i) {
    const int digit = base == 16 ? HexValue(text.At(i)) : DecimalValue(text.At(i));
    if (digit < 0) return i;
    // Tests before multiplying, so the product cannot overflow. For "2147483648" the tenth digit
    // finds 214748364 above (2147483647 - 8) / 10 = 214748363 and 10 is returned; with a minus
    // sign the limit is one higher and the number passes.
    if (magnitude > (limit - static_cast<uint32_t>(digit)) / base) return i;
    magnitude = magnitude * base + static_cast<uint32_t>(digit);
  }
  if (i == first_digit) return i;  // no digit at all
  value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return 0;
}

String Console::NumberToText(uint32_t value, uint8_t width) {
  uint8_t digits[10];
  uint8_t count = 0;
  // Digits come out lowest first and are appended in reverse. The loop runs at least once, so 0
  // gives "0"; ten places hold the largest value, 4294967295.
  do {
    digits[count++] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  String text;
  // 42 in width 5 gets three blanks; a number wider than the field is not cut.
  for (uint8_t pad = count; pad < width; ++pad) text.Append(' ');
  while (count > 0) text.Append(digits[--count]);
  return text;
}

String Console::NumberToText(int32_t value) {
  if (value >= 0) return NumberToText(static_cast<uint32_t>(value), 0);
  String text("-");
  text.Append(NumberToText(0u - static_cast<uint32_t>(value), 0));
  return text;
}

}  // namespace selfdoc

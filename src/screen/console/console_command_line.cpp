/*
 * Splits the command tail into words, where blanks and control characters separate, and ends the
 * process. Counting and fetching run the same scan, so their word numbers agree.
 */
#include "screen/console/console.h"

namespace selfdoc {

namespace {

bool IsWordSeparator(uint8_t ch) {
  return ch <= ' ';
}

}  // namespace

uint8_t Console::CommandWordCount() {
  const String tail = pc_.CommandTail();
  uint8_t count = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < tail.Length; ++i) {
    const bool separator = IsWordSeparator(tail.Chars[i]);
    if (!separator && !in_word) ++count;
    in_word = !separator;
  }
  return count;
}

// Words count from 1: for " a.txt /p" index 2 gives "/p". Index 0 or one past the last word gives
// an empty text.
String Console::CommandWord(uint8_t index) {
  const String tail = pc_.CommandTail();
  String word;
  uint8_t count = 0;
  bool in_word = false;
  for (uint8_t i = 0; i < tail.Length; ++i) {
    const bool separator = IsWordSeparator(tail.Chars[i]);
    if (!separator && !in_word) ++count;
    in_word = !separator;
    if (in_word && count == index) word.Append(tail.Chars[i]);
  }
  return word;
}

void Console::EndProcess(uint8_t code) {
  pc_.Exit(code);
  // Keeps the [[noreturn]] promise: control cannot reach the caller from here.
  for (;;) {
  }
}

}  // namespace selfdoc

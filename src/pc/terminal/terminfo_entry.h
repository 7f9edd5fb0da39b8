// A terminal's compiled description, read from the terminfo directories: its flags,
// numbers and strings by their place in the standard order, and the extended ones by
// name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc {

// The places in the standard order of the capabilities the reader uses.
namespace terminfo {
enum Flag { kAutoRightMargin = 1, kEatNewlineGlitch = 4, kHasStatusLine = 9, kBackColorErase = 28 };
enum Number { kColumns = 0, kLines = 2, kMaxColors = 13 };
enum String {
  kBell = 1,
  kCarriageReturn = 2,
  kChangeScrollRegion = 3,
  kClearScreen = 5,
  kClrEol = 6,
  kClrEos = 7,
  kColumnAddress = 8,
  kCursorAddress = 10,
  kCursorDown = 11,
  kCursorHome = 12,
  kCursorInvisible = 13,
  kCursorLeft = 14,
  kCursorNormal = 16,
  kCursorUp = 19,
  kDeleteLine = 22,
  kDisStatusLine = 23,
  kEnterBlinkMode = 26,
  kEnterBoldMode = 27,
  kEnterCaMode = 28,
  kEnterReverseMode = 34,
  kEnterUnderlineMode = 36,
  kEraseChars = 37,
  kExitAttributeMode = 39,
  kExitCaMode = 40,
  kFromStatusLine = 47,
  kInsertLine = 53,
  kKeyDc = 59,
  kKeyDown = 61,
  kKeyF0 = 65,  // kf1 to kf10 follow in the order f1, f10, f2, ... f9: see FunctionKey
  kKeyHome = 76,
  kKeyIc = 77,
  kKeyLeft = 79,
  kKeyNpage = 81,
  kKeyPpage = 82,
  kKeyRight = 83,
  kKeyUp = 87,
  kKeypadLocal = 88,
  kKeypadXmit = 89,
  kParmIndex = 109,
  kParmRightCursor = 112,
  kParmRindex = 113,
  kRepeatChar = 121,
  kRestoreCursor = 126,
  kRowAddress = 127,
  kSaveCursor = 128,
  kScrollForward = 129,
  kScrollReverse = 130,
  kToStatusLine = 135,
  kKeyA1 = 139,
  kKeyA3 = 140,
  kKeyB2 = 141,
  kKeyC1 = 142,
  kKeyC3 = 143,
  kKeyBtab = 148,
  kKeyEnd = 164,
  kKeyEnter = 165,
  kKeyFind = 167,
  kKeySelect = 193,
  kKeyF11 = 216,  // kf11 to kf63 follow in order
  kOrigPair = 297,
  kSetForeground = 302,
  kSetBackground = 303,
  kSetAForeground = 359,
  kSetABackground = 360,
};
// The place of kfN, 1 <= n <= 63.
int FunctionKey(int n);
}  // namespace terminfo

class TerminfoEntry {
 public:
  // The description of terminal type `type` from the first place that has one: the
  // folder $TERMINFO, ~/.terminfo, each folder of $TERMINFO_DIRS, /etc/terminfo,
  // /lib/terminfo, /usr/share/terminfo. None for a type no folder has, or a name that
  // could lead out of the folders.
  static std::optional<TerminfoEntry> Find(const std::string& type);
  // A compiled description, with 16-bit or 32-bit numbers, and its extended part if it
  // has one; none if it is not one.
  static std::optional<TerminfoEntry> Parse(std::string file);

  bool Flag(int place) const;
  int Number(int place) const;          // -1 when absent
  std::string String(int place) const;  // empty when absent
  bool ExtendedFlag(std::string_view name) const;
  std::string ExtendedString(std::string_view name) const;

 private:
  struct Extended {
    int name;   // the name's place in file_
    int kind;   // 0 a flag, 1 a number, 2 a string
    int value;  // the flag or number, or the string's place in file_ (-1: absent)
  };
  const Extended* FindExtended(std::string_view name, int kind) const;
  std::string At(int offset) const;

  std::string file_;
  // Where the standard part's sections lie in file_, and how many each holds.
  size_t flags_at_ = 0, numbers_at_ = 0, offsets_at_ = 0, strings_at_ = 0;
  int flag_count_ = 0, number_count_ = 0, number_width_ = 2, string_count_ = 0;
  int strings_size_ = 0;  // the bytes of the strings' table
  std::vector<Extended> extended_;
};

}  // namespace selfdoc

#include "pc/frontend/key_decoder.h"

#include "pc/frontend/glyphs.h"

namespace selfdoc {

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint16_t kAltSpace = KeyWord(scan::kSpace, ' ');

// Alt with a key whose byte is a control code: the extended code the PC gives for it.
bool AltControlKey(uint8_t ch, PcKey& key) {
  switch (ch) {
    case 8:
    case 127:
      key = PcKey::Extended(scan::kBackspace);
      return true;
    case 9:
      key = PcKey::Extended(scan::kAltTab);
      return true;
    case 13:
      key = PcKey::Extended(scan::kEnter);
      return true;
    case kEsc:
      key = PcKey::Extended(scan::kEsc);
      return true;
    default:
      return false;
  }
}

// PC codes of one key, plain and with Shift, Ctrl and Alt.
using ModifiedKey = scan::CursorKey;
using scan::kDelKey, scan::kDownKey, scan::kEndKey, scan::kHomeKey, scan::kInsKey, scan::kLeftKey,
    scan::kPgDnKey, scan::kPgUpKey, scan::kRightKey, scan::kUpKey;

ModifiedKey Function(int n) {
  return {{scan::FunctionKey(n, scan::kPlain), scan::FunctionKey(n, scan::kShifted),
           scan::FunctionKey(n, scan::kCtrl), scan::FunctionKey(n, scan::kAlt)}};
}

// A plain character the keyboard gives for one byte below 128.
PcKey FromAscii(uint8_t ch) {
  switch (ch) {
    case 3:
      return PcKey::Break();
    case 0:
      return PcKey::Extended(scan::kCtrlTwo);
    case 127:
      return PcKey::Char(8);  // the Backspace key, whichever byte the terminal sends
    default:
      return PcKey::Char(ch);
  }
}

// Alt with a letter or digit, as the PC's keyboard gives it.
bool AltKey(uint8_t ch, PcKey& key) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  if (ch >= 'A' && ch <= 'Z') {
    key = PcKey::Extended(scan::kLetters[ch - 'A']);
  } else if (ch >= '0' && ch <= '9') {
    key = PcKey::Extended(scan::AltDigit(static_cast<uint8_t>(ch - '0')));
  } else {
    return false;
  }
  return true;
}

}  // namespace

KeyDecoder::KeyDecoder() {
  // The modifier parameters of the convention: 2 Shift, 5 Ctrl, 3 Alt.
  const std::pair<int, int> modifiers[] = {{2, 1}, {5, 2}, {3, 3}};
  auto add = [&](const std::string& bytes, uint8_t scan) {
    sequences_[bytes] = PcKey::Extended(scan);
  };
  // Keys ending in a letter: CSI letter and SS3 letter plain, CSI 1 ; m letter modified.
  const std::pair<char, ModifiedKey> letter_keys[] = {
      {'A', kUpKey},      {'B', kDownKey},   {'C', kRightKey},   {'D', kLeftKey},
      {'H', kHomeKey},    {'F', kEndKey},    {'P', Function(1)}, {'Q', Function(2)},
      {'R', Function(3)}, {'S', Function(4)}};
  for (const auto& [letter, key] : letter_keys) {
    alt_scans_[key.codes[0]] = key.codes[3];
    if (letter < 'P') add(std::string("\033[") + letter, key.codes[0]);
    add(std::string("\033O") + letter, key.codes[0]);
    for (const auto& [parameter, index] : modifiers) {
      add("\033[1;" + std::to_string(parameter) + letter, key.codes[index]);
    }
  }
  // Keys ending in a tilde: CSI n ~ plain, CSI n ; m ~ modified.
  const std::pair<int, ModifiedKey> tilde_keys[] = {
      {1, kHomeKey},     {2, kInsKey},       {3, kDelKey},       {4, kEndKey},
      {5, kPgUpKey},     {6, kPgDnKey},      {7, kHomeKey},      {8, kEndKey},
      {11, Function(1)}, {12, Function(2)},  {13, Function(3)},  {14, Function(4)},
      {15, Function(5)}, {17, Function(6)},  {18, Function(7)},  {19, Function(8)},
      {20, Function(9)}, {21, Function(10)}, {23, Function(11)}, {24, Function(12)}};
  for (const auto& [number, key] : tilde_keys) {
    alt_scans_[key.codes[0]] = key.codes[3];
    const std::string n = std::to_string(number);
    add("\033[" + n + "~", key.codes[0]);
    for (const auto& [parameter, index] : modifiers) {
      add("\033[" + n + ";" + std::to_string(parameter) + "~", key.codes[index]);
    }
  }
  // Ctrl-PgUp and Ctrl-PgDn as some terminals send them; Shift-Tab.
  add("\033[5^", kPgUpKey.codes[2]);
  add("\033[6^", kPgDnKey.codes[2]);
  add("\033[Z", scan::kShiftTab);
  // The keypad's Enter in keypad mode.
  sequences_["\033OM"] = PcKey::Char(13);
}

void KeyDecoder::Add(const std::string& bytes, PcKey key) {
  if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != kEsc) return;
  sequences_[bytes] = key;
}

void KeyDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<PcKey>& keys) {
  pending_.append(reinterpret_cast<const char*>(bytes), count);
  while (!pending_.empty() && DecodeOne(false, keys) == Step::kDone) {
  }
}

void KeyDecoder::Expire(std::vector<PcKey>& keys) {
  while (!pending_.empty()) DecodeOne(true, keys);
}

KeyDecoder::Step KeyDecoder::DecodeOne(bool expired, std::vector<PcKey>& keys) {
  const uint8_t first = static_cast<uint8_t>(pending_[0]);
  if (first == kEsc) return DecodeEscape(expired, keys);
  if (first >= 0x80) return DecodeUtf8(expired, keys);
  keys.push_back(FromAscii(first));
  pending_.erase(0, 1);
  return Step::kDone;
}

KeyDecoder::Match KeyDecoder::LongestKnown(size_t from) const {
  Match match;
  const std::string_view rest = std::string_view(pending_).substr(from);
  for (auto it = sequences_.lower_bound(std::string(rest.substr(0, 1))); it != sequences_.end();
       ++it) {
    const std::string& s = it->first;
    if (s[0] != rest[0]) break;
    const size_t common = std::min(s.size(), rest.size());
    if (s.compare(0, common, rest.substr(0, common)) != 0) continue;
    if (s.size() <= rest.size()) {
      match.length = std::max(match.length, s.size());
    } else {
      match.longer_possible = true;
    }
  }
  return match;
}

PcKey KeyDecoder::WithAlt(const PcKey& key, bool& has_alt) const {
  has_alt = true;
  if (key.word == PcKey::Char(13).word) return PcKey::Extended(scan::kEnter);
  if ((key.word & 0xFF) == 0) {
    const auto it = alt_scans_.find(static_cast<uint8_t>(key.word >> 8));
    if (it != alt_scans_.end()) return PcKey::Extended(it->second);
  }
  has_alt = false;
  return key;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool expired, std::vector<PcKey>& keys) {
  // The longest known sequence at the start; wait while a longer one may still come.
  const Match match = LongestKnown(0);
  if (match.longer_possible && !expired) return Step::kNeedMore;
  if (match.length > 0) {
    keys.push_back(sequences_.at(pending_.substr(0, match.length)));
    pending_.erase(0, match.length);
    return Step::kDone;
  }
  if (pending_.size() == 1) {
    if (!expired) return Step::kNeedMore;
    keys.push_back(PcKey::Char(kEsc));  // a lone Esc
    pending_.erase(0, 1);
    return Step::kDone;
  }
  const uint8_t second = static_cast<uint8_t>(pending_[1]);
  if (second == '[') {
    // A control sequence nobody knows: parameters up to a final byte, all dropped. An
    // Esc must not come out of it, for Esc ends the reader.
    for (size_t i = 2; i < pending_.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(pending_[i]);
      if (b >= 0x40 && b <= 0x7E) {
        pending_.erase(0, i + 1);
        return Step::kDone;
      }
      if (b < 0x20 || b > 0x7E) {  // not a sequence after all
        pending_.erase(0, i);
        return Step::kDone;
      }
    }
    if (!expired) return Step::kNeedMore;
    pending_.clear();
    return Step::kDone;
  }
  if (second == 'O') {
    if (pending_.size() == 2 && !expired) return Step::kNeedMore;
    if (pending_.size() > 2) {
      const uint8_t third = static_cast<uint8_t>(pending_[2]);
      if (third >= 0x40 && third <= 0x7E) {  // an unknown key of the keypad's kind
        pending_.erase(0, 3);
        return Step::kDone;
      }
    }
  }
  // Esc right in front of a character: the terminal's way of sending Alt with it.
  if (second == ' ') {
    keys.push_back({PcKey::Kind::kKey, kAltSpace});
    pending_.erase(0, 2);
    return Step::kDone;
  }
  if (second > 0x20 && second < 0x7F) {
    PcKey key;
    if (AltKey(second, key)) keys.push_back(key);
    pending_.erase(0, 2);
    return Step::kDone;
  }
  // Esc in front of a key's own sequence: Alt with that key, where the PC has a code for it.
  if (second == kEsc) {
    if (pending_.size() == 2 && !expired) return Step::kNeedMore;
    const Match sequence = LongestKnown(1);
    if (sequence.longer_possible && !expired) return Step::kNeedMore;
    if (sequence.length > 0) {
      bool has_alt = false;
      const PcKey key = WithAlt(sequences_.at(pending_.substr(1, sequence.length)), has_alt);
      if (has_alt) keys.push_back(key);
      pending_.erase(0, 1 + sequence.length);
      return Step::kDone;
    }
  }
  // Alt with Backspace, Tab, Enter or Esc; Esc before any other control byte is Esc on
  // its own.
  PcKey key;
  if (AltControlKey(second, key)) {
    keys.push_back(key);
    pending_.erase(0, 2);
    return Step::kDone;
  }
  keys.push_back(PcKey::Char(kEsc));
  pending_.erase(0, 1);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(bool expired, std::vector<PcKey>& keys) {
  const uint8_t lead = static_cast<uint8_t>(pending_[0]);
  size_t length = 0;
  char32_t ch = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    ch = lead & 0x07;
  } else {
    pending_.erase(0, 1);  // not the start of a character
    return Step::kDone;
  }
  for (size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) {
      if (!expired) return Step::kNeedMore;
      pending_.clear();
      return Step::kDone;
    }
    const uint8_t b = static_cast<uint8_t>(pending_[i]);
    if ((b & 0xC0) != 0x80) {
      pending_.erase(0, i);  // broken: drop the bytes before this one
      return Step::kDone;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  pending_.erase(0, length);
  const int code = Cp437FromUnicode(ch);
  if (code >= 0) keys.push_back(PcKey::Char(static_cast<uint8_t>(code)));
  return Step::kDone;
}

}  // namespace selfdoc

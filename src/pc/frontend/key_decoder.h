// Terminal input as the PC's keyboard gives it: a key with a character as that
// character (code page 437), a key without one as character 0 and its scan code, Ctrl-C
// as Ctrl-Break. The decoder reads the terminal's bytes as they come; a sequence that
// may go on waits for more bytes until the caller says none came in time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/pc_keys.h"

namespace selfdoc {

class KeyDecoder {
 public:
  // Knows the sequences of the common terminal convention for the cursor and editing
  // keys and F1..F12, plain and with Shift, Ctrl or Alt.
  KeyDecoder();

  // Teaches one more sequence, from the terminal's description. Sequences that do not
  // start with Esc are taken as the characters they are.
  void Add(const std::string& bytes, PcKey key);

  // Decodes the bytes; the keys are appended to `keys`. An unfinished sequence or
  // character is kept for the next call.
  void Feed(const uint8_t* bytes, size_t count, std::vector<PcKey>& keys);
  void Feed(const std::string& bytes, std::vector<PcKey>& keys) {
    Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), keys);
  }
  // Bytes of an unfinished sequence are waiting.
  bool Pending() const { return !pending_.empty(); }
  // No more bytes came in time: what waits is decoded as it stands (a lone Esc is Esc).
  void Expire(std::vector<PcKey>& keys);

 private:
  enum class Step { kNeedMore, kDone };
  // The longest known sequence that pending_ holds from `from` on, and whether a longer
  // one may still come.
  struct Match {
    size_t length = 0;
    bool longer_possible = false;
  };
  Match LongestKnown(size_t from) const;
  // The key with Alt held, as the PC gives it; `has_alt` false when the PC has no code.
  PcKey WithAlt(const PcKey& key, bool& has_alt) const;
  // Decodes from the start of pending_; removes what it used.
  Step DecodeOne(bool expired, std::vector<PcKey>& keys);
  Step DecodeEscape(bool expired, std::vector<PcKey>& keys);
  Step DecodeUtf8(bool expired, std::vector<PcKey>& keys);

  std::map<std::string, PcKey> sequences_;
  std::map<uint8_t, uint8_t> alt_scans_;  // a key's plain scan code to its code with Alt
  std::string pending_;
};

}  // namespace selfdoc

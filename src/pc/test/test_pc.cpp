/*
 * Plays a PC for tests: keys come from a script, sleeping only advances a counter, and standard
 * output is kept in memory. The press methods queue entries in script_; WaitForKey and PollKeys
 * take them from the front, passing each through Release. Sleep also records the screen at each
 * pause, as cells that RowText can read.
 */
#include "pc/test/test_pc.h"

#include "common/screen_geometry.h"

namespace selfdoc {

uint16_t MemoryPrinter::Write(const uint8_t* data, size_t count) {
  if (write_error != 0) return write_error;
  bytes.append(reinterpret_cast<const char*>(data), count);
  return 0;
}

TestPc::TestPc(Adapter adapter) : PosixPc(adapter) {}

void TestPc::Type(const std::string& text) {
  for (unsigned char c : text) PressChar(c);
}

void TestPc::Press(uint8_t scan_code) {
  script_.push_back({static_cast<uint16_t>(scan_code << 8), false, kOnlyWhenWaited});
}

void TestPc::PressChar(uint8_t ch, uint8_t scan_code) {
  script_.push_back({static_cast<uint16_t>((scan_code << 8) | ch), false, kOnlyWhenWaited});
}

void TestPc::PressBreak() {
  script_.push_back({0, true, kOnlyWhenWaited});
}

void TestPc::PressAfterPolls(uint32_t polls, uint16_t key_word) {
  script_.push_back({key_word, false, polls});
}

void TestPc::PressBreakAfterPolls(uint32_t polls) {
  script_.push_back({0, true, polls});
}

void TestPc::Script(const std::vector<Key>& keys) {
  for (const Key& key : keys) {
    if (key.extended) {
      Press(key.code);
    } else {
      PressChar(key.code);
    }
  }
}

void TestPc::Release(const Scripted& key) {
  // Delays count from the previous release, not from the start of the script.
  polls_since_release_ = 0;
  if (key.is_break) {
    PushBreak();
  } else {
    PushKey(key.key_word);
  }
}

void TestPc::WaitForKey() {
  if (script_.empty()) throw KeysExhausted{};
  // Waiting lets the time pass that a delayed key needs.
  Release(script_.front());
  script_.pop_front();
}

void TestPc::PollKeys() {
  ++polls_;
  ++polls_since_release_;
  if (script_.empty()) return;
  const uint32_t after = script_.front().after_polls;
  // With after_polls 2, two polls pass and the third releases the key. An entry kept for a wait
  // holds back those behind it, however many polls go by.
  if (after != kOnlyWhenWaited && polls_since_release_ > after) {
    Release(script_.front());
    script_.pop_front();
  }
}

void TestPc::Sleep(uint16_t ms) {
  // Recorded before the clock moves, so the entry holds the time the pause began.
  waits_.push_back({clock_ms_, ms, Cells(), bells_});
  clock_ms_ += ms;
}

uint16_t TestPc::WriteStandardOutput(const uint8_t* bytes, uint16_t count) {
  if (fail_stdout_) return kErrorDiskFull;
  stdout_.append(reinterpret_cast<const char*>(bytes), count);
  return 0;
}

std::vector<uint16_t> TestPc::Cells() const {
  std::vector<uint16_t> cells;
  cells.reserve(kScreenColumns * kScreenRows);
  for (uint8_t row = 1; row <= 25; ++row) {
    for (uint8_t column = 1; column <= 80; ++column) cells.push_back(Cell(column, row));
  }
  return cells;
}

std::string TestPc::RowText(const std::vector<uint16_t>& cells, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    // Rows count from 1 but columns here from 0, so row 2 starts at cell 80. The mask keeps the
    // character byte.
    text.push_back(static_cast<char>(cells[(row - 1) * 80 + column] & 0xFF));
  }
  return text;
}

std::string TestPc::RowText(int row) const {
  return RowText(Cells(), row);
}

}  // namespace selfdoc

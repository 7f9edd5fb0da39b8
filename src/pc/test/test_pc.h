// The test PC: the machine on the POSIX host with a scripted keyboard, a virtual clock,
// and the bell, the exit code, standard output and the printer captured, so that a test runs the
// whole reader in-process and reads its screen memory cell by cell.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/pc_keys.h"
#include "pc/machine/printer_port.h"
#include "pc/posix/posix_pc.h"

namespace selfdoc {

// Thrown by Exit: ends an in-process run where the real program would end the process.
struct ProcessEnded {
  uint8_t code;
};

// Thrown when the reader waits for a key and the script has none left.
struct KeysExhausted {};

// One scripted key: a key without a character (its scan code), or a plain key (its
// character).
struct Key {
  bool extended;
  uint8_t code;
};
constexpr Key Ext(uint8_t scan_code) {
  return {true, scan_code};
}
constexpr Key Plain(uint8_t ch) {
  return {false, ch};
}

// A printer in memory.
class MemoryPrinter : public PrinterPort {
 public:
  bool ready = true;
  bool previews_pages = false;  // as the web page's printer does
  // The DOS error codes that opening, each write and closing give (0: success).
  uint16_t open_error = 0, write_error = 0, close_error = 0;
  std::string bytes;
  int opens = 0, closes = 0, cancels = 0;

  bool Ready() override { return ready; }
  uint16_t Open() override {
    ++opens;
    return open_error;
  }
  uint16_t Write(const uint8_t* data, size_t count) override;
  uint16_t Close() override {
    ++closes;
    return close_error;
  }
  uint16_t Cancel() override {
    ++cancels;
    return Close();
  }
  bool PreviewsPages() override { return previews_pages; }
};

class TestPc : public PosixPc {
 public:
  explicit TestPc(Adapter adapter = Adapter::kVga);

  // The keyboard script. Keys reach the buffer when the reader waits for one. A key queued
  // "after polls" also arrives once the reader has polled the keyboard that many times
  // without waiting, so a test can press Esc in the middle of a print run.
  static constexpr uint32_t kOnlyWhenWaited = 0xFFFFFFFF;
  void Type(const std::string& text);  // plain keys, one per byte
  void Press(uint8_t scan_code);       // a key without a character
  void PressChar(uint8_t ch, uint8_t scan_code = 0);
  void PressBreak();
  void PressAfterPolls(uint32_t polls, uint16_t key_word);
  void PressBreakAfterPolls(uint32_t polls);
  void Script(const std::vector<Key>& keys);

  uint64_t ClockMs() const { return clock_ms_; }
  int Bells() const { return bells_; }
  const std::string& StandardOutput() const { return stdout_; }
  void FailStandardOutput(bool fail) { fail_stdout_ = fail; }
  size_t ScriptLeft() const { return script_.size(); }
  uint64_t Polls() const { return polls_; }
  const std::vector<ScrollEvent>& Scrolls() const { return scrolls_; }

  // Screen snapshots taken at every timed wait, with the clock before the wait.
  struct Wait {
    uint64_t at_ms;
    uint16_t ms;
    std::vector<uint16_t> cells;  // 80 x 25, row by row
    int bells;
  };
  const std::vector<Wait>& Waits() const { return waits_; }

  // Row text of a snapshot or of the screen now (characters only).
  static std::string RowText(const std::vector<uint16_t>& cells, int row);
  std::string RowText(int row) const;
  std::vector<uint16_t> Cells() const;

 protected:
  void WaitForKey() override;
  void PollKeys() override;
  void Sleep(uint16_t ms) override;
  void Bell() override { ++bells_; }
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
  void ScreenScrolled(const ScrollEvent& event) override { scrolls_.push_back(event); }
  [[noreturn]] void EndProgram(uint8_t code) override { throw ProcessEnded{code}; }

 private:
  struct Scripted {
    uint16_t key_word;
    bool is_break;
    uint32_t after_polls;
  };
  void Release(const Scripted& key);

  std::deque<Scripted> script_;
  uint64_t clock_ms_ = 0;
  uint64_t polls_ = 0;
  uint64_t polls_since_release_ = 0;
  int bells_ = 0;
  std::string stdout_;
  bool fail_stdout_ = false;
  std::vector<Wait> waits_;
  std::vector<ScrollEvent> scrolls_;
};

}  // namespace selfdoc

// The controlling terminal: the surface the presenter draws on, and the keys typed on
// it. It runs on /dev/tty, so standard input and output stay free for the program; it
// takes the terminal's description from terminfo (or, where terminfo does not know the
// terminal, the common convention), and gives the terminal back as it was
// on Close, at exit, and through the guard on a signal or a crash.
#pragma once

#include <termios.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "pc/hosted/key_decoder.h"
#include "pc/hosted/presenter.h"
#include "pc/hosted/terminal_output.h"

namespace selfdoc {

class Terminal : public Surface {
 public:
  Terminal() = default;
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes over the controlling terminal. On failure returns false and tells why.
  bool Open(std::string& error);
  // Gives the terminal back as it was found. Does nothing when not open.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The terminal shows the program on a screen of its own and the user's screen again
  // at Close.
  bool HasAlternateScreen() const { return alternate_screen_; }

  // Input: waits up to timeout_ms (-1: as long as it takes; 0: not at all).
  struct Input {
    enum class Kind { kNone, kKey, kRedraw };  // kRedraw: resized, or continued after a stop
    Kind kind = Kind::kNone;
    PcKey key;
  };
  Input Read(int timeout_ms);
  void Bell();

  // Surface.
  int Columns() const override;
  int Rows() const override;
  void Clear() override;
  bool ClearTo(const CellStyle& style) override;
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void PutText(int column, int row, const std::string& text) override;
  bool CanScroll() const override;
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override;
  void SetCursor(bool visible, int column, int row) override;
  void Flush() override;

 private:
  void LearnKeys();
  // The key that the terminal's line modes make the suspend signal (Ctrl-Z).
  bool IsSuspendKey(const PcKey& key) const;
  // Given back at a stop and not yet taken again.
  bool Stopped() const;
  void UpdateSize();
  void Write(const std::string& bytes);
  [[noreturn]] void HungUp();

  int fd_ = -1;
  int wake_read_ = -1, wake_write_ = -1;
  termios saved_modes_{};
  termios raw_modes_{};
  bool alternate_screen_ = false;
  bool described_ = false;  // the terminfo database describes the terminal
  std::unique_ptr<TerminalWriter> writer_;
  KeyDecoder decoder_;
  std::deque<PcKey> keys_;
  int64_t last_input_ms_ = 0;  // when the last bytes came
};

}  // namespace selfdoc

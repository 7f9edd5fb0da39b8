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
#include <optional>
#include <string>

#include "pc/frontend/key_decoder.h"
#include "pc/terminal/terminal_device.h"
#include "pc/terminal/terminal_writer.h"
#include "pc/terminal/terminfo_entry.h"

namespace selfdoc {

class Terminal : public TerminalDevice {
 public:
  Terminal() = default;
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // ScreenLoop::Device.
  bool Open(std::string& error) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  bool HasAlternateScreen() const override { return alternate_screen_; }
  Input Read(int timeout_ms) override;
  void Bell() override;
  int64_t Milliseconds() override;
  void Pause(int ms) override;
  void Echo(const std::string& lines) override;

  // Surface.
  int Columns() const override;
  int Rows() const override;
  void Clear() override;
  bool ClearTo(const CellStyle& style) override;
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void DrawRowAside(int row, const TerminalCell* cells, const bool* changed, int count) override;
  void ExpectScrolls(int top, int bottom) override;
  void PutText(int column, int row, const std::string& text) override;
  bool CanScroll() const override;
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override;
  void SetCursor(bool visible, int column, int row) override;
  void SetTitle(const std::string& codes) override;
  void Flush() override;

 private:
  KeyDecoder& Decoder();
  bool DecoderPending() const;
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
  std::optional<TerminfoEntry> description_;  // the terminal's compiled description
  std::unique_ptr<TerminalWriter> writer_;
  std::unique_ptr<KeyDecoder> decoder_;
  std::deque<PcKey> keys_;
  int64_t last_input_ms_ = 0;  // when the last bytes came
};

}  // namespace selfdoc

// The Windows console the reader runs on: its keyboard, as BIOS key words, and its
// screen buffer, as the presenter's surface (virtual terminal sequences where the console
// takes them, character cells where it does not). It works on the console itself
// (CONIN$ and CONOUT$), so standard input and output stay free for the program, and
// makes a console when the program has none. Whatever it changes (the modes, the code
// pages, the cursor, the title, what the window shows) is given back on every way out:
// at Close, at exit, when the console's window is closed, and on a crash.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/frontend/screen_loop.h"
#include "pc/frontend/surface.h"
#include "pc/windows/cell_screen.h"
#include "pc/windows/console_keys.h"
#include "pc/windows/vt_screen.h"

namespace selfdoc::windows_console {

class ConsoleDevice : public ScreenLoop::Device, private TextConsole {
 public:
  // Open shows `title` in the console's title bar; `cells` chooses character cells even
  // where the console takes virtual terminal sequences.
  ConsoleDevice(std::u16string title, bool cells);
  ~ConsoleDevice();
  ConsoleDevice(const ConsoleDevice&) = delete;
  ConsoleDevice& operator=(const ConsoleDevice&) = delete;

  // ScreenLoop::Device. kRedraw: the window changed size.
  bool Open(std::string& error) override;
  void Close() override;
  Surface& Screen() override;
  // The console's own window is kept and put back, where no alternate screen is used.
  bool HasAlternateScreen() const override { return true; }
  Input Read(int timeout_ms) override;
  void Bell() override;
  int64_t Milliseconds() override;
  void Pause(int ms) override;
  // On the console; on standard error where there is none.
  void Echo(const std::string& lines) override;

  bool IsOpen() const { return open_; }
  bool UsesSequences() const { return vt_ != nullptr; }

  // Ctrl-C or Ctrl-Break as the console's signal (from any thread).
  void Interrupt();

 private:
  // TextConsole.
  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void WriteText(const std::u16string& text) override;

  struct Saved;
  // Reads the window's place and size; true when it changed.
  bool UpdateWindow();
  // Makes the window of a console of the reader's own at least 80 x 25.
  void EnlargeOwnWindow();
  // One input event, if any waits; returns true when it gave something.
  bool TakeEvent(Input& input);
  static Input KeyInput(const PcKey& key);
  void GiveBack();
  // Writes an escape sequence to the terminal behind a console drawn in cells, where the
  // console takes sequences; false where it does not.
  bool WriteSequence(const char16_t* sequence);

  const std::u16string title_;
  const bool cells_only_;
  void* input_ = nullptr;
  void* output_ = nullptr;
  void* wake_ = nullptr;
  bool open_ = false;
  std::atomic<bool> given_back_{false};
  std::atomic<bool> break_pending_{false};
  std::unique_ptr<Saved> saved_;
  std::unique_ptr<VtScreen> vt_;
  std::unique_ptr<CellScreen> cells_;
  int left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
  int64_t last_size_check_ms_ = 0;
  PcKey repeated_ = PcKey::None();
  int repeats_left_ = 0;
};

}  // namespace selfdoc::windows_console

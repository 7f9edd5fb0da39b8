// A small terminal emulation for the benchmarks: an 80 x 25 xterm-like screen that takes
// the bytes a program writes (UTF-8 text, the control characters, and the escape
// sequences that xterm-256color's description holds) and keeps the cells, the cursor, the
// current look and the scroll region, so that the benchmark knows what the terminal shows
// before and after each key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace selfdoc::bench {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

enum LookFlag : unsigned {
  kBold = 1,
  kDim = 2,
  kItalic = 4,
  kUnderline = 8,
  kBlink = 16,
  kReverse = 32,
  kInvisible = 64,
};

// The attributes the terminal draws a character with. Colours are terminal colour
// numbers 0..255, or -1 for the terminal's own.
struct Look {
  int fg = -1, bg = -1;
  unsigned flags = 0;
  friend bool operator==(const Look&, const Look&) = default;
};

struct Cell {
  char32_t ch = ' ';
  Look look;
};

// Whether two cells look the same on the screen: a blank's foreground and most of its
// flags do not show, reverse swaps the colours, and an invisible character is a blank.
bool LooksSame(const Cell& a, const Cell& b);

// The blank that erasing with `look` leaves (the terminal erases in the background).
Cell ErasedBlank(const Look& look);

// What the terminal keeps besides the cells.
struct TerminalState {
  int column = 0, row = 0;    // 0-based
  bool pending_wrap = false;  // a character was written in the last column
  Look look;
  int top = 0, bottom = kRows - 1;  // the scroll region
  bool cursor_visible = true;
  char32_t last_printed = ' ';
};

struct ScreenImage {
  std::array<Cell, kColumns * kRows> cells;
  TerminalState state;
  const Cell& at(int column, int row) const { return cells[row * kColumns + column]; }
  Cell& at(int column, int row) { return cells[row * kColumns + column]; }
};

class TerminalScreen {
 public:
  void Feed(std::string_view bytes);
  const ScreenImage& image() const { return image_; }
  ScreenImage& image() { return image_; }

 private:
  void Print(char32_t ch);
  void LineFeed();
  void ReverseIndex();
  void ScrollRegion(int lines, bool up);
  void Erase(int from_column, int from_row, int to_column, int to_row);  // inclusive
  void Csi(char final_byte);
  void Sgr();
  int Param(size_t i, int fallback) const;

  ScreenImage image_;
  enum class Mode { kGround, kEscape, kCharset, kCsi, kString } mode_ = Mode::kGround;
  std::vector<int> params_;
  bool private_ = false, string_escape_ = false;
  bool intermediate_ = false;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
  // What ESC 7 saved and ESC 8 gives back: the cursor, its pending wrap and the look.
  struct Saved {
    int column = 0, row = 0;
    bool pending_wrap = false;
    Look look;
  } saved_;
};

}  // namespace selfdoc::bench

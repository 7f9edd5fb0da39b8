/*
 * Plays a byte stream of terminal sequences onto a screen image, and decides when two cells look
 * alike to a viewer. Feed is a state machine over single bytes: it prints characters, acts on
 * control characters, or gathers the parameters of a sequence and hands them to Csi, which passes
 * attribute changes on to Sgr. Its mode and partial values are members, so a sequence or a UTF-8
 * character may be split between calls. Cursor, look, scroll region and pending wrap are kept in
 * the image's state, which the printing, scrolling and erasing code shares.
 */
#include "terminal_screen.h"

#include <algorithm>

namespace selfdoc::bench {

namespace {

// A cell as it shows: colours after reverse (the terminal's own foreground 256, its own
// background 257), and for a blank only what a blank shows.
struct Shown {
  char32_t ch;
  int fg, bg;
  unsigned flags;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The defaults get two different numbers outside the 0 to 255 palette, so a reversed default cell
// (257 on 256) differs from a plain one (256 on 257). Reverse is applied before the blank test
// because it can bring the foreground into the background, which a blank does show. A blank then
// drops its foreground and every flag but underline, so a bold red space equals a plain one.
Shown ShownOf(const Cell& cell) {
  Shown s{cell.ch, cell.look.fg < 0 ? 256 : cell.look.fg, cell.look.bg < 0 ? 257 : cell.look.bg,
          cell.look.flags};
  if (s.flags & kReverse) std::swap(s.fg, s.bg);
  if (s.flags & kInvisible) s.ch = ' ';
  s.flags &= ~(kReverse | kInvisible);
  if (s.ch == ' ') {
    s.fg = 0;
    s.flags &= kUnderline;
  }
  return s;
}

}  // namespace

bool LooksSame(const Cell& a, const Cell& b) {
  return ShownOf(a) == ShownOf(b);
}

// Only the background carries over: an underline or reverse in the current look leaves no mark on
// erased cells.
Cell ErasedBlank(const Look& look) {
  Cell blank;
  blank.look.bg = look.bg;
  return blank;
}

void TerminalScreen::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    switch (mode_) {
      case Mode::kGround:
        // Each continuation byte adds six bits: E2 96 88 goes 0x2, 0x96, 0x2588, and is printed
        // when the count reaches 0.
        if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
          utf8_ = (utf8_ << 6) | (b & 0x3F);
          if (--utf8_left_ == 0) Print(utf8_);
          continue;
        }
        // Any other byte abandons an unfinished character; a continuation byte with nothing to
        // continue matches no branch below and is dropped.
        utf8_left_ = 0;
        if (b == 0x1B) {
          mode_ = Mode::kEscape;
        } else if (b == '\r') {
          image_.state.column = 0;
          image_.state.pending_wrap = false;
        } else if (b == '\n' || b == 0x0B || b == 0x0C) {
          LineFeed();
        } else if (b == '\b') {
          image_.state.column = std::max(image_.state.column - 1, 0);
          image_.state.pending_wrap = false;
        } else if (b >= 0xF0) {
          utf8_ = b & 0x07;
          utf8_left_ = 3;
        } else if (b >= 0xE0) {
          utf8_ = b & 0x0F;
          utf8_left_ = 2;
        } else if (b >= 0xC0) {
          utf8_ = b & 0x1F;
          utf8_left_ = 1;
        } else if (b >= 0x20 && b < 0x7F) {
          Print(b);
        }
        break;
      case Mode::kEscape:
        // Set first, so that an escape not listed below ends after this one byte.
        mode_ = Mode::kGround;
        if (b == '[') {
          mode_ = Mode::kCsi;
          params_.clear();
          private_ = intermediate_ = false;
        } else if (b == ']' || b == 'P' || b == '_' || b == '^') {
          mode_ = Mode::kString;
          string_escape_ = false;
        } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '#') {
          mode_ = Mode::kCharset;
        } else if (b == 'M') {
          ReverseIndex();
        } else if (b == 'D') {
          LineFeed();
        } else if (b == 'E') {
          LineFeed();
          image_.state.column = 0;
        } else if (b == '7') {
          saved_ = {image_.state.column, image_.state.row, image_.state.pending_wrap,
                    image_.state.look};
        } else if (b == '8') {
          image_.state.column = saved_.column;
          image_.state.row = saved_.row;
          image_.state.pending_wrap = saved_.pending_wrap;
          image_.state.look = saved_.look;
        }
        break;
      case Mode::kCharset:
        mode_ = Mode::kGround;
        break;
      case Mode::kString:
        // Operating system commands and the like: nothing on the screen.
        if (b == 0x07 || (string_escape_ && b == '\\')) mode_ = Mode::kGround;
        // Remembers an ESC for one byte only, since ESC and backslash must be adjacent to end the
        // string.
        string_escape_ = b == 0x1B;
        break;
      case Mode::kCsi:
        if (b >= '0' && b <= '9') {
          if (params_.empty()) params_.push_back(0);
          params_.back() = params_.back() * 10 + (b - '0');
        } else if (b == ';' || b == ':') {
          // A separator opens a new parameter at 0, and a leading one also creates the empty
          // first: ";5" gives 0 and 5.
          if (params_.empty()) params_.push_back(0);
          params_.push_back(0);
        } else if (b == '?' || b == '>' || b == '=' || b == '<') {
          private_ = true;
        } else if (b >= 0x20 && b <= 0x2F) {
          intermediate_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
          mode_ = Mode::kGround;
          Csi(static_cast<char>(b));
        } else {
          mode_ = Mode::kGround;
        }
        break;
    }
  }
}

// A parameter that is absent or 0 takes the fallback, so ESC [C and ESC [0C both move one column.
int TerminalScreen::Param(size_t i, int fallback) const {
  return i < params_.size() && params_[i] != 0 ? params_[i] : fallback;
}

void TerminalScreen::Print(char32_t ch) {
  TerminalState& s = image_.state;
  // The wrap put off by the last column happens now, before the character is placed; the line feed
  // may scroll the region.
  if (s.pending_wrap) {
    s.pending_wrap = false;
    s.column = 0;
    LineFeed();
  }
  image_.at(s.column, s.row) = Cell{ch, s.look};
  s.last_printed = ch;
  if (s.column == kColumns - 1) {
    s.pending_wrap = true;
  } else {
    ++s.column;
  }
}

void TerminalScreen::LineFeed() {
  TerminalState& s = image_.state;
  s.pending_wrap = false;
  // Only the region's bottom row scrolls. A cursor below the region moves down until the last row
  // of the screen and then stays.
  if (s.row == s.bottom) {
    ScrollRegion(1, true);
  } else if (s.row < kRows - 1) {
    ++s.row;
  }
}

void TerminalScreen::ReverseIndex() {
  TerminalState& s = image_.state;
  s.pending_wrap = false;
  if (s.row == s.top) {
    ScrollRegion(1, false);
  } else if (s.row > 0) {
    --s.row;
  }
}

void TerminalScreen::ScrollRegion(int lines, bool up) {
  const TerminalState& s = image_.state;
  const int height = s.bottom - s.top + 1;
  // A count beyond the height blanks the whole region.
  lines = std::min(lines, height);
  const Cell blank = ErasedBlank(s.look);
  // This order reads each source row before it is overwritten. With rows 1 to 3 moved up by one, 1
  // takes 2, 2 takes 3, and 3 finds its source outside the region and is blanked.
  for (int i = 0; i < height; ++i) {
    // Up: each row takes the one `lines` below it; down: the one above, from the bottom.
    const int row = up ? s.top + i : s.bottom - i;
    const int source = up ? row + lines : row - lines;
    for (int c = 0; c < kColumns; ++c) {
      image_.at(c, row) = (source >= s.top && source <= s.bottom) ? image_.at(c, source) : blank;
    }
  }
}

// Both ends are included and the cells between run in reading order, across row ends. The cursor
// and a pending wrap stay as they are.
void TerminalScreen::Erase(int from_column, int from_row, int to_column, int to_row) {
  const Cell blank = ErasedBlank(image_.state.look);
  for (int i = from_row * kColumns + from_column; i <= to_row * kColumns + to_column; ++i) {
    image_.cells[i] = blank;
  }
}

void TerminalScreen::Csi(char final_byte) {
  TerminalState& s = image_.state;
  auto clamp_row = [](int r) { return std::clamp(r, 0, kRows - 1); };
  auto clamp_column = [](int c) { return std::clamp(c, 0, kColumns - 1); };
  if (private_) {
    if (final_byte == 'h' || final_byte == 'l') {
      const bool set = final_byte == 'h';
      for (const int mode : params_) {
        if (mode == 25) s.cursor_visible = set;
        // The alternate screen starts blank.
        if (mode == 1049 && set) Erase(0, 0, kColumns - 1, kRows - 1);
      }
    }
    return;
  }
  if (intermediate_) return;
  const bool moves = std::string_view("ABCDGHfdr").find(final_byte) != std::string_view::npos;
  // Erasing, scrolling and look changes leave a pending wrap standing.
  if (moves) s.pending_wrap = false;
  const int n = Param(0, 1);
  switch (final_byte) {
    case 'A':
      // The region's top stops a cursor that starts at or below it: from row 7 with top 5, four up
      // gives row 5. One already above the region goes on to row 0.
      s.row = std::max(s.row - n, s.row >= s.top ? s.top : 0);
      break;
    case 'B':
      s.row = std::min(s.row + n, s.row <= s.bottom ? s.bottom : kRows - 1);
      break;
    case 'C':
      s.column = clamp_column(s.column + n);
      break;
    case 'D':
      s.column = clamp_column(s.column - n);
      break;
    case 'G':
      s.column = clamp_column(n - 1);
      break;
    case 'd':
      s.row = clamp_row(n - 1);
      break;
    case 'H':
    case 'f':
      s.row = clamp_row(n - 1);
      s.column = clamp_column(Param(1, 1) - 1);
      break;
    case 'r': {
      // ESC [6;13r gives rows 5 to 12, and without parameters the region is the whole screen. A
      // refused range keeps the old region, but the cursor goes to the top left either way.
      const int top = Param(0, 1) - 1, bottom = Param(1, kRows) - 1;
      if (top < bottom && bottom < kRows) {
        s.top = top;
        s.bottom = bottom;
      }
      s.row = s.column = 0;
      break;
    }
    case 'S':
      ScrollRegion(n, true);
      break;
    case 'T':
      if (params_.size() <= 1) ScrollRegion(n, false);
      break;
    case 'K': {
      const int how = Param(0, 0);
      Erase(how == 0 ? s.column : 0, s.row, how == 1 ? s.column : kColumns - 1, s.row);
      break;
    }
    case 'J': {
      const int how = Param(0, 0);
      if (how == 0) Erase(s.column, s.row, kColumns - 1, kRows - 1);
      if (how == 1) Erase(0, 0, s.column, s.row);
      if (how == 2 || how == 3) Erase(0, 0, kColumns - 1, kRows - 1);
      break;
    }
    case 'X':
      Erase(s.column, s.row, std::min(s.column + n, kColumns) - 1, s.row);
      break;
    case 'b':
      // Repeats go through Print, so they wrap and scroll like typed text and take the current
      // look, not that of the character repeated.
      for (int i = 0; i < n; ++i) Print(s.last_printed);
      break;
    case 'L':
    case 'M':
      // Inserting or deleting rows is a scroll of the region from the cursor's row down.
      // ScrollRegion reads the top from the state, so it is narrowed for the call and then
      // restored. Outside the region nothing happens.
      if (s.row >= s.top && s.row <= s.bottom) {
        const int top = s.top;
        s.top = s.row;
        ScrollRegion(n, final_byte == 'M');
        s.top = top;
        s.column = 0;
      }
      break;
    case 'm':
      Sgr();
      break;
    default:
      break;
  }
}

void TerminalScreen::Sgr() {
  Look& look = image_.state.look;
  // ESC [m without parameters counts as a single 0, a reset.
  if (params_.empty()) params_.push_back(0);
  // Codes apply from left to right, so 0;93;44 resets first and then sets foreground 11 and
  // background 4.
  for (size_t i = 0; i < params_.size(); ++i) {
    const int p = params_[i];
    if (p == 0) {
      look = Look{};
    } else if (p >= 1 && p <= 8) {
      static const unsigned kOn[] = {0,      kBold, kDim,     kItalic,   kUnderline,
                                     kBlink, 0,     kReverse, kInvisible};
      look.flags |= kOn[p];
    } else if (p == 22) {
      look.flags &= ~(kBold | kDim);
    } else if (p >= 23 && p <= 28) {
      static const unsigned kOff[] = {kItalic, kUnderline, kBlink, 0, kReverse, kInvisible};
      look.flags &= ~kOff[p - 23];
    } else if (p >= 30 && p <= 37) {
      look.fg = p - 30;
    } else if (p >= 40 && p <= 47) {
      look.bg = p - 40;
    } else if (p >= 90 && p <= 97) {
      look.fg = p - 90 + 8;
    } else if (p >= 100 && p <= 107) {
      look.bg = p - 100 + 8;
    } else if (p == 39) {
      look.fg = -1;
    } else if (p == 49) {
      look.bg = -1;
    } else if ((p == 38 || p == 48) && i + 2 < params_.size() && params_[i + 1] == 5) {
      (p == 38 ? look.fg : look.bg) = params_[i + 2];
      // Skips the 5 and the colour number, which would otherwise be read as attributes: the 5
      // would turn on blink.
      i += 2;
    } else if ((p == 38 || p == 48) && i + 4 < params_.size() && params_[i + 1] == 2) {
      i += 4;  // direct colours are not used here
    }
  }
}

}  // namespace selfdoc::bench

// The bytes that bring a terminal to show what the presenter wants, made from the
// terminal's description: cursor moves chosen by their cost (the cursor's saved place
// among them), attribute changes only where the look shows, erasing of blank runs where
// the terminal erases in the current background, and scrolls of a row range through a
// scroll region that stays set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pc/frontend/cell_style.h"
#include "pc/frontend/surface.h"
#include "pc/terminal/terminal_caps.h"

namespace selfdoc {

class TerminalWriter {
 public:
  TerminalWriter(const TerminalCaps& caps, bool unicode);

  void SetSize(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Taking the terminal over, and giving it back. `keep_title`: the window's title is
  // kept on the terminal's stack too (RestoreSequence takes it back).
  std::string StartSequence(bool keep_title = true) const;
  std::string RestoreSequence() const;
  // What the terminal is in after StartSequence was written: nothing of it is known.
  void Reset();

  // Blank screen in the terminal's own colours, cursor home.
  void Clear();
  // Blank screen in the look of `style` where the terminal can erase in it (the
  // terminal's own colours beyond the 80 x 25 screen); false when it cannot.
  bool ClearTo(const CellStyle& style);
  // Writes the cells of one row (80 of them) where `changed` is set; the others already
  // show on the terminal.
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count);
  // The same, for a row away from where the drawing goes on: where the terminal saves the
  // cursor with its look in one short sequence, the place where this update's last row
  // began is saved first, and the next update goes back to it when that is cheapest.
  void DrawRowAside(int row, const TerminalCell* cells, const bool* changed, int count);
  // The rows that scrolls will most likely move: the scroll region the next Clear or
  // ClearTo sets, which has to set one anyway.
  void ExpectScrolls(int top, int bottom);
  // Plain text in the terminal's own colours.
  void PutText(int column, int row, const std::string& text);
  // Moves rows top..bottom by `lines`. The rows that open are blank, in the look of
  // `fill` (kFilled) where the terminal erases in the current background. kNotDone when
  // the terminal cannot move rows (then nothing was written).
  bool CanScroll() const;
  Surface::ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill);
  void SetCursor(bool visible, int column, int row);
  void Bell();
  // The title row as the window's title (its character codes), or with none the title
  // the terminal had before.
  bool HasTitle() const { return !caps_.tsl.empty(); }
  void SetTitle(const std::string& codes);

  // The end of an update: a hidden cursor left below or above the scroll region goes
  // back to the saved place in it, so that what else reaches the terminal while the
  // program is stopped from outside scrolls the body instead of writing over one row.
  void EndUpdate();
  // The bytes made since the last call.
  std::string Take();
  // The same without handing them over: Sent forgets them and keeps the room they took,
  // so that each update does not grow a new buffer.
  const std::string& Pending() const { return out_; }
  void Sent();

 private:
  struct Look {
    int foreground = -1, background = -1;  // terminal colours; -1 the terminal's own
    bool bold = false, underline = false, blink = false, reverse = false;
    friend bool operator==(const Look&, const Look&) = default;
  };
  Look LookOf(const CellStyle& style) const;
  Look WorkOutLook(const CellStyle& style) const;
  // The bytes that change the terminal's look from `from` (unknown unless `known`) to `to`.
  // Each is worked out once: moves weigh the same few changes again and again.
  const std::string& LookChange(bool known, const Look& from, const Look& to) const;
  std::string WorkOutLookChange(bool known, const Look& from, const Look& to) const;
  void SetLook(const Look& look);
  // Whether blanks erased in the current look `current` show as blanks of `blank`: the
  // background is what they take.
  bool ErasesAs(const Look& current, const Look& blank) const;
  // The look for erasing into blanks of `blank`: the current one where it serves.
  void SetEraseLook(const Look& blank);
  // The cursor to column, row (any column of it with `any_column`), by the cheapest way,
  // counting the change to look `look` that follows (for erasing with `erasing`).
  void MoveTo(int column, int row, const Look* look = nullptr, bool erasing = false,
              bool any_column = false);
  // The cheapest move from column, row (-1 unknown) without the saved place; nothing when
  // there is none.
  std::optional<std::string> Move(int from_column, int from_row, int column, int row) const;
  void ResetRegion();
  // The cheapest way along a row or a column; nothing when there is none but cup.
  std::optional<std::string> Horizontal(int from, int to) const;
  std::optional<std::string> Vertical(int from, int to) const;
  // Saving the cursor with its look at the mark, or here without one.
  void SaveAtMark();
  void PutGlyph(uint8_t code, const CellStyle& style);
  // The cursor's column after `cells` characters were written.
  void Advanced(int cells);
  // Parts of DrawRow: each writes from column `c` and gives the column it stopped at.
  int PutChanged(const TerminalCell* cells, const bool* changed, int c, int last, int row);
  // Whether the run of the plain character in column `c` is too short for a count of
  // repeats to be shorter than the characters themselves.
  bool TooFewToCount(const TerminalCell* cells, int c, int last, const Look& look) const;
  int PassUnchanged(const TerminalCell* cells, const bool* changed, int c, int last, int row);
  int ErasableEnd(const TerminalCell* cells, int first, int last, int count) const;
  // The first column of a run of blanks in one look that ends at `last` and goes out
  // shorter as a counted erase, or -1.
  int ErasableRun(const TerminalCell* cells, int first, int last) const;
  // Erases columns from..to (to the row's end where `to` is its last of `count`).
  void EraseEnd(const TerminalCell* cells, int from, int to, int count, int row);
  void Emit(const std::string& bytes) { out_ += bytes; }
  std::string Param(const std::string& cap, int a) const;
  std::string Param(const std::string& cap, int a, int b) const;
  bool IsErasableBlank(const TerminalCell& cell) const;
  // The one ASCII byte a cell shows as, or 0 when it takes more.
  char Shown(const TerminalCell& cell) const;

  TerminalCaps caps_;
  bool unicode_;
  bool ansi_looks_;          // every attribute string is CSI parameters m: changes go in one
  std::string sgr0_prefix_;  // what the reset carries in front of its CSI m
  int columns_ = kScreenColumns, rows_ = kScreenRows;
  int column_ = -1, row_ = -1;  // the terminal's cursor; -1 unknown
  bool look_known_ = false;
  Look look_;
  bool region_known_ = false;
  int region_top_ = 0, region_bottom_ = 0;
  int expected_top_ = -1, expected_bottom_ = -1;  // ExpectScrolls; -1 the whole screen
  // The terminal's saved cursor where ESC 7 saves the place with the look, once known.
  bool saves_look_ = false;
  bool saved_known_ = false;
  int saved_column_ = 0, saved_row_ = 0;
  Look saved_look_;
  // Where in out_ the last row of this update began, with the cursor and look there.
  bool mark_known_ = false;
  size_t mark_offset_ = 0;
  int mark_column_ = 0, mark_row_ = 0;
  Look mark_look_;
  int cursor_visible_ = -1;  // -1 unknown
  bool title_ours_ = false;  // the window's title may be the one SetTitle gave it
  std::string out_;
  // The fewest bytes each cursor move can take, so that a longer one is never worked out.
  size_t shortest_cup_ = 0, shortest_hpa_ = 0, shortest_vpa_ = 0, shortest_cuf_ = 0;
  size_t shortest_rep_ = 0;
  mutable CellStyle last_style_;  // the style LookOf was last asked for, and its look
  mutable Look last_look_;
  mutable bool last_style_known_ = false;
  struct KnownChange {
    bool known;
    Look from, to;
    std::string bytes;
  };
  mutable KnownChange known_changes_[8];
  mutable int known_change_count_ = 0, next_known_change_ = 0;
};

}  // namespace selfdoc

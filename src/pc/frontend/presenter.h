// The terminal presenter: shows the emulated PC's text screen on a terminal surface. It
// keeps a copy of what the surface shows and, each time it presents, sends only the cells
// that changed; the BIOS scrolls of whole rows since the last time go to the surface as
// one scroll where that saves drawing, so that a one-line move of the body costs one new
// row, not a repaint. A surface one row short of the screen (80 x 24) shows rows 2 to 25
// and hands the title row to the terminal's title; a smaller one shows a request to
// enlarge it instead.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/frontend/cell_style.h"
#include "pc/frontend/surface.h"
#include "pc/machine/video_adapter.h"

namespace selfdoc {

// The PC screen as the presenter reads it.
struct ScreenState {
  const uint8_t* Cells = nullptr;  // 80 x 25, character then attribute
  bool Monochrome = false;
  bool BlinkEnabled = true;
  bool CursorVisible = false;
  int CursorColumn = 0;  // 0-based
  int CursorRow = 0;
};

ScreenState ScreenStateOf(const VideoAdapter& video);

class Presenter {
 public:
  explicit Presenter(Surface& surface);

  // The BIOS moved the lines of a window; the surface follows at the next Present.
  void Scrolled(const ScrollEvent& event);
  // The surface changed size: everything is drawn anew.
  void Resized();
  // Brings the surface up to date with the screen.
  void Present(const ScreenState& screen);
  // The surface is large enough to show the screen, or all of it but the title row.
  bool Fits() const;

 private:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;  // no cell value: drawn at next Present
  // The look of an attribute on the screen last presented, worked out once.
  void KeepStylesFor(const ScreenState& screen);
  const CellStyle& StyleFor(uint8_t attribute);
  void Forget();
  // The first screen row the surface shows: 1 when the title row has no room.
  int TopRow() const;
  // The title row to the terminal's title while it has no room on the surface, and the
  // terminal's own title back once it has.
  void ShowTitle(const ScreenState& screen, int top);
  void ShowEnlargeRequest();
  void ClearForFullDraw(const ScreenState& screen, int top);
  struct PendingScroll {
    int top, bottom;
    int lines;  // up when positive
  };
  // About the bytes that drawing a window would take after moving it by `lines`.
  int DrawCost(const ScreenState& screen, const PendingScroll& p, int lines) const;
  // What the surface shows after moving the window by `lines`.
  void MoveShown(const PendingScroll& p, int lines);
  // Moves each window where that saves drawing; `top` is the first row the surface shows.
  void SendScrolls(const ScreenState& screen, int top);
  // Rows that moved as a block without a BIOS scroll (a page drawn again a few lines on):
  // the move of whole rows that saves the most drawing, as a pending scroll.
  void FindMovedRows(const ScreenState& screen, int top);

  Surface& surface_;
  // What the surface shows of each cell: character and attribute, or kUnknown.
  std::array<uint32_t, kScreenColumns * kScreenRows> shown_;
  // The screen's cells in the same form, while moved rows are looked for.
  std::array<uint32_t, kScreenColumns * kScreenRows> now_;
  bool shown_monochrome_ = false;
  bool shown_blink_ = true;
  bool request_shown_ = false;
  bool fresh_ = true;              // the surface shows nothing known: clear it, then draw it all
  bool cursor_on_status_ = false;  // the last update left the cursor on the status row
  std::string title_;              // what SetTitle was last given
  bool title_known_ = false;
  std::vector<PendingScroll> pending_;  // the moves since the last Present
  std::array<CellStyle, 256> styles_;
  std::bitset<256> styles_known_;
  bool styles_monochrome_ = false, styles_blink_ = true;
};

}  // namespace selfdoc

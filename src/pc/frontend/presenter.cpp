#include "pc/frontend/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace selfdoc {

ScreenState ScreenStateOf(const VideoAdapter& video) {
  ScreenState s;
  s.Cells = video.ScreenBytes();
  s.Monochrome = IsMonochrome(video.adapter());
  s.BlinkEnabled = video.BlinkEnabled();
  s.CursorVisible = video.CursorVisible();
  s.CursorColumn = video.CursorColumn() - 1;
  s.CursorRow = video.CursorRow() - 1;
  return s;
}

Presenter::Presenter(Surface& surface) : surface_(surface) {
  Forget();
}

void Presenter::KeepStylesFor(const ScreenState& screen) {
  if (screen.Monochrome == styles_monochrome_ && screen.BlinkEnabled == styles_blink_) return;
  styles_known_.reset();
  styles_monochrome_ = screen.Monochrome;
  styles_blink_ = screen.BlinkEnabled;
}

const CellStyle& Presenter::StyleFor(uint8_t attribute) {
  if (!styles_known_[attribute]) {
    styles_[attribute] = StyleOf(attribute, styles_monochrome_, styles_blink_);
    styles_known_[attribute] = true;
  }
  return styles_[attribute];
}

void Presenter::Forget() {
  shown_.fill(kUnknown);
}

bool Presenter::Fits() const {
  return surface_.Columns() >= kScreenColumns && surface_.Rows() >= kScreenRows - 1;
}

int Presenter::TopRow() const {
  return surface_.Rows() >= kScreenRows ? 0 : 1;
}

void Presenter::Resized() {
  Forget();
  fresh_ = true;
  request_shown_ = false;
  title_known_ = false;  // a stop or a resize may have given the title back
}

void Presenter::ShowTitle(const ScreenState& screen, int top) {
  std::string codes;
  if (top > 0) {
    for (int column = 0; column < kScreenColumns; ++column) {
      codes += static_cast<char>(screen.Cells[column * 2]);
    }
    const size_t end = codes.find_last_not_of(std::string(" \0\xFF", 3));
    codes.erase(end == std::string::npos ? 0 : end + 1);
  }
  if (title_known_ && codes == title_) return;
  surface_.SetTitle(codes);
  title_ = codes;
  title_known_ = true;
}

void Presenter::ClearForFullDraw(const ScreenState& screen, int top) {
  // The body is what moves by lines.
  surface_.ExpectScrolls(kBodyTop - 1 - top, kBodyBottom - 1 - top);
  // Clearing in the look of the most common blank leaves those blanks drawn already.
  int counts[256] = {};
  for (int i = top * kScreenColumns; i < kScreenColumns * kScreenRows; ++i) {
    const uint8_t code = screen.Cells[i * 2];
    if (code == ' ' || code == 0 || code == 0xFF) ++counts[screen.Cells[i * 2 + 1]];
  }
  int best = 0;
  for (int a = 1; a < 256; ++a) {
    if (counts[a] > counts[best]) best = a;
  }
  const uint8_t attribute = static_cast<uint8_t>(best);
  if (counts[best] >= kScreenColumns &&
      surface_.ClearTo(StyleOf(attribute, screen.Monochrome, screen.BlinkEnabled))) {
    std::fill(shown_.begin() + top * kScreenColumns, shown_.end(),
              static_cast<uint32_t>(' ' | (attribute << 8)));
  } else {
    surface_.Clear();
  }
  fresh_ = false;
}

void Presenter::Scrolled(const ScrollEvent& event) {
  // Only whole rows can move on a terminal; anything else is drawn cell by cell.
  const int top = event.Top, bottom = std::min<int>(event.Bottom, kScreenRows - 1);
  const int height = bottom - top + 1;
  if (!Fits() || request_shown_ || fresh_ || !surface_.CanScroll() || event.Left != 0 ||
      event.Right < kScreenColumns - 1 || height < 2 || event.Lines == 0 || event.Lines >= height) {
    return;
  }
  // Moves of one window between two updates add up to one move, down counting against up.
  const int lines = event.Up ? event.Lines : -event.Lines;
  if (!pending_.empty() && pending_.back().top == top && pending_.back().bottom == bottom) {
    pending_.back().lines += lines;
  } else {
    pending_.push_back({top, bottom, lines});
  }
}

int Presenter::DrawCost(const ScreenState& screen, const PendingScroll& p, int lines) const {
  // With the rows moved by `lines` (up when positive), the cells that would still differ,
  // and a cursor move for each run of them; the rows the move opens are taken as blank.
  constexpr int kMoveCost = 4;
  int cost = 0;
  for (int row = p.top; row <= p.bottom; ++row) {
    const int source = row + lines;
    const bool opened = source < p.top || source > p.bottom;
    bool in_run = false;
    for (int column = 0; column < kScreenColumns; ++column) {
      const int i = row * kScreenColumns + column;
      const uint8_t code = screen.Cells[i * 2];
      const uint32_t value = static_cast<uint32_t>(code | (screen.Cells[i * 2 + 1] << 8));
      const bool differs = opened ? !(code == ' ' || code == 0 || code == 0xFF)
                                  : shown_[source * kScreenColumns + column] != value;
      if (differs) cost += in_run ? 1 : kMoveCost + 1;
      in_run = differs;
    }
  }
  return cost;
}

void Presenter::MoveShown(const PendingScroll& p, int lines) {
  auto row_of = [&](int row) { return shown_.begin() + row * kScreenColumns; };
  if (lines > 0) {
    std::copy(row_of(p.top + lines), row_of(p.bottom + 1), row_of(p.top));
    std::fill(row_of(p.bottom + 1 - lines), row_of(p.bottom + 1), kUnknown);
  } else {
    std::copy_backward(row_of(p.top), row_of(p.bottom + 1 + lines), row_of(p.bottom + 1));
    std::fill(row_of(p.top), row_of(p.top - lines), kUnknown);
  }
}

void Presenter::SendScrolls(const ScreenState& screen, int top) {
  for (const PendingScroll& p : pending_) {
    const int lines = std::abs(p.lines);
    // A page's worth or more, or moves that cancel out: only the changed cells are drawn;
    // so are the moves of rows the surface does not show.
    if (lines == 0 || lines > p.bottom - p.top || p.top < top) continue;
    // The scroll itself costs about a cursor move, a region and a line feed per line.
    constexpr int kScrollCost = 12;
    if (DrawCost(screen, p, p.lines) + kScrollCost + lines >= DrawCost(screen, p, 0)) {
      continue;
    }
    MoveShown(p, p.lines);
    const bool up = p.lines > 0;
    const int opened_top = up ? p.bottom + 1 - lines : p.top;
    // The rows the scroll opens can open blank in the look most of their blanks have.
    int counts[256] = {};
    for (int i = opened_top * kScreenColumns; i < (opened_top + lines) * kScreenColumns; ++i) {
      const uint8_t code = screen.Cells[i * 2];
      if (code == ' ' || code == 0 || code == 0xFF) ++counts[screen.Cells[i * 2 + 1]];
    }
    const int attribute = static_cast<int>(std::max_element(counts, counts + 256) - counts);
    const CellStyle fill =
        StyleOf(static_cast<uint8_t>(attribute), screen.Monochrome, screen.BlinkEnabled);
    const bool fill_wanted = counts[attribute] > 0;
    switch (
        surface_.Scroll(p.top - top, p.bottom - top, lines, up, fill_wanted ? &fill : nullptr)) {
      case Surface::ScrollResult::kNotDone:
        // The surface kept its rows where they were: nothing it shows is known.
        Forget();
        break;
      case Surface::ScrollResult::kMoved:
        break;
      case Surface::ScrollResult::kFilled:
        std::fill(shown_.begin() + opened_top * kScreenColumns,
                  shown_.begin() + (opened_top + lines) * kScreenColumns,
                  static_cast<uint32_t>(' ' | (attribute << 8)));
        break;
    }
  }
  pending_.clear();
}

void Presenter::FindMovedRows(const ScreenState& screen, int top) {
  if (!pending_.empty() || !surface_.CanScroll()) return;
  constexpr int kRowBytes = kScreenColumns * sizeof(uint32_t);
  std::array<uint32_t, kScreenColumns* kScreenRows>& now = now_;
  for (int i = top * kScreenColumns; i < kScreenColumns * kScreenRows; ++i) {
    now[i] = static_cast<uint32_t>(screen.Cells[i * 2] | (screen.Cells[i * 2 + 1] << 8));
  }
  auto row_of = [](const auto& cells, int row) { return cells.data() + row * kScreenColumns; };
  // Blank rows match each other anywhere, and erasing draws them cheaply: they tell
  // nothing of a move.
  bool blank[kScreenRows] = {};
  for (int row = top; row < kScreenRows; ++row) {
    blank[row] = std::all_of(row_of(now, row), row_of(now, row + 1), [](uint32_t cell) {
      const uint8_t code = static_cast<uint8_t>(cell & 0xFF);
      return code == ' ' || code == 0 || code == 0xFF;
    });
  }
  // Only worth a look when several rows changed.
  int changed = 0;
  for (int row = top; row < kScreenRows; ++row) {
    if (std::memcmp(row_of(now, row), row_of(shown_, row), kRowBytes) != 0) ++changed;
  }
  constexpr int kFewestRows = 3;
  if (changed < kFewestRows) return;
  PendingScroll best{0, 0, 0};
  int best_saving = 0;
  for (int lines = -(kScreenRows - top - 2); lines <= kScreenRows - top - 2; ++lines) {
    if (lines == 0) continue;
    // The rows that show now what another row showed `lines` rows below (above when
    // negative); the window reaches from the first of them to the last one's source.
    int first = -1, last = -1, matches = 0;
    for (int row = top; row < kScreenRows; ++row) {
      const int source = row + lines;
      if (source < top || source >= kScreenRows || blank[row]) continue;
      if (std::memcmp(row_of(now, row), row_of(shown_, source), kRowBytes) != 0) continue;
      if (first < 0) first = row;
      last = row;
      ++matches;
    }
    if (matches < 2) continue;
    const PendingScroll p = lines > 0 ? PendingScroll{first, last + lines, lines}
                                      : PendingScroll{first + lines, last, lines};
    const int saving = DrawCost(screen, p, 0) - DrawCost(screen, p, lines);
    if (saving > best_saving) {
      best_saving = saving;
      best = p;
    }
  }
  if (best.lines != 0) pending_.push_back(best);
}

void Presenter::ShowEnlargeRequest() {
  if (request_shown_) return;
  surface_.Clear();
  Forget();
  const int columns = surface_.Columns(), rows = surface_.Rows();
  // Short lines, so that even a small terminal shows most of it.
  const std::string lines[] = {
      "selfdoc: please enlarge the",
      "terminal to 80 x 24 or more.",
      "It is " + std::to_string(columns) + " x " + std::to_string(rows) + " now.",
      "The reader goes on when it fits.",
      "Esc, Q or Ctrl-C leaves it.",
  };
  for (int i = 0; i < static_cast<int>(std::size(lines)) && i < rows; ++i) {
    surface_.PutText(0, i, lines[i].substr(0, static_cast<size_t>(std::max(columns, 0))));
  }
  surface_.SetCursor(false, 0, 0);
  surface_.Flush();
  request_shown_ = true;
}

void Presenter::Present(const ScreenState& screen) {
  if (!Fits()) {
    pending_.clear();
    ShowEnlargeRequest();
    return;
  }
  if (request_shown_) {
    request_shown_ = false;
    Forget();
    fresh_ = true;
  }
  if (screen.Monochrome != shown_monochrome_ || screen.BlinkEnabled != shown_blink_) {
    // Every attribute may look different now.
    shown_monochrome_ = screen.Monochrome;
    shown_blink_ = screen.BlinkEnabled;
    Forget();
  }
  const int top = TopRow();
  if (fresh_) {
    pending_.clear();
    ClearForFullDraw(screen, top);
  } else {
    // After a clear no row shows what another one showed.
    FindMovedRows(screen, top);
  }
  SendScrolls(screen, top);
  KeepStylesFor(screen);
  TerminalCell cells[kScreenColumns];
  bool changed[kScreenColumns];
  // The status row first where the last update left the cursor on it (in an input
  // field), so that drawing starts where the cursor is.
  constexpr int kStatus = kScreenRows - 1;
  const bool status_first = cursor_on_status_;
  int order[kScreenRows];
  int n = 0;
  if (status_first) order[n++] = kStatus;
  for (int row = 1; row < kStatus; ++row) order[n++] = row;
  if (!status_first) order[n++] = kStatus;
  order[n++] = 0;  // the title row last: after the body and the status row, whose look it shares
  for (const int row : order) {
    if (row < top) continue;
    bool any = false;
    for (int column = 0; column < kScreenColumns; ++column) {
      const int i = row * kScreenColumns + column;
      const uint32_t value =
          static_cast<uint32_t>(screen.Cells[i * 2] | (screen.Cells[i * 2 + 1] << 8));
      changed[column] = shown_[i] != value;
      any = any || changed[column];
      shown_[i] = value;
    }
    if (!any) continue;
    // The looks only of a row that is drawn; neighbours mostly share theirs.
    int attribute = -1;
    TerminalCell cell;
    for (int column = 0; column < kScreenColumns; ++column) {
      const int i = row * kScreenColumns + column;
      if (screen.Cells[i * 2 + 1] != attribute) {
        attribute = screen.Cells[i * 2 + 1];
        cell.Style = StyleFor(static_cast<uint8_t>(attribute));
      }
      cell.Code = screen.Cells[i * 2];
      cells[column] = cell;
    }
    // With the cursor hidden, the next key's drawing goes on in the body, where this
    // one's ended: the status row is drawn aside.
    if (row == kStatus && !screen.CursorVisible && !status_first) {
      surface_.DrawRowAside(row - top, cells, changed, kScreenColumns);
    } else {
      surface_.DrawRow(row - top, cells, changed, kScreenColumns);
    }
  }
  ShowTitle(screen, top);
  cursor_on_status_ = screen.CursorVisible && screen.CursorRow == kStatus;
  // A cursor on the title row has no cell to show at.
  surface_.SetCursor(screen.CursorVisible && screen.CursorRow >= top, screen.CursorColumn,
                     std::max(screen.CursorRow - top, 0));
  surface_.Flush();
}

}  // namespace selfdoc

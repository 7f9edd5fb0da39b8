#include "pc/terminal/terminal_writer.h"

// The description's numbers under their short names; this file uses the words itself.
#undef columns
#undef lines

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>

#include "pc/frontend/glyphs.h"
#include "pc/terminal/terminfo_params.h"

namespace selfdoc {

namespace {

// The parameters of a string "ESC [ parameters m", or false when it is something else.
bool CsiParameters(const std::string& s, std::string& parameters) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return false;
  parameters = s.substr(2, s.size() - 3);
  return parameters.find_first_not_of("0123456789;") == std::string::npos;
}

// The fewest bytes a parameterised string can give: its plain characters and a digit
// for each number; nothing is known of one with conditions.
size_t ShortestExpansion(const std::string& cap) {
  if (cap.find("%?") != std::string::npos) return 0;
  size_t length = 0;
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') {
      ++length;
      continue;
    }
    if (++i >= cap.size()) break;
    switch (cap[i]) {
      case '%':
      case 'c':
      case 'd':
        ++length;
        break;
      case 'p':
      case 'P':
      case 'g':
        ++i;
        break;
      case '\'':
        i += 2;
        break;
      case '{':
        i = cap.find('}', i);
        if (i == std::string::npos) return 0;
        break;
      default:
        break;
    }
  }
  return length;
}

// Pushing the window's title (and the icon's) onto the terminal's stack, and taking it back.
constexpr char kPushTitle[] = "\033[22;0t";
constexpr char kPopTitle[] = "\033[23;0t";

// The most unchanged cells written again rather than moved over: a move costs about as
// many bytes.
constexpr int kBridgedCells = 4;

}  // namespace

TerminalWriter::TerminalWriter(const TerminalCaps& caps, bool unicode)
    : caps_(caps), unicode_(unicode) {
  // Room for a full screen's update at once.
  out_.reserve(2048);
  for (std::string* s :
       {&caps_.cup,   &caps_.csr,   &caps_.ind,   &caps_.ri,    &caps_.indn,  &caps_.rin,
        &caps_.il1,   &caps_.dl1,   &caps_.el,    &caps_.ech,   &caps_.clear, &caps_.ed,
        &caps_.sgr0,  &caps_.setaf, &caps_.setab, &caps_.setf,  &caps_.setb,  &caps_.bold,
        &caps_.smul,  &caps_.blink, &caps_.rev,   &caps_.civis, &caps_.cnorm, &caps_.smcup,
        &caps_.rmcup, &caps_.smkx,  &caps_.rmkx,  &caps_.bel,   &caps_.op,    &caps_.cr,
        &caps_.home,  &caps_.cud1,  &caps_.cuu1,  &caps_.cuf,   &caps_.cub1,  &caps_.hpa,
        &caps_.vpa,   &caps_.rep,   &caps_.sc,    &caps_.rc}) {
    *s = WithoutPadding(*s);
  }
  // Attribute changes can be sent as one sequence when every part of them is one. The
  // reset may carry more in front (a character set choice), which is sent once.
  std::string p;
  ansi_looks_ = CsiParameters(Param(caps_.setaf, 1), p) && CsiParameters(Param(caps_.setab, 1), p);
  for (const std::string* s : {&caps_.bold, &caps_.smul, &caps_.blink, &caps_.rev}) {
    if (!s->empty() && !CsiParameters(*s, p)) ansi_looks_ = false;
  }
  const size_t csi = caps_.sgr0.rfind("\033[");
  if (csi == std::string::npos || !CsiParameters(caps_.sgr0.substr(csi), p) ||
      (p != "" && p != "0")) {
    ansi_looks_ = false;
  } else {
    sgr0_prefix_ = caps_.sgr0.substr(0, csi);
  }
  shortest_cup_ = ShortestExpansion(caps_.cup);
  shortest_hpa_ = ShortestExpansion(caps_.hpa);
  shortest_vpa_ = ShortestExpansion(caps_.vpa);
  shortest_cuf_ = ShortestExpansion(caps_.cuf);
  shortest_rep_ = ShortestExpansion(caps_.rep);
  // The cursor's save of the VT100 and its successors keeps the look with the place.
  saves_look_ = caps_.sc == "\0337" && caps_.rc == "\0338";
  if (caps_.colours >= 16) {
    caps_.colours = 16;
  } else if (caps_.colours >= 8 && (!caps_.setaf.empty() || !caps_.setf.empty())) {
    caps_.colours = 8;
  } else {
    caps_.colours = 0;
  }
}

void TerminalWriter::SetSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  region_known_ = false;  // a resize may have reset it
  column_ = row_ = -1;
  saved_known_ = mark_known_ = false;
}

void TerminalWriter::ExpectScrolls(int top, int bottom) {
  expected_top_ = top;
  expected_bottom_ = bottom;
}

std::string TerminalWriter::Param(const std::string& cap, int a) const {
  if (cap.empty()) return "";
  return WithoutPadding(ExpandParameters(cap, {a}));
}

std::string TerminalWriter::Param(const std::string& cap, int a, int b) const {
  if (cap.empty()) return "";
  return WithoutPadding(ExpandParameters(cap, {a, b}));
}

std::string TerminalWriter::StartSequence(bool keep_title) const {
  return caps_.smcup + caps_.smkx + caps_.civis +
         (caps_.title_stack && keep_title ? kPushTitle : "");
}

std::string TerminalWriter::RestoreSequence() const {
  std::string s = caps_.sgr0 + caps_.op;
  if (title_ours_) s += caps_.dsl;
  if (caps_.title_stack) s += kPopTitle;
  if (!caps_.csr.empty()) s += Param(caps_.csr, 0, rows_ - 1);
  // Without a screen of its own, the terminal keeps the last picture; the shell goes on
  // below it.
  if (caps_.rmcup.empty()) s += Param(caps_.cup, rows_ - 1, 0) + "\r\n";
  return s + caps_.cnorm + caps_.rmkx + caps_.rmcup;
}

void TerminalWriter::Reset() {
  column_ = row_ = -1;
  look_known_ = false;
  region_known_ = false;
  saved_known_ = mark_known_ = false;
  cursor_visible_ = 0;  // the start sequence hides it
}

void TerminalWriter::SetTitle(const std::string& codes) {
  if (!HasTitle()) return;
  if (codes.empty()) {
    if (!title_ours_) return;
    // The earlier title back, and kept again for the end.
    Emit(caps_.dsl);
    if (caps_.title_stack) Emit(std::string(kPopTitle) + kPushTitle);
    title_ours_ = false;
    return;
  }
  // Glyphs only: no byte of the document reaches the terminal, none ends the command.
  std::string title;
  for (const char c : codes) {
    const uint8_t code = static_cast<uint8_t>(c);
    const char32_t glyph = ScreenGlyph(code);
    if (!unicode_ || glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) {
      title += Cp437AsciiStandIn(code);
    } else {
      title += Utf8(glyph);
    }
  }
  Emit(caps_.tsl + title + caps_.fsl);
  title_ours_ = true;
}

void TerminalWriter::EndUpdate() {
  const auto inside = [&](int row) {
    return region_known_ && row >= region_top_ && row <= region_bottom_;
  };
  if (cursor_visible_ == 0 && saves_look_ && saved_known_ && inside(saved_row_) &&
      (column_ < 0 || row_ < 0 || !inside(row_))) {
    Emit(caps_.rc);
    column_ = saved_column_;
    row_ = saved_row_;
    look_ = saved_look_;
    look_known_ = true;
    mark_known_ = false;
  }
}

std::string TerminalWriter::Take() {
  std::string bytes;
  bytes.swap(out_);
  mark_known_ = false;
  return bytes;
}

void TerminalWriter::Sent() {
  out_.clear();
  mark_known_ = false;
}

// ---- Looks --------------------------------------------------------------------------------

TerminalWriter::Look TerminalWriter::LookOf(const CellStyle& style) const {
  // Neighbouring cells mostly share their style.
  if (last_style_known_ && style == last_style_) return last_look_;
  last_look_ = WorkOutLook(style);
  last_style_ = style;
  last_style_known_ = true;
  return last_look_;
}

TerminalWriter::Look TerminalWriter::WorkOutLook(const CellStyle& style) const {
  Look look;
  if (caps_.colours == 0) {
    const CellStyle grey = WithoutColours(style);
    look.bold = grey.Bright;
    look.underline = grey.Underline;
    look.reverse = grey.Reverse;
    look.blink = grey.Blink;
    return look;
  }
  const uint8_t foreground = TerminalColour(style.Foreground);
  const uint8_t background = TerminalColour(style.Background);
  if (caps_.colours == 16) {
    look.foreground = foreground;
    look.background = background;
  } else {
    // 8 colours: a bright foreground shows as bold.
    look.foreground = foreground & 7;
    look.background = background & 7;
    look.bold = foreground >= 8;
  }
  look.bold = look.bold || style.Bright;
  look.underline = style.Underline;
  look.blink = style.Blink;
  return look;
}

const std::string& TerminalWriter::LookChange(bool known, const Look& current,
                                              const Look& look) const {
  for (int i = 0; i < known_change_count_; ++i) {
    const KnownChange& k = known_changes_[i];
    if (k.known == known && k.to == look && (!known || k.from == current)) return k.bytes;
  }
  KnownChange& slot = known_changes_[next_known_change_];
  next_known_change_ = (next_known_change_ + 1) % std::size(known_changes_);
  if (known_change_count_ < static_cast<int>(std::size(known_changes_))) ++known_change_count_;
  slot = {known, current, look, WorkOutLookChange(known, current, look)};
  return slot.bytes;
}

std::string TerminalWriter::WorkOutLookChange(bool known, const Look& current,
                                              const Look& look) const {
  if (known && look == current) return "";
  // Attributes go off only through the reset; colours can change on their own.
  const bool reset = !known || (current.bold && !look.bold) ||
                     (current.underline && !look.underline) || (current.blink && !look.blink) ||
                     (current.reverse && !look.reverse) ||
                     (current.foreground >= 0 && look.foreground < 0) ||
                     (current.background >= 0 && look.background < 0);
  const Look from = reset ? Look{} : current;
  std::string parts[7];
  int n = 0;
  if (reset) parts[n++] = caps_.sgr0;
  if (look.bold && !from.bold) parts[n++] = caps_.bold;
  if (look.underline && !from.underline) parts[n++] = caps_.smul;
  if (look.blink && !from.blink) parts[n++] = caps_.blink;
  if (look.reverse && !from.reverse) parts[n++] = caps_.rev;
  auto colour = [&](const std::string& ansi, const std::string& pc_order, int c) {
    if (!ansi.empty()) return Param(ansi, c);
    // The other colour numbering runs blue, green, red: the PC's own order.
    static constexpr int kToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return Param(pc_order, kToPc[c & 7] | (c & 8));
  };
  if (look.foreground >= 0 && look.foreground != from.foreground) {
    parts[n++] = colour(caps_.setaf, caps_.setf, look.foreground);
  }
  if (look.background >= 0 && look.background != from.background) {
    parts[n++] = colour(caps_.setab, caps_.setb, look.background);
  }
  std::string out;
  if (ansi_looks_) {
    if (!known) out += sgr0_prefix_;
    std::string joined;
    for (int i = 0; i < n; ++i) {
      std::string p;
      CsiParameters(parts[i], p);
      if (p.empty()) p = "0";
      if (!joined.empty()) joined += ';';
      joined += p;
    }
    if (!joined.empty()) out += "\033[" + joined + "m";
  } else {
    for (int i = 0; i < n; ++i) out += parts[i];
  }
  return out;
}

void TerminalWriter::SetLook(const Look& look) {
  if (look_known_ && look == look_) return;
  Emit(LookChange(look_known_, look_, look));
  look_ = look;
  look_known_ = true;
}

bool TerminalWriter::ErasesAs(const Look& current, const Look& blank) const {
  // Neither the foreground nor boldness shows on a blank; the other attributes may go
  // with the erased cells on some terminals.
  return current.background == blank.background && !current.underline && !current.blink &&
         !current.reverse && !blank.reverse;
}

void TerminalWriter::SetEraseLook(const Look& blank) {
  if (!look_known_ || !ErasesAs(look_, blank)) SetLook(blank);
}

// ---- Cursor -------------------------------------------------------------------------------

std::optional<std::string> TerminalWriter::Horizontal(int from, int to) const {
  if (from == to && from >= 0) return std::string();
  std::optional<std::string> best;
  auto consider = [&](const std::string& s) {
    if (!s.empty() && (!best || s.size() < best->size())) best = s;
  };
  // A parameterised move is worked out only where it could be the shortest.
  auto could_win = [&](size_t shortest) { return !best || shortest < best->size(); };
  if (to == 0) consider(caps_.cr);
  if (from >= 0 && to < from && from - to <= 4 && !caps_.cub1.empty()) {
    std::string back;
    for (int i = to; i < from; ++i) back += caps_.cub1;
    consider(back);
  }
  if (!caps_.hpa.empty() && could_win(shortest_hpa_)) consider(Param(caps_.hpa, to));
  if (!caps_.cuf.empty() && to > 0) {
    if (from >= 0 && to > from && could_win(shortest_cuf_)) consider(Param(caps_.cuf, to - from));
    if (could_win(caps_.cr.size() + shortest_cuf_)) consider(caps_.cr + Param(caps_.cuf, to));
  }
  return best;
}

std::optional<std::string> TerminalWriter::Vertical(int from, int to) const {
  if (from == to && from >= 0) return std::string();
  std::optional<std::string> best;
  auto consider = [&](const std::string& s) {
    if (!s.empty() && (!best || s.size() < best->size())) best = s;
  };
  if (from < 0) {
    if (!caps_.vpa.empty()) consider(Param(caps_.vpa, to));
    return best;
  }
  // A line feed is safe unless it leaves the scroll region's bottom row, where it would
  // scroll; with output processing off it keeps the column.
  if (to > from && to - from <= 3 && !caps_.cud1.empty() && region_known_) {
    bool safe = true;
    std::string down;
    for (int r = from; r < to; ++r) {
      if (r == region_bottom_ || r == rows_ - 1) safe = false;
      down += caps_.cud1;
    }
    if (safe) consider(down);
  }
  // Going up stops at the region's top row, from inside the region.
  const bool up_safe =
      caps_.csr.empty() || (region_known_ && !(from >= region_top_ && to < region_top_));
  if (to < from && from - to <= 3 && !caps_.cuu1.empty() && up_safe) {
    std::string up;
    for (int r = to; r < from; ++r) up += caps_.cuu1;
    consider(up);
  }
  if (!caps_.vpa.empty() && (!best || shortest_vpa_ < best->size())) consider(Param(caps_.vpa, to));
  return best;
}

std::optional<std::string> TerminalWriter::Move(int from_column, int from_row, int column,
                                                int row) const {
  if (column == from_column && row == from_row) return std::string();
  std::optional<std::string> best;
  // Relative parts where the place is known, absolute ones where not.
  const std::optional<std::string> v = Vertical(from_row, row);
  const std::optional<std::string> h = Horizontal(from_column, column);
  if (v && h) best = *v + *h;
  if (column == 0 && row == 0 && !caps_.home.empty() &&
      (!best || caps_.home.size() < best->size())) {
    best = caps_.home;
  }
  if (!best || shortest_cup_ < best->size()) {
    const std::string cup = Param(caps_.cup, row, column);
    if (!cup.empty() && (!best || cup.size() < best->size())) best = cup;
  }
  return best;
}

void TerminalWriter::MoveTo(int column, int row, const Look* look, bool erasing, bool any_column) {
  const bool known = column_ >= 0 && row_ >= 0;
  const int direct_column = any_column ? (known ? column_ : 0) : column;
  std::optional<std::string> best = Move(column_, row_, direct_column, row);
  int to_column = direct_column;
  bool restore = false;
  // Back to the saved place first, where that and the way on from it cost less; the look
  // comes back with it.
  if (saves_look_ && saved_known_) {
    const int saved_target = any_column ? saved_column_ : column;
    const std::optional<std::string> after = Move(saved_column_, saved_row_, saved_target, row);
    auto look_cost = [&](bool look_known, const Look& from) -> size_t {
      if (look == nullptr) return 0;
      if (erasing && look_known && ErasesAs(from, *look)) return 0;
      return LookChange(look_known, from, *look).size();
    };
    if (after) {
      const size_t direct = best ? best->size() + look_cost(look_known_, look_) : SIZE_MAX;
      const size_t restored = caps_.rc.size() + after->size() + look_cost(true, saved_look_);
      if (restored < direct) {
        best = after;
        to_column = saved_target;
        restore = true;
      }
    }
  }
  if (!best) return;
  if (restore) {
    Emit(caps_.rc);
    look_ = saved_look_;
    look_known_ = true;
    mark_known_ = false;  // a save put in before this would change what it gives back
  }
  Emit(*best);
  column_ = to_column;
  row_ = row;
}

void TerminalWriter::SetCursor(bool visible, int column, int row) {
  if (visible) {
    if (column < columns_ && row < rows_) MoveTo(column, row);
    if (cursor_visible_ != 1) Emit(caps_.cnorm);
  } else if (cursor_visible_ != 0) {
    Emit(caps_.civis);
  }
  cursor_visible_ = visible ? 1 : 0;
}

void TerminalWriter::Bell() {
  Emit(caps_.bel.empty() ? "\a" : caps_.bel);
}

// ---- Cells --------------------------------------------------------------------------------

void TerminalWriter::PutGlyph(uint8_t code, const CellStyle& style) {
  if (style.Invisible) code = ' ';
  if (code > ' ' && code < 0x7F) {
    out_ += static_cast<char>(code);  // the same character in both
  } else if (!unicode_ || code == ' ') {
    out_ += Cp437AsciiStandIn(code);
  } else {
    out_ += Utf8(ScreenGlyph(code));
  }
  Advanced(1);
}

char TerminalWriter::Shown(const TerminalCell& cell) const {
  const uint8_t code = cell.Style.Invisible ? ' ' : cell.Code;
  if (code >= 0x20 && code < 0x7F) return static_cast<char>(code);
  if (code == 0 || code == 0xFF) return ' ';
  return unicode_ ? 0 : Cp437AsciiStandIn(code);
}

bool TerminalWriter::IsErasableBlank(const TerminalCell& cell) const {
  const bool blank =
      cell.Code == ' ' || cell.Code == 0 || cell.Code == 0xFF || cell.Style.Invisible;
  const Look look = LookOf(cell.Style);
  return blank && !look.underline && (caps_.colours > 0 || !look.reverse);
}

void TerminalWriter::ResetRegion() {
  // A known scroll region, so that line feeds are known to be safe: the one the scrolls
  // are expected to need, else the whole screen.
  if (caps_.csr.empty()) return;
  const bool expected =
      expected_top_ >= 0 && expected_top_ < expected_bottom_ && expected_bottom_ < rows_;
  region_top_ = expected ? expected_top_ : 0;
  region_bottom_ = expected ? expected_bottom_ : rows_ - 1;
  Emit(Param(caps_.csr, region_top_, region_bottom_));
  region_known_ = true;
  column_ = row_ = -1;
}

void TerminalWriter::Clear() {
  SetLook(Look{});
  ResetRegion();
  Emit(caps_.clear);
  column_ = row_ = 0;
}

bool TerminalWriter::ClearTo(const CellStyle& style) {
  // Only where erasing takes the current background, and where no column beyond the
  // screen would take it too.
  if (!caps_.bce || caps_.clear.empty() || columns_ != kScreenColumns ||
      (rows_ > kScreenRows && caps_.ed.empty())) {
    return false;
  }
  ResetRegion();
  SetLook(LookOf(style));
  Emit(caps_.clear);
  if (rows_ > kScreenRows) {
    MoveTo(0, kScreenRows);
    SetLook(Look{});
    Emit(caps_.ed);
  }
  column_ = row_ = -1;
  if (rows_ <= kScreenRows) column_ = row_ = 0;
  return true;
}

// A blank end of the row, all in one background, that can go out as one erase where the
// terminal erases in the current background: to the line's end when the line is the
// screen's width, else a counted erase. Its first column, or -1 when there is none worth
// erasing.
int TerminalWriter::ErasableEnd(const TerminalCell* cells, int first, int last, int count) const {
  const bool can_erase =
      caps_.bce && ((!caps_.el.empty() && count == columns_) || !caps_.ech.empty());
  // Only worth looking for when the last cell to draw is part of it.
  if (!can_erase || !IsErasableBlank(cells[count - 1]) || !IsErasableBlank(cells[last]) ||
      !(LookOf(cells[last].Style) == LookOf(cells[count - 1].Style))) {
    return -1;
  }
  const Look end_look = LookOf(cells[count - 1].Style);
  int p = count - 1;
  while (p > 0 && IsErasableBlank(cells[p - 1]) && LookOf(cells[p - 1].Style) == end_look) --p;
  if (p > last || count - p < 4) return -1;
  return std::max(p, first);
}

int TerminalWriter::ErasableRun(const TerminalCell* cells, int first, int last) const {
  // A counted erase leaves the cursor where it was, so a run before unchanged cells can
  // go out as one too, where it is shorter than the blanks written.
  if (!caps_.bce || caps_.ech.empty() || !IsErasableBlank(cells[last])) return -1;
  const Look look = LookOf(cells[last].Style);
  int p = last;
  while (p > first && IsErasableBlank(cells[p - 1]) && LookOf(cells[p - 1].Style) == look) --p;
  const int run = last - p + 1;
  if (run < 4) return -1;
  const size_t written = static_cast<size_t>(run) > shortest_rep_ && !caps_.rep.empty()
                             ? std::min(static_cast<size_t>(run), Param(caps_.rep, ' ', run).size())
                             : static_cast<size_t>(run);
  return Param(caps_.ech, run).size() < written ? p : -1;
}

void TerminalWriter::EraseEnd(const TerminalCell* cells, int from, int to, int count, int row) {
  const Look look = LookOf(cells[to].Style);
  MoveTo(from, row, &look, true);
  SetEraseLook(look);
  if (!caps_.el.empty() && count == columns_ && to == count - 1) {
    Emit(caps_.el);
  } else {
    Emit(Param(caps_.ech, to - from + 1));
  }
}

void TerminalWriter::Advanced(int cells) {
  column_ += cells;
  // At the right edge the cursor waits for the next character, or has wrapped already:
  // where it is then differs between terminals.
  if (column_ >= columns_) {
    column_ = -1;
    if (caps_.am && !caps_.xenl) row_ = -1;
  }
}

int TerminalWriter::PassUnchanged(const TerminalCell* cells, const bool* changed, int c, int last,
                                  int row) {
  int next = c;
  while (next <= last && !changed[next]) ++next;
  // Writing a few unchanged cells again is cheaper than moving over them, as long as
  // they need no change of look.
  bool bridge = next - c <= kBridgedCells && column_ == c;
  for (int i = c; bridge && i < next; ++i) {
    if (!look_known_ || !(LookOf(cells[i].Style) == look_)) bridge = false;
    if (!unicode_ || cells[i].Code >= 0x80 || cells[i].Code < 0x20) bridge = false;
  }
  if (bridge) {
    for (int i = c; i < next; ++i) PutGlyph(cells[i].Code, cells[i].Style);
  } else {
    const Look look = LookOf(cells[next].Style);
    MoveTo(next, row, &look);
  }
  return next;
}

bool TerminalWriter::TooFewToCount(const TerminalCell* cells, int c, int last,
                                   const Look& look) const {
  // Counted as PutChanged counts a run it might repeat.
  const char ch = static_cast<char>(cells[c].Code);
  size_t run = 1;
  while (c + static_cast<int>(run) <= last && run <= shortest_rep_ &&
         Shown(cells[c + static_cast<int>(run)]) == ch &&
         LookOf(cells[c + static_cast<int>(run)].Style) == look) {
    ++run;
  }
  return run <= shortest_rep_;
}

int TerminalWriter::PutChanged(const TerminalCell* cells, const bool* changed, int c, int last,
                               int row) {
  const Look look = LookOf(cells[c].Style);
  if (column_ != c || row_ != row) MoveTo(c, row, &look);
  SetLook(look);
  // Plain characters in one look go out as they are, up to one that a count of repeats
  // could take.
  const CellStyle style = cells[c].Style;
  const bool no_rep = caps_.rep.empty();
  // The same style as the run's first cell, which is not invisible.
  static_assert(std::has_unique_object_representations_v<CellStyle>);
  auto ascii = [&](int i) {
    const uint8_t code = cells[i].Code;
    return code >= ' ' && code < 0x7F && std::memcmp(&cells[i].Style, &style, sizeof style) == 0;
  };
  auto plain = [&](int i) {
    return changed[i] && ascii(i) &&
           (no_rep || i == last || cells[i + 1].Code != cells[i].Code ||
            TooFewToCount(cells, i, last, look));
  };
  if (!style.Invisible && plain(c)) {
    int end = c + 1;
    while (end <= last) {
      if (changed[end]) {
        if (!plain(end)) break;
        ++end;
        continue;
      }
      // A few unchanged cells before the next changed one, in the same look, are
      // written again rather than moved over (as PassUnchanged would): the run goes on
      // past them.
      if (!unicode_) break;
      int next = end;
      while (next <= last && !changed[next] && next - end <= kBridgedCells && ascii(next)) ++next;
      if (next > last || !changed[next] || next - end > kBridgedCells || !plain(next)) break;
      end = next + 1;
    }
    const size_t at = out_.size();
    out_.resize(at + static_cast<size_t>(end - c));
    for (int i = c; i < end; ++i)
      out_[at + static_cast<size_t>(i - c)] = static_cast<char>(cells[i].Code);
    Advanced(end - c);
    return end;
  }
  // A run of one plain character in one look can go out as the character and a count.
  const char ch = Shown(cells[c]);
  int run = 1;
  if (!caps_.rep.empty() && ch != 0) {
    while (c + run <= last && Shown(cells[c + run]) == ch && LookOf(cells[c + run].Style) == look) {
      ++run;
    }
  }
  // Worked out only for a run that the count could make shorter.
  const std::string repeated =
      run > 1 && static_cast<size_t>(run) > shortest_rep_ ? Param(caps_.rep, ch, run) : "";
  if (!repeated.empty() && repeated.size() < static_cast<size_t>(run)) {
    Emit(repeated);
    Advanced(run);
    return c + run;
  }
  PutGlyph(cells[c].Code, cells[c].Style);
  return c + 1;
}

void TerminalWriter::DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) {
  if (row >= rows_) return;
  count = std::min(count, columns_);
  int first = 0;
  while (first < count && !changed[first]) ++first;
  if (first == count) return;
  int last = count - 1;
  while (!changed[last]) --last;
  // Writing the bottom-right cell of a terminal that wraps at once scrolls it.
  if (row == rows_ - 1 && count == columns_ && caps_.am && !caps_.xenl) {
    if (last == count - 1) --last;
    if (last < first) return;
  }
  // Blanks at the end: to the row's end, or a run before cells that stay.
  int erase_from = ErasableEnd(cells, first, last, count);
  int erase_to = count - 1;
  if (erase_from < 0) {
    erase_from = ErasableRun(cells, first, last);
    erase_to = last;
  }
  const Look first_look = LookOf(cells[erase_from == first ? erase_to : first].Style);
  MoveTo(first, row, &first_look, erase_from == first);
  if (erase_from == first) {
    SetEraseLook(first_look);
  } else {
    SetLook(first_look);
  }
  // Where the row began: the place a later update most likely comes back to.
  mark_known_ = column_ >= 0 && row_ >= 0 && look_known_;
  mark_offset_ = out_.size();
  mark_column_ = column_;
  mark_row_ = row_;
  mark_look_ = look_;
  if (erase_from >= 0) last = erase_from - 1;
  for (int c = first; c <= last;) {
    c = changed[c] ? PutChanged(cells, changed, c, last, row)
                   : PassUnchanged(cells, changed, c, last, row);
  }
  if (erase_from >= 0) EraseEnd(cells, erase_from, erase_to, count, row);
}

void TerminalWriter::SaveAtMark() {
  int column = column_, row = row_;
  Look look = look_;
  if (mark_known_) {
    column = mark_column_;
    row = mark_row_;
    look = mark_look_;
  } else if (column_ < 0 || row_ < 0 || !look_known_) {
    return;
  }
  if (!saved_known_ || saved_column_ != column || saved_row_ != row || !(saved_look_ == look)) {
    if (mark_known_) {
      out_.insert(mark_offset_, caps_.sc);
    } else {
      Emit(caps_.sc);
    }
  }
  saved_known_ = true;
  saved_column_ = column;
  saved_row_ = row;
  saved_look_ = look;
  mark_known_ = false;
}

void TerminalWriter::DrawRowAside(int row, const TerminalCell* cells, const bool* changed,
                                  int count) {
  if (saves_look_ && row < rows_ &&
      std::any_of(changed, changed + std::min(count, columns_), [](bool c) { return c; })) {
    SaveAtMark();
  }
  DrawRow(row, cells, changed, count);
}

void TerminalWriter::PutText(int column, int row, const std::string& text) {
  if (row >= rows_ || column >= columns_) return;
  const Look plain;
  MoveTo(column, row, &plain);
  SetLook(plain);
  for (char ch : text) {
    if (column_ < 0) break;
    out_ += (ch >= 0x20 && ch < 0x7F) ? ch : '?';
    ++column_;
    if (column_ >= columns_) column_ = -1;
  }
}

bool TerminalWriter::CanScroll() const {
  return (!caps_.csr.empty() && !caps_.ind.empty() && !caps_.ri.empty()) ||
         (!caps_.il1.empty() && !caps_.dl1.empty());
}

Surface::ScrollResult TerminalWriter::Scroll(int top, int bottom, int lines, bool up,
                                             const CellStyle* fill) {
  if (bottom >= rows_ || top >= bottom || lines <= 0 || !CanScroll()) {
    return Surface::ScrollResult::kNotDone;
  }
  // Where erasing takes the current background, so do the rows that open.
  const bool filled = fill != nullptr && caps_.bce;
  if (!caps_.csr.empty() && !caps_.ind.empty() && !caps_.ri.empty()) {
    if (!region_known_ || region_top_ != top || region_bottom_ != bottom) {
      Emit(Param(caps_.csr, top, bottom));
      region_known_ = true;
      region_top_ = top;
      region_bottom_ = bottom;
      column_ = row_ = -1;  // the cursor's place after setting a region is not defined
    }
    // The line feed at the region's bottom moves its rows up; the reverse one at its
    // top moves them down. Any column will do.
    const int row = up ? bottom : top;
    const Look fill_look = filled ? LookOf(*fill) : Look{};
    MoveTo(0, row, filled ? &fill_look : nullptr, true, true);
    if (filled) SetEraseLook(fill_look);
    // Several lines at once where the terminal has that and it is shorter.
    const std::string& one = up ? caps_.ind : caps_.ri;
    const std::string counted = lines > 1 ? Param(up ? caps_.indn : caps_.rin, lines) : "";
    if (!counted.empty() && counted.size() < one.size() * static_cast<size_t>(lines)) {
      Emit(counted);
    } else {
      for (int i = 0; i < lines; ++i) Emit(one);
    }
  } else {
    // Delete at one end and insert at the other: the rows below come back where they were.
    const int delete_row = up ? top : bottom - lines + 1;
    const int insert_row = up ? bottom - lines + 1 : top;
    MoveTo(0, delete_row);
    for (int i = 0; i < lines; ++i) Emit(caps_.dl1);
    column_ = -1;
    const Look fill_look = filled ? LookOf(*fill) : Look{};
    MoveTo(0, insert_row, filled ? &fill_look : nullptr, true);
    if (filled) SetEraseLook(fill_look);
    for (int i = 0; i < lines; ++i) Emit(caps_.il1);
    column_ = -1;
  }
  return filled ? Surface::ScrollResult::kFilled : Surface::ScrollResult::kMoved;
}

}  // namespace selfdoc

#include "screen_floor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace selfdoc::bench {

namespace {

const std::string kNoWay = "?";
constexpr size_t kHuge = std::numeric_limits<size_t>::max() / 4;

size_t Length(const std::string& s) {
  return s == kNoWay ? kHuge : s.size();
}

const std::string& Shorter(const std::string& a, const std::string& b) {
  return Length(b) < Length(a) ? b : a;
}

// Both, one after the other; no way when either has none.
std::string Join(const std::string& a, const std::string& b) {
  return a == kNoWay || b == kNoWay ? kNoWay : a + b;
}

std::string Times(const std::string& s, int n) {
  if (s.empty()) return kNoWay;
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

// The parameters of a string of the form CSI parameters m, or nothing.
std::optional<std::string> SgrParams(const std::string& s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return std::nullopt;
  const std::string params = s.substr(2, s.size() - 3);
  if (params.find_first_not_of("0123456789;") != std::string::npos) return std::nullopt;
  return params;
}

std::string Csi(const std::vector<std::string>& params) {
  std::string out = "\033[";
  for (size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
  return out + "m";
}

}  // namespace

ScreenFloor::ScreenFloor(const Capabilities& caps) : caps_(caps) {
  auto table = [](const std::string& cap, int count, int first) {
    std::vector<std::string> out(static_cast<size_t>(count + first));
    for (int n = first; n < count + first; ++n) {
      out[static_cast<size_t>(n)] = cap.empty() ? kNoWay : Expand(cap, n);
    }
    return out;
  };
  cup_.resize(kColumns * kRows, kNoWay);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!caps.cup.empty()) cup_[r * kColumns + c] = Expand(caps.cup, r, c);
    }
  }
  hpa_ = table(caps.hpa, kColumns, 0);
  vpa_ = table(caps.vpa, kRows, 0);
  cuf_ = table(caps.cuf, kColumns, 0);
  cub_ = table(caps.cub, kColumns, 0);
  cud_ = table(caps.cud, kRows, 0);
  cuu_ = table(caps.cuu, kRows, 0);
  ech_ = table(caps.ech, kColumns + 1, 0);
  indn_ = table(caps.indn, kRows, 0);
  rin_ = table(caps.rin, kRows, 0);
  rep_.assign(kColumns + 1, kNoWay);
  if (!caps.rep.empty()) {
    // The repeat sequence names the character itself first: what follows it is the count.
    for (int n = 1; n <= kColumns; ++n) {
      const std::string s = Expand(caps.rep, 'x', n + 1);
      if (!s.empty() && s[0] == 'x') rep_[n] = s.substr(1);
    }
  }
  if (const auto op = SgrParams(caps.op)) {
    const size_t semicolon = op->find(';');
    if (semicolon != std::string::npos && op->find(';', semicolon + 1) == std::string::npos) {
      fg_default_ = op->substr(0, semicolon);
      bg_default_ = op->substr(semicolon + 1);
    }
  }
}

std::string ScreenFloor::ColourParam(int colour, bool background) const {
  if (colour < 0) return background ? bg_default_ : fg_default_;
  return SgrParams(Expand(background ? caps_.setab : caps_.setaf, colour)).value_or("");
}

std::string ScreenFloor::LookChange(const Look& from, const Look& to) const {
  if (from == to) return "";
  struct FlagCaps {
    unsigned flag;
    const std::string *on, *off;
  };
  const bool rmso_ends_reverse = caps_.smso == caps_.rev;
  const FlagCaps flags[] = {
      {kBold, &caps_.bold, nullptr},
      {kDim, &caps_.dim, nullptr},
      {kItalic, &caps_.sitm, &caps_.ritm},
      {kUnderline, &caps_.smul, &caps_.rmul},
      {kBlink, &caps_.blink, nullptr},
      {kReverse, &caps_.rev, rmso_ends_reverse ? &caps_.rmso : nullptr},
      {kInvisible, &caps_.invis, nullptr},
  };
  // Only what changes, where every change has a parameter of its own.
  std::vector<std::string> changes;
  bool changes_possible = true;
  auto add = [&](std::vector<std::string>& params, const std::string& p, bool& possible) {
    if (p.empty()) possible = false;
    params.push_back(p);
  };
  if (from.fg != to.fg) add(changes, ColourParam(to.fg, false), changes_possible);
  if (from.bg != to.bg) add(changes, ColourParam(to.bg, true), changes_possible);
  for (const FlagCaps& f : flags) {
    const bool was = from.flags & f.flag, is = to.flags & f.flag;
    if (was == is) continue;
    const std::string* cap = is ? f.on : f.off;
    add(changes, cap != nullptr ? SgrParams(*cap).value_or("") : "", changes_possible);
  }
  // A reset, then what the new look has.
  std::vector<std::string> reset;
  bool reset_possible = true;
  if (to.fg >= 0) add(reset, ColourParam(to.fg, false), reset_possible);
  if (to.bg >= 0) add(reset, ColourParam(to.bg, true), reset_possible);
  for (const FlagCaps& f : flags) {
    if (to.flags & f.flag) add(reset, SgrParams(*f.on).value_or(""), reset_possible);
  }
  if (!reset.empty()) reset.insert(reset.begin(), "0");
  const std::string a = changes_possible ? Csi(changes) : kNoWay;
  const std::string b = reset_possible ? Csi(reset) : kNoWay;
  return Shorter(a, b);
}

std::string ScreenFloor::Vertical(int from, int to, int top, int bottom) const {
  if (from < 0 || from == to) return "";
  std::string best = vpa_[to];
  // Relative moves stop at the edge of the scroll region, and line feeds (forward or
  // reverse) scroll there: neither crosses it.
  if (to > from && !(from <= bottom && bottom < to)) {
    best = Shorter(best, Times(caps_.cud1, to - from));
    best = Shorter(best, cud_[to - from]);
  } else if (to < from && !(to < top && top <= from)) {
    best = Shorter(best, Times(caps_.cuu1, from - to));
    best = Shorter(best, cuu_[from - to]);
    best = Shorter(best, Times(caps_.ri, from - to));
  }
  return best;
}

std::string ScreenFloor::Horizontal(int from, int to) const {
  if (from < 0 || from == to) return "";
  std::string best = hpa_[to];
  if (to == 0) best = Shorter(best, caps_.cr);
  if (to > from) {
    best = Shorter(best, Times(caps_.cuf1, to - from));
    best = Shorter(best, cuf_[to - from]);
  } else {
    best = Shorter(best, Times(caps_.cub1, from - to));
    best = Shorter(best, cub_[from - to]);
  }
  if (to > 0 && !caps_.cr.empty() && to < from) {
    best = Shorter(best, Join(caps_.cr, Shorter(Times(caps_.cuf1, to), cuf_[to])));
  }
  return best;
}

std::string ScreenFloor::Move(int from_column, int from_row, bool pending, int to_column,
                              int to_row, int top, int bottom) const {
  if (from_row < 0 && from_column < 0) return "";
  if (!pending && from_column == to_column && from_row == to_row) return "";
  std::string best = cup_[to_row * kColumns + to_column];
  if (to_row == 0 && to_column == 0 && !caps_.home.empty()) best = Shorter(best, caps_.home);
  // From the last column with the wrap pending, a move starts from that column; staying
  // in that very cell needs an absolute move.
  if (pending && from_column == to_column && from_row == to_row) {
    return Shorter(best, hpa_[to_column]);
  }
  const std::string v = Vertical(from_row, to_row, top, bottom);
  const std::string h = Horizontal(from_column, to_column);
  best = Shorter(best, Join(v, h));
  return best;
}

const std::string& ScreenFloor::CachedMove(int from_column, int from_row, bool pending,
                                           int to_column, int to_row, int top, int bottom) const {
  const uint64_t key =
      (((((static_cast<uint64_t>(from_column + 1) * (kRows + 1) + (from_row + 1)) * 2 + pending) *
             kColumns +
         to_column) *
            kRows +
        to_row) *
           kRows +
       top) *
          kRows +
      bottom;
  auto found = moves_.find(key);
  if (found != moves_.end()) return found->second;
  return moves_[key] = Move(from_column, from_row, pending, to_column, to_row, top, bottom);
}

const std::string& ScreenFloor::CachedLookChange(const Look& from, const Look& to) const {
  for (const auto& [a, b, change] : look_changes_) {
    if (a == from && b == to) return change;
  }
  look_changes_.push_back({from, to, LookChange(from, to)});
  return std::get<2>(look_changes_.back());
}

std::string ScreenFloor::Repeats(int count) const {
  return count >= 1 && count <= kColumns ? rep_[count] : kNoWay;
}

// ---- The search ---------------------------------------------------------------------------

// What is done before the cells are drawn: nothing, a scroll of rows, or a clear.
struct ScreenFloor::PreOp {
  std::string bytes;
  std::array<Cell, kColumns * kRows> cells;  // what the terminal shows after it
  int top, bottom;                           // the scroll region from then on
  int column, row;                           // the cursor then; -1 anywhere
  bool pending = false;
  std::vector<Look> looks;  // the looks it can leave
  size_t bound = 0;         // the fewest bytes it can lead to
};

struct ScreenFloor::Search {
  const ScreenFloor& floor;
  const ScreenImage& after;
  const PreOp& pre;

  struct Node {
    int parent;
    std::string bytes;
    int start_column = -2, start_row = -2;  // set where a move from "anywhere" was placed
    Look look;                              // of a root: the look it starts with
  };
  struct State {
    int column, row;
    bool pending;
    Look look;
    size_t cost;
    int node;
  };
  std::vector<Node> nodes;
  std::array<bool, kColumns * kRows> needed;

  Search(const ScreenFloor& f, const ScreenImage& a, const PreOp& p) : floor(f), after(a), pre(p) {
    for (int i = 0; i < kColumns * kRows; ++i) needed[i] = !LooksSame(pre.cells[i], after.cells[i]);
  }

  const std::string& MoveOf(int from_column, int from_row, bool pending, int to_column,
                            int to_row) {
    return floor.CachedMove(from_column, from_row, pending, to_column, to_row, pre.top, pre.bottom);
  }

  const Cell& Target(int c, int r) const { return after.at(c, r); }
  bool Needed(int c, int r) const { return needed[r * kColumns + c]; }

  void Relax(std::vector<State>& states, State s, int parent, std::string bytes,
             int start_column = -2, int start_row = -2) {
    if (bytes == kNoWay) return;
    s.cost += bytes.size();
    for (State& e : states) {
      if (e.column == s.column && e.row == s.row && e.pending == s.pending && e.look == s.look) {
        if (e.cost <= s.cost) return;
        nodes.push_back({parent, std::move(bytes), start_column, start_row, {}});
        s.node = static_cast<int>(nodes.size()) - 1;
        e = s;
        return;
      }
    }
    nodes.push_back({parent, std::move(bytes), start_column, start_row, {}});
    s.node = static_cast<int>(nodes.size()) - 1;
    states.push_back(s);
  }

  // The cheapest look that shows `target`, starting from `current`, and its bytes.
  std::pair<Look, std::string> LookFor(const Cell& target, const Look& current) const {
    if (LooksSame(Cell{target.ch, current}, target)) return {current, ""};
    std::vector<Look> candidates = {target.look};
    Look swapped{target.look.bg, target.look.fg, target.look.flags ^ kReverse};
    candidates.push_back(swapped);
    Look keep_fg = target.look;
    keep_fg.fg = current.fg;
    candidates.push_back(keep_fg);
    if (target.ch == ' ') {
      // A blank shows only its background (and underline): keep the rest as it is.
      Look blank = current;
      blank.flags &= ~(kReverse | kInvisible | kUnderline);
      const bool reversed = target.look.flags & kReverse;
      blank.bg = reversed ? target.look.fg : target.look.bg;
      if (target.look.flags & kUnderline) blank.flags |= kUnderline;
      candidates.push_back(blank);
    }
    std::pair<Look, std::string> best{target.look, kNoWay};
    for (const Look& look : candidates) {
      if (!LooksSame(Cell{target.ch, look}, target)) continue;
      const std::string& change = floor.CachedLookChange(current, look);
      if (Length(change) < Length(best.second)) best = {look, change};
    }
    return best;
  }

  bool ErasesTo(const Look& look, const Cell& target) const {
    if (look.flags & (kReverse | kInvisible)) return false;
    if (look.bg >= 0 && !floor.caps_.bce) return false;
    return LooksSame(ErasedBlank(look), target);
  }

  int NextNeeded(int from, int r) const {
    while (from < kColumns && !Needed(from, r)) ++from;
    return from;
  }

  // Writes the cell in column x (and repeats of it) from state s.
  void Print(const State& s, int x, int r, std::array<std::vector<State>, kColumns + 1>& at) {
    const Cell& target = Target(x, r);
    const auto [look, change] = LookFor(target, s.look);
    if (change == kNoWay) return;
    const std::string written = change + Utf8(target.ch);
    auto state_at = [&](int column) {
      return State{std::min(column, kColumns - 1), r, column == kColumns, look, s.cost, 0};
    };
    Relax(at[x + 1], state_at(x + 1), s.node, written);
    // Repeats of it: as far as they go, or to the last cell of theirs that needs it.
    int run = 0, needed_run = 0;
    while (x + 1 + run < kColumns && LooksSame(Cell{target.ch, look}, Target(x + 1 + run, r))) {
      ++run;
      if (Needed(x + run, r)) needed_run = run;
    }
    for (const int n : {needed_run, run}) {
      if (n == 0) continue;
      Relax(at[x + 1 + n], state_at(x + 1 + n), s.node, Join(written, floor.Repeats(n)));
    }
  }

  std::vector<State> Row(const std::vector<State>& in, int r) {
    std::array<std::vector<State>, kColumns + 1> at;
    std::vector<State> wrapped, out;
    const int first = NextNeeded(0, r);
    for (const State& s : in) {
      for (int y = 0; y <= first; ++y) {
        const std::string& move = MoveOf(s.column, s.row, s.pending, y, r);
        const bool anywhere = s.column < 0 || s.row < 0;
        Relax(at[y], State{y, r, false, s.look, s.cost, 0}, s.node, move,
              anywhere ? (s.column < 0 ? y : s.column) : -2,
              anywhere ? (s.row < 0 ? r : s.row) : -2);
      }
      // Writing on after the last column of the row above goes on in this row.
      if (floor.caps_.wraps_late && s.pending && s.row == r - 1 && s.row != pre.bottom) {
        wrapped.push_back(s);
      }
    }
    for (const State& s : wrapped) Print(s, 0, r, at);
    for (int x = 0; x <= kColumns; ++x) {
      const std::vector<State> here = at[x];
      for (const State& s : here) {
        if (x == kColumns) {
          Relax(out, s, s.node, "");
          continue;
        }
        Print(s, x, r, at);
        if (!Needed(x, r)) {
          const int y = NextNeeded(x, r);
          if (y == kColumns) {
            Relax(out, s, s.node, "");
          } else {
            Relax(at[y], State{y, r, false, s.look, s.cost, 0}, s.node, MoveOf(x, r, false, y, r));
          }
        }
        if (!ErasesTo(s.look, Target(x, r))) continue;
        if (!floor.caps_.el.empty()) {
          bool rest_blank = true;
          for (int c = x; c < kColumns && rest_blank; ++c)
            rest_blank = ErasesTo(s.look, Target(c, r));
          if (rest_blank) Relax(out, s, s.node, floor.caps_.el);
        }
        // Erasing the whole run of blanks from here, or only up to its last cell that
        // needs it: stopping anywhere else only leaves more to do.
        int run = 0, needed_run = 0;
        while (x + run < kColumns && ErasesTo(s.look, Target(x + run, r))) {
          if (Needed(x + run, r)) needed_run = run + 1;
          ++run;
        }
        for (const int n : {needed_run, run}) {
          if (n == 0) continue;  // (the same twice does no harm)
          const std::string& erase = floor.ech_[n];
          const int y = NextNeeded(x + n, r);
          if (y == kColumns) {
            Relax(out, s, s.node, erase);
          } else {
            Relax(at[y], State{y, r, false, s.look, s.cost, 0}, s.node,
                  Join(erase, MoveOf(x, r, false, y, r)));
          }
        }
      }
    }
    return out;
  }
};

ScreenFloor::Change ScreenFloor::Cheapest(const ScreenImage& before, const ScreenImage& after,
                                          const TerminalState* start) const {
  std::vector<Look> looks = {Look{}};
  for (const Cell& cell : after.cells) {
    if (std::find(looks.begin(), looks.end(), cell.look) == looks.end()) looks.push_back(cell.look);
  }
  std::vector<PreOp> pre_ops;
  auto plain = [&]() {
    PreOp p;
    p.cells = before.cells;
    p.top = start ? start->top : 0;
    p.bottom = start ? start->bottom : kRows - 1;
    p.column = start ? start->column : -1;
    p.row = start ? start->row : -1;
    p.pending = start && start->pending_wrap;
    return p;
  };
  {
    PreOp p = plain();
    p.looks = start ? std::vector<Look>{start->look} : looks;
    pre_ops.push_back(p);
  }
  // Clearing in each look the screen has.
  if (!caps_.clear.empty()) {
    for (const Look& look : looks) {
      PreOp p = plain();
      const std::string change = start ? LookChange(start->look, look) : "";
      if (change == kNoWay || (look.bg >= 0 && !caps_.bce)) continue;
      p.bytes = change + caps_.clear;
      p.cells.fill(ErasedBlank(look));
      p.column = p.row = 0;
      p.pending = false;
      p.looks = {look};
      pre_ops.push_back(p);
    }
  }
  // Scrolls of whole rows, where rows of the new screen are rows of the old one moved by
  // the same count: from a free start only, whose scroll region can be any.
  auto row_same = [&](int new_row, int old_row) {
    for (int c = 0; c < kColumns; ++c) {
      if (!LooksSame(after.at(c, new_row), before.at(c, old_row))) return false;
    }
    return true;
  };
  // A region and the count its rows move by, as the streams that move them.
  auto add_scroll = [&](int top, int bottom, int k, bool up) {
    for (const Look& look : looks) {
      if (look.bg >= 0 && !caps_.bce) continue;
      PreOp p = plain();
      p.top = top;
      p.bottom = bottom;
      p.looks = {look};
      for (int row = top; row <= bottom; ++row) {
        const int source = up ? row + k : row - k;
        for (int c = 0; c < kColumns; ++c) {
          p.cells[row * kColumns + c] =
              source >= top && source <= bottom ? before.at(c, source) : ErasedBlank(look);
        }
      }
      // The line feeds at the region's edge, or the count of lines from anywhere.
      PreOp feeds = p;
      feeds.bytes = Times(up ? caps_.ind : caps_.ri, k);
      feeds.row = up ? bottom : top;
      if (feeds.bytes != kNoWay) pre_ops.push_back(feeds);
      PreOp counted = p;
      counted.bytes = up ? indn_[k] : rin_[k];
      if (counted.bytes != kNoWay) pre_ops.push_back(counted);
    }
  };
  for (int k = 1; start == nullptr && k < kRows; ++k) {
    for (const bool up : {true, false}) {
      // Each run of rows that moved alike, and the region from the first such row to the
      // last, across the rows between that changed besides (a mark that moved off a
      // row, or came onto one).
      int first = -1, last = -1, runs = 0;
      for (int r = 0; r < kRows;) {
        const int old_row = up ? r + k : r - k;
        if (old_row < 0 || old_row >= kRows || !row_same(r, old_row)) {
          ++r;
          continue;
        }
        int end = r;
        while (end + 1 < kRows && (up ? end + 1 + k < kRows : true) &&
               row_same(end + 1, up ? end + 1 + k : end + 1 - k)) {
          ++end;
        }
        if (first < 0) first = r;
        last = end;
        ++runs;
        add_scroll(up ? r : r - k, up ? end + k : end, k, up);
        r = end + 1;
      }
      if (runs > 1) add_scroll(up ? first : first - k, up ? last + k : last, k, up);
    }
  }
  // The least each can cost: its own bytes, the characters that still differ, and for
  // each run of blanks that differ, its length up to the shortest erase (3 bytes).
  for (PreOp& p : pre_ops) {
    p.bound = p.bytes.size();
    for (int r = 0; r < kRows; ++r) {
      size_t blanks = 0;
      for (int c = 0; c <= kColumns; ++c) {
        const bool differs = c < kColumns && !LooksSame(p.cells[r * kColumns + c], after.at(c, r));
        if (differs && after.at(c, r).ch == ' ') {
          ++blanks;
          continue;
        }
        p.bound += std::min<size_t>(blanks, 3);
        blanks = 0;
        if (differs) p.bound += Utf8(after.at(c, r).ch).size();
      }
    }
  }
  std::sort(pre_ops.begin(), pre_ops.end(),
            [](const PreOp& a, const PreOp& b) { return a.bound < b.bound; });

  size_t best_cost = kHuge;
  Change best;
  for (const PreOp& p : pre_ops) {
    if (p.bound >= best_cost) break;
    std::vector<int> rows;
    for (int r = 0; r < kRows; ++r) {
      bool any = false;
      for (int c = 0; c < kColumns && !any; ++c)
        any = !LooksSame(p.cells[r * kColumns + c], after.at(c, r));
      if (any) rows.push_back(r);
    }
    // The rows are drawn top to bottom, starting from any row where the looks to be drawn
    // change from the row above: where the cheapest order can start.
    auto looks_of = [&](int r) {
      std::vector<Look> row_looks;
      for (int c = 0; c < kColumns; ++c) {
        const Cell& cell = after.at(c, r);
        if (!LooksSame(p.cells[r * kColumns + c], cell) &&
            std::find(row_looks.begin(), row_looks.end(), cell.look) == row_looks.end()) {
          row_looks.push_back(cell.look);
        }
      }
      std::sort(row_looks.begin(), row_looks.end(), [](const Look& a, const Look& b) {
        return std::tie(a.fg, a.bg, a.flags) < std::tie(b.fg, b.bg, b.flags);
      });
      return row_looks;
    };
    const size_t rotations = std::max<size_t>(rows.size(), 1);
    for (size_t rotation = 0; rotation < rotations; ++rotation) {
      if (rotation > 0 && looks_of(rows[rotation]) == looks_of(rows[rotation - 1])) continue;
      Search search(*this, after, p);
      std::vector<Search::State> states;
      for (const Look& look : p.looks) {
        search.nodes.push_back({-1, p.bytes, -2, -2, look});
        states.push_back({p.column, p.row, p.pending, look, p.bytes.size(),
                          static_cast<int>(search.nodes.size()) - 1});
      }
      for (size_t i = 0; i < rows.size(); ++i) {
        states = search.Row(states, rows[(rotation + i) % rows.size()]);
      }
      const TerminalState& want = after.state;
      for (const Search::State& s : states) {
        std::string finish;
        int start_column = -2, start_row = -2;
        if (want.cursor_visible) {
          finish = Move(s.column, s.row, s.pending, want.column, want.row, p.top, p.bottom);
          if (s.column < 0 || s.row < 0) {
            start_column = s.column < 0 ? want.column : s.column;
            start_row = s.row < 0 ? want.row : s.row;
          }
          if (!before.state.cursor_visible) finish = Join(finish, caps_.cnorm);
        } else if (before.state.cursor_visible) {
          finish = caps_.civis;
        }
        if (finish == kNoWay || s.cost + finish.size() >= best_cost) {
          continue;
        }
        best_cost = s.cost + finish.size();
        // The stream, from the root down, and where it assumes the cursor starts.
        std::vector<int> chain;
        for (int n = s.node; n >= 0; n = search.nodes[n].parent) chain.push_back(n);
        std::reverse(chain.begin(), chain.end());
        best.bytes.clear();
        best.start = start ? *start : TerminalState{};
        best.start.top = p.top;
        best.start.bottom = p.bottom;
        if (!start) best.start.look = search.nodes[chain.front()].look;
        best.start.cursor_visible = before.state.cursor_visible;
        if (!start) {
          best.start.column = std::max(p.column, 0);
          best.start.row = std::max(p.row, 0);
          best.start.pending_wrap = false;
        }
        bool placed = false;
        for (const int n : chain) {
          best.bytes += search.nodes[n].bytes;
          if (!placed && search.nodes[n].start_column != -2) {
            best.start.column = search.nodes[n].start_column;
            best.start.row = search.nodes[n].start_row;
            placed = true;
          }
        }
        if (!placed && start_column != -2) {
          best.start.column = start_column;
          best.start.row = start_row;
        }
        best.bytes += finish;
      }
    }
  }
  return best;
}

bool Reaches(const ScreenImage& before, const ScreenFloor::Change& change,
             const ScreenImage& after) {
  TerminalScreen terminal;
  terminal.image() = before;
  terminal.image().state = change.start;
  terminal.Feed(change.bytes);
  const ScreenImage& got = terminal.image();
  for (size_t i = 0; i < got.cells.size(); ++i) {
    if (!LooksSame(got.cells[i], after.cells[i])) return false;
  }
  if (got.state.cursor_visible != after.state.cursor_visible) return false;
  return !after.state.cursor_visible ||
         (got.state.column == after.state.column && got.state.row == after.state.row);
}

}  // namespace selfdoc::bench

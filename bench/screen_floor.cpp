#include "screen_floor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace selfdoc::bench {

namespace {

// Marks a change the terminal has no sequence for. The empty string cannot serve, since in moves
// and look changes it means that nothing need be sent.
const std::string kNoWay = "?";
constexpr size_t kHuge = std::numeric_limits<size_t>::max() / 4;

// Gives kNoWay a length above that of real sequences, though the string itself is one byte long,
// so that Shorter prefers a real sequence to it.
size_t Length(const std::string& s) {
  return s == kNoWay ? kHuge : s.size();
}

// A tie keeps a. The result refers to one of the arguments, so a caller that passes a temporary
// must copy the result within the same expression, as the assignments to best do.
const std::string& Shorter(const std::string& a, const std::string& b) {
  return Length(b) < Length(a) ? b : a;
}

// Both, one after the other; no way when either has none.
std::string Join(const std::string& a, const std::string& b) {
  return a == kNoWay || b == kNoWay ? kNoWay : a + b;
}

std::string Times(const std::string& s, int n) {
  // An empty capability is one the terminal lacks; repeating it would look like a move that costs
  // nothing.
  if (s.empty()) return kNoWay;
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The length of the result is the price of printing the character, 1 to 4 bytes. U+2500 takes the
// third branch and becomes E2 94 80.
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
  // Anything but digits and semicolons means that the string holds more than one plain sequence,
  // so its parameters could not be merged with others by Csi. "\033[39;49m" passes and gives
  // "39;49".
  if (params.find_first_not_of("0123456789;") != std::string::npos) return std::nullopt;
  return params;
}

// {"1", "31"} becomes "\033[1;31m". An empty list becomes "\033[m", the shortest reset, and
// LookChange relies on that.
std::string Csi(const std::vector<std::string>& params) {
  std::string out = "\033[";
  for (size_t i = 0; i < params.size(); ++i) out += (i ? ";" : "") + params[i];
  return out + "m";
}

}  // namespace

ScreenFloor::ScreenFloor(const Capabilities& caps) : caps_(caps) {
  // Entry n of a table is the sequence for the argument n, so later code looks a move up by its
  // distance or target. A missing capability fills the table with kNoWay, and the lookups need no
  // test of their own.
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
      // The count given to rep includes the character itself, so n further copies need n + 1. Only
      // the part after the character is kept, because Print has written that already. With xterm's
      // description rep_[9] is "\033[9b".
      const std::string s = Expand(caps.rep, 'x', n + 1);
      if (!s.empty() && s[0] == 'x') rep_[n] = s.substr(1);
    }
  }
  // op resets both colours at once. When it has exactly two parameters, as in "39;49", each half
  // can reset its own colour and be merged with other changes; in any other form neither default
  // is set here.
  if (const auto op = SgrParams(caps.op)) {
    const size_t semicolon = op->find(';');
    if (semicolon != std::string::npos && op->find(';', semicolon + 1) == std::string::npos) {
      fg_default_ = op->substr(0, semicolon);
      bg_default_ = op->substr(semicolon + 1);
    }
  }
}

// A negative colour is the terminal's default. An empty result means that there is no parameter
// for the colour, and LookChange then drops the candidate that needed it.
std::string ScreenFloor::ColourParam(int colour, bool background) const {
  if (colour < 0) return background ? bg_default_ : fg_default_;
  return SgrParams(Expand(background ? caps_.setab : caps_.setaf, colour)).value_or("");
}

// Builds two sequences and returns the shorter: the differences alone, or a reset followed by all
// that the new look has. From colour 1 to colour 2 in xterm, "\033[32m" (5 bytes) beats
// "\033[0;32m" (7). From bold to plain only the reset is possible.
std::string ScreenFloor::LookChange(const Look& from, const Look& to) const {
  if (from == to) return "";
  struct FlagCaps {
    unsigned flag;
    const std::string *on, *off;
  };
  // rmso ends standout, which is the same as ending reverse only where both start with the same
  // sequence. Otherwise reverse is switched off by a reset, like the other flags with a null off
  // string.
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
  // One missing parameter makes the whole list unusable, since sending the rest would leave the
  // look half changed.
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
  // The 0 must come first, because parameters act from left to right and a later 0 would undo the
  // ones before it. An empty list is left alone to give the shorter "\033[m".
  if (!reset.empty()) reset.insert(reset.begin(), "0");
  const std::string a = changes_possible ? Csi(changes) : kNoWay;
  const std::string b = reset_possible ? Csi(reset) : kNoWay;
  return Shorter(a, b);
}

std::string ScreenFloor::Vertical(int from, int to, int top, int bottom) const {
  // A negative row means that the cursor may start anywhere, so it is taken to be in the wanted
  // row already, at no cost.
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

// From column 5 to column 2 in xterm, three backspaces (3 bytes) beat both "\033[3G" and "\033[3D"
// (4 bytes each). As in Vertical, a negative start costs nothing.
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
  // After a carriage return the distance forward is the target column itself, which can pay when
  // the target is near the left edge and the start is far from it.
  if (to > 0 && !caps_.cr.empty() && to < from) {
    best = Shorter(best, Join(caps_.cr, Shorter(Times(caps_.cuf1, to), cuf_[to])));
  }
  return best;
}

std::string ScreenFloor::Move(int from_column, int from_row, bool pending, int to_column,
                              int to_row, int top, int bottom) const {
  // With both coordinates free the start can be the target. With only one free, as after line
  // feeds at a region's edge, the other still has to be paid for below.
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
  // The arguments are packed as digits of a mixed-radix number, so different moves get different
  // keys. The + 1 turns the -1 of "anywhere" into 0; a new argument, or a wider range for an old
  // one, needs its own factor here.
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
  // References to the elements of an unordered_map stay valid when it grows, so Row can hold one
  // move while others are added.
  return moves_[key] = Move(from_column, from_row, pending, to_column, to_row, top, bottom);
}

// A plain list, searched from the front. LookFor copies the string it gets before it asks for
// another, so it does not depend on the reference outliving a later push_back.
const std::string& ScreenFloor::CachedLookChange(const Look& from, const Look& to) const {
  for (const auto& [a, b, change] : look_changes_) {
    if (a == from && b == to) return change;
  }
  look_changes_.push_back({from, to, LookChange(from, to)});
  return std::get<2>(look_changes_.back());
}

std::string ScreenFloor::Repeats(int count) const {
  // Also turns away a count of 0, for which there is nothing to repeat.
  return count >= 1 && count <= kColumns ? rep_[count] : kNoWay;
}

// ---- The search ---------------------------------------------------------------------------

// What is done before the cells are drawn: nothing, a scroll of rows, or a clear.
struct ScreenFloor::PreOp {
  std::array<Cell, kColumns * kRows> cells;  // what the terminal shows after it
  int top, bottom;                           // the scroll region from then on
  bool sets_region = false;                  // a region of its own, not the start's
  // Where the cells' search can start: the cursor (-1 anywhere), the look, the bytes that
  // lead there, and the cursor they assume at the start (-1 anywhere).
  struct Root {
    int column, row;
    bool pending;
    Look look;
    std::string bytes;
    int start_column, start_row;
  };
  std::vector<Root> roots;
  size_t bound = 0;  // the fewest bytes it can lead to
};

struct ScreenFloor::Search {
  const ScreenFloor& floor;
  const ScreenImage& after;
  const PreOp& pre;

  struct Node {
    int parent;
    std::string bytes;
    int start_column = -2, start_row = -2;  // set where a move from "anywhere" was placed
    int root = -1;                          // of a root: which of the pre-op's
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
  // For each cell: how many cells after it in its row show the same, and of those the
  // last that needs writing (0: none), which is as far as a repeat of it is worth going.
  std::array<int, kColumns * kRows> same_after, needed_after;

  Search(const ScreenFloor& f, const ScreenImage& a, const PreOp& p) : floor(f), after(a), pre(p) {
    for (int i = 0; i < kColumns * kRows; ++i) needed[i] = !LooksSame(pre.cells[i], after.cells[i]);
    for (int r = 0; r < kRows; ++r) {
      const int last = r * kColumns + kColumns - 1;
      same_after[last] = needed_after[last] = 0;
      for (int i = last - 1; i >= r * kColumns; --i) {
        const bool same = LooksSame(after.cells[i], after.cells[i + 1]);
        same_after[i] = same ? same_after[i + 1] + 1 : 0;
        needed_after[i] = !same                 ? 0
                          : needed_after[i + 1] ? needed_after[i + 1] + 1
                          : needed[i + 1]       ? 1
                                                : 0;
      }
    }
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
        nodes.push_back({parent, std::move(bytes), start_column, start_row});
        s.node = static_cast<int>(nodes.size()) - 1;
        e = s;
        return;
      }
    }
    nodes.push_back({parent, std::move(bytes), start_column, start_row});
    s.node = static_cast<int>(nodes.size()) - 1;
    states.push_back(s);
  }

  // The looks that show `target`, starting from `current`, each with its bytes. Not only
  // the cheapest: a look dearer here can spare a change at the cells after it.
  std::vector<std::pair<Look, std::string>> LooksFor(const Cell& target,
                                                     const Look& current) const {
    std::vector<Look> candidates = {current, target.look};
    candidates.push_back(Look{target.look.bg, target.look.fg, target.look.flags ^ kReverse});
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
    std::vector<std::pair<Look, std::string>> out;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const Look& look = candidates[i];
      if (std::find(candidates.begin(), candidates.begin() + i, look) != candidates.begin() + i) {
        continue;
      }
      if (!LooksSame(Cell{target.ch, look}, target)) continue;
      const std::string& change = floor.CachedLookChange(current, look);
      if (change != kNoWay) out.push_back({look, change});
    }
    return out;
  }

  bool ErasesTo(const Look& look, const Cell& target) const {
    if (look.flags & (kReverse | kInvisible)) return false;
    // Without bce an erase does not fill with the current background, so a coloured blank has to
    // be printed instead.
    if (look.bg >= 0 && !floor.caps_.bce) return false;
    return LooksSame(ErasedBlank(look), target);
  }

  // Returns kColumns when no cell from there on needs drawing.
  int NextNeeded(int from, int r) const {
    while (from < kColumns && !Needed(from, r)) ++from;
    return from;
  }

  // Writes the cell in column x (and repeats of it) from state s, in each look that shows it.
  void Print(const State& s, int x, int r, std::array<std::vector<State>, kColumns + 1>& at) {
    const Cell& target = Target(x, r);
    for (const auto& [look, change] : LooksFor(target, s.look)) {
      const std::string written = change + Utf8(target.ch);
      auto state_at = [&, look = look](int column) {
        return State{std::min(column, kColumns - 1), r, column == kColumns, look, s.cost, 0};
      };
      Relax(at[x + 1], state_at(x + 1), s.node, written);
      // Repeats of it: as far as they go, or to the last cell of theirs that needs it. (A
      // cell shows the same in this look as it does in its own.)
      for (const int n : {needed_after[r * kColumns + x], same_after[r * kColumns + x]}) {
        if (n == 0) continue;
        Relax(at[x + 1 + n], state_at(x + 1 + n), s.node, Join(written, floor.Repeats(n)));
      }
    }
  }

  // For a look: from each column of a row, the length of the run of cells that erasing
  // in it gives, and the end of the last of them that needs it (0: none).
  struct Erasable {
    Look look;
    std::array<int, kColumns + 1> run, needed_end;
  };
  const Erasable& ErasableFor(std::vector<Erasable>& known, const Look& look, int r) const {
    for (const Erasable& e : known) {
      if (e.look == look) return e;
    }
    Erasable& e = known.emplace_back();
    e.look = look;
    e.run[kColumns] = e.needed_end[kColumns] = 0;
    for (int c = kColumns - 1; c >= 0; --c) {
      const bool erases = ErasesTo(look, Target(c, r));
      e.run[c] = erases ? e.run[c + 1] + 1 : 0;
      e.needed_end[c] = !erases                   ? 0
                        : e.needed_end[c + 1] > 0 ? e.needed_end[c + 1]
                        : Needed(c, r)            ? c + 1
                                                  : 0;
    }
    return e;
  }

  std::vector<State> Row(const std::vector<State>& in, int r) {
    std::array<std::vector<State>, kColumns + 1> at;
    std::vector<State> wrapped, out;
    std::vector<Erasable> erasable;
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
        const Erasable& e = ErasableFor(erasable, s.look, r);
        const int run = e.run[x];
        if (run == 0) continue;
        if (!floor.caps_.el.empty() && x + run == kColumns) Relax(out, s, s.node, floor.caps_.el);
        // Erasing the whole run of blanks from here, or only up to its last cell that
        // needs it: stopping anywhere else only leaves more to do.
        const int needed_run = e.needed_end[x] > 0 ? e.needed_end[x] - x : 0;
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

namespace {

// Whether two states leave the next stream the same terminal to start from.
bool SameState(const TerminalState& a, const TerminalState& b) {
  return a.column == b.column && a.row == b.row && a.pending_wrap == b.pending_wrap &&
         a.look == b.look && a.top == b.top && a.bottom == b.bottom &&
         a.cursor_visible == b.cursor_visible;
}

}  // namespace

std::vector<ScreenFloor::Change> ScreenFloor::Explore(const ScreenImage& before,
                                                      const ScreenImage& after,
                                                      const TerminalState* start, size_t limit,
                                                      bool every_end) const {
  std::vector<Look> looks = {Look{}};
  for (const Cell& cell : after.cells) {
    if (std::find(looks.begin(), looks.end(), cell.look) == looks.end()) looks.push_back(cell.look);
  }
  // What the start leaves open: the cursor (-1 anywhere), the region (free until a
  // stream sets it, and then the full screen for the moves, which allows every one that
  // a smaller region does), the look (with no start, any of the screen's).
  const int start_column = start ? start->column : -1;
  const int start_row = start ? start->row : -1;
  const bool start_pending = start && start->pending_wrap && start_column >= 0;
  const bool region_free = start == nullptr || start->top < 0;
  const int start_top = region_free ? 0 : start->top;
  const int start_bottom = region_free ? kRows - 1 : start->bottom;
  const std::vector<Look> start_looks = start ? std::vector<Look>{start->look} : looks;

  std::vector<PreOp> pre_ops;
  auto plain = [&]() {
    PreOp p;
    p.cells = before.cells;
    p.top = start_top;
    p.bottom = start_bottom;
    return p;
  };
  auto root = [&](int column, int row, bool pending, const Look& look, std::string bytes) {
    return PreOp::Root{column, row, pending, look, std::move(bytes), start_column, start_row};
  };
  {
    PreOp p = plain();
    for (const Look& look : start_looks) {
      p.roots.push_back(root(start_column, start_row, start_pending, look, ""));
    }
    pre_ops.push_back(p);
  }
  // Clearing in each look the screen has.
  if (!caps_.clear.empty()) {
    for (const Look& look : looks) {
      PreOp p = plain();
      const std::string change = start ? LookChange(start->look, look) : "";
      if (change == kNoWay || (look.bg >= 0 && !caps_.bce)) continue;
      p.cells.fill(ErasedBlank(look));
      p.roots.push_back(root(0, 0, false, look, change + caps_.clear));
      pre_ops.push_back(p);
    }
  }
  // Scrolls of whole rows, where rows of the new screen are rows of the old one moved by
  // the same count.
  auto row_same = [&](int new_row, int old_row) {
    for (int c = 0; c < kColumns; ++c) {
      if (!LooksSame(after.at(c, new_row), before.at(c, old_row))) return false;
    }
    return true;
  };
  // A region and the count its rows move by, as the streams that move them: in the
  // region the start has, or after setting it (which takes the cursor to the top left).
  auto add_scroll = [&](int top, int bottom, int k, bool up) {
    std::string region;
    int column = start_column, row = start_row;
    bool pending = start_pending;
    if (!region_free && (top != start->top || bottom != start->bottom)) {
      if (caps_.csr.empty()) return;
      region = Expand(caps_.csr, top, bottom);
      column = row = 0;
      pending = false;
    }
    for (const Look& look : looks) {
      if (look.bg >= 0 && !caps_.bce) continue;
      const std::string change = start ? LookChange(start->look, look) : "";
      if (change == kNoWay) continue;
      const std::string lead = region + change;
      PreOp p = plain();
      p.top = top;
      p.bottom = bottom;
      p.sets_region = true;
      for (int r = top; r <= bottom; ++r) {
        const int source = up ? r + k : r - k;
        for (int c = 0; c < kColumns; ++c) {
          p.cells[r * kColumns + c] =
              source >= top && source <= bottom ? before.at(c, source) : ErasedBlank(look);
        }
      }
      // The count of lines from anywhere.
      const std::string& counted = up ? indn_[k] : rin_[k];
      if (counted != kNoWay) {
        PreOp q = p;
        q.roots.push_back(root(column, row, pending, look, lead + counted));
        pre_ops.push_back(q);
      }
      // The line feeds at the region's edge, the cursor taken there first: from anywhere
      // (the free start's place is on that edge), with the column left free, or to each
      // column of it.
      const std::string feeds = Times(up ? caps_.ind : caps_.ri, k);
      if (feeds == kNoWay) continue;
      const int edge = up ? bottom : top;
      PreOp q = p;
      if (row < 0) {
        q.roots.push_back(root(column, edge, false, look, lead + feeds));
        if (start_row < 0) q.roots.back().start_row = edge;
      } else if (column < 0) {
        const std::string v = Vertical(row, edge, top, bottom);
        if (v != kNoWay) q.roots.push_back(root(-1, edge, false, look, lead + v + feeds));
      } else {
        for (int c = 0; c < kColumns; ++c) {
          const std::string& move = CachedMove(column, row, pending, c, edge, top, bottom);
          if (move != kNoWay) q.roots.push_back(root(c, edge, false, look, lead + move + feeds));
        }
      }
      if (!q.roots.empty()) pre_ops.push_back(q);
    }
  };
  for (int k = 1; k < kRows; ++k) {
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
  // The least each can cost: its cheapest root's bytes, the characters that still
  // differ, and for each run of blanks that differ, its length up to the shortest erase
  // (3 bytes).
  for (PreOp& p : pre_ops) {
    p.bound = kHuge;
    for (const PreOp::Root& r : p.roots) p.bound = std::min(p.bound, r.bytes.size());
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
  std::stable_sort(pre_ops.begin(), pre_ops.end(),
                   [](const PreOp& a, const PreOp& b) { return a.bound < b.bound; });

  // The cheapest only: what is no cheaper than the best so far is dropped. Every end
  // state: what costs more than the limit.
  size_t best_cost = kHuge;
  auto too_dear = [&](size_t cost) { return every_end ? cost > limit : cost >= best_cost; };
  std::vector<Change> found;
  for (const PreOp& p : pre_ops) {
    if (too_dear(p.bound)) break;
    std::vector<int> rows;
    for (int r = 0; r < kRows; ++r) {
      bool any = false;
      for (int c = 0; c < kColumns && !any; ++c)
        any = !LooksSame(p.cells[r * kColumns + c], after.at(c, r));
      if (any) rows.push_back(r);
    }
    // The rows are drawn top to bottom, starting from any row where the looks to be drawn
    // change from the row above: where the cheapest order can start. For every end state
    // each row: the row drawn last decides where the cursor and the look are left.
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
      if (!every_end && rotation > 0 && looks_of(rows[rotation]) == looks_of(rows[rotation - 1])) {
        continue;
      }
      Search search(*this, after, p);
      std::vector<Search::State> states;
      for (size_t i = 0; i < p.roots.size(); ++i) {
        const PreOp::Root& r = p.roots[i];
        search.nodes.push_back({-1, r.bytes, -2, -2, static_cast<int>(i)});
        states.push_back({r.column, r.row, r.pending, r.look, r.bytes.size(),
                          static_cast<int>(search.nodes.size()) - 1});
      }
      for (size_t i = 0; i < rows.size(); ++i) {
        states = search.Row(states, rows[(rotation + i) % rows.size()]);
      }
      const TerminalState& want = after.state;
      for (const Search::State& s : states) {
        std::string finish;
        int finish_column = -2, finish_row = -2;
        if (want.cursor_visible) {
          finish = Move(s.column, s.row, s.pending, want.column, want.row, p.top, p.bottom);
          if (s.column < 0 || s.row < 0) {
            finish_column = s.column < 0 ? want.column : s.column;
            finish_row = s.row < 0 ? want.row : s.row;
          }
          if (!before.state.cursor_visible) finish = Join(finish, caps_.cnorm);
        } else if (before.state.cursor_visible) {
          finish = caps_.civis;
        }
        if (finish == kNoWay) continue;
        const size_t cost = s.cost + finish.size();
        if (too_dear(cost)) continue;
        TerminalState end;
        if (want.cursor_visible) {
          end.column = want.column;
          end.row = want.row;
        } else {
          end.column = s.column;
          end.row = s.row;
          end.pending_wrap = s.pending;
        }
        end.look = s.look;
        end.top = p.sets_region ? p.top : region_free ? -1 : start->top;
        end.bottom = p.sets_region ? p.bottom : region_free ? -1 : start->bottom;
        end.cursor_visible = want.cursor_visible;
        end.last_printed = ' ';
        Change* slot = nullptr;
        if (every_end) {
          for (Change& c : found) {
            if (SameState(c.end, end)) slot = &c;
          }
          if (slot != nullptr && slot->bytes.size() <= cost) continue;
        } else {
          best_cost = cost;
          found.resize(1);
          slot = &found.front();
        }
        if (slot == nullptr) slot = &found.emplace_back();
        // The stream, from the root down, and where it assumes the cursor starts.
        std::vector<int> chain;
        for (int n = s.node; n >= 0; n = search.nodes[n].parent) chain.push_back(n);
        std::reverse(chain.begin(), chain.end());
        const PreOp::Root& r = p.roots[search.nodes[chain.front()].root];
        Change& change = *slot;
        change.bytes.clear();
        change.start = start ? *start : TerminalState{};
        if (!start) change.start.look = r.look;
        change.start.cursor_visible = before.state.cursor_visible;
        if (region_free) {
          change.start.top = p.top;
          change.start.bottom = p.bottom;
        }
        int placed_column = -1, placed_row = -1;
        for (const int n : chain) {
          change.bytes += search.nodes[n].bytes;
          if (placed_column == -1 && search.nodes[n].start_column != -2) {
            placed_column = search.nodes[n].start_column;
            placed_row = search.nodes[n].start_row;
          }
        }
        if (placed_column == -1 && finish_column != -2) {
          placed_column = finish_column;
          placed_row = finish_row;
        }
        change.start.column = r.start_column >= 0 ? r.start_column : std::max(placed_column, 0);
        change.start.row = r.start_row >= 0 ? r.start_row : std::max(placed_row, 0);
        if (r.start_column < 0) change.start.pending_wrap = false;
        change.bytes += finish;
        change.end = end;
      }
    }
  }
  return found;
}

ScreenFloor::Change ScreenFloor::Cheapest(const ScreenImage& before, const ScreenImage& after,
                                          const TerminalState* start) const {
  std::vector<Change> found = Explore(before, after, start, kHuge, false);
  return found.empty() ? Change{} : found.front();
}

std::vector<ScreenFloor::Change> ScreenFloor::Endings(const ScreenImage& before,
                                                      const ScreenImage& after,
                                                      const TerminalState* start,
                                                      size_t limit) const {
  return Explore(before, after, start, limit, true);
}

std::vector<ScreenFloor::Change> ScreenFloor::CheapestSequence(
    const std::vector<ScreenImage>& screens, const TerminalState* start) const {
  if (screens.size() < 2) return {};
  const size_t steps = screens.size() - 1;
  // One sequence: each change's cheapest stream from where the one before left. The
  // least sum is at most its sum, which bounds every partial sum worth following.
  size_t limit = 0;
  {
    TerminalState state;
    for (size_t i = 0; i < steps; ++i) {
      const Change c = Cheapest(screens[i], screens[i + 1], i ? &state : start);
      limit += c.bytes.size();
      state = c.end;
    }
  }
  // A dynamic programme over the changes: for each state the terminal can be left in
  // after change i, the least bytes of the first i changes that leave it there. What a
  // change can do next depends on nothing else.
  struct Entry {
    TerminalState state;
    size_t cost;
    int from;  // in the layer before
    Change change;
  };
  std::vector<std::vector<Entry>> layers(steps + 1);
  layers[0].push_back({start ? *start : TerminalState{}, 0, -1, {}});
  for (size_t i = 0; i < steps; ++i) {
    for (size_t e = 0; e < layers[i].size(); ++e) {
      const Entry& from = layers[i][e];
      const TerminalState* begin = i > 0 ? &from.state : start;
      for (Change& c : Endings(screens[i], screens[i + 1], begin, limit - from.cost)) {
        const size_t cost = from.cost + c.bytes.size();
        Entry* slot = nullptr;
        for (Entry& next : layers[i + 1]) {
          if (SameState(next.state, c.end)) slot = &next;
        }
        if (slot != nullptr && slot->cost <= cost) continue;
        Entry entry{c.end, cost, static_cast<int>(e), std::move(c)};
        if (slot != nullptr) {
          *slot = std::move(entry);
        } else {
          layers[i + 1].push_back(std::move(entry));
        }
      }
    }
  }
  const std::vector<Entry>& last = layers[steps];
  if (last.empty()) return {};
  size_t best = 0;
  for (size_t e = 1; e < last.size(); ++e) {
    if (last[e].cost < last[best].cost) best = e;
  }
  std::vector<Change> out(steps);
  for (size_t i = steps, e = best; i > 0; --i) {
    out[i - 1] = layers[i][e].change;
    e = static_cast<size_t>(layers[i][e].from);
  }
  return out;
}

// Plays the stream in the terminal emulation and compares what it shows, independently of the
// search's own reckoning of cells and costs.
bool Reaches(const ScreenImage& before, const ScreenFloor::Change& change,
             const ScreenImage& after) {
  TerminalScreen terminal;
  terminal.image() = before;
  // Must come after the copy of before, whose state it replaces: the cells are those of the old
  // screen, but the cursor, look and region are those the stream assumes.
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

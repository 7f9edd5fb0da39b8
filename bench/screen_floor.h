// The floor of the bytes a screen change takes: the fewest bytes that bring a terminal
// from one screen to the next with the terminal's own sequences, worked out from the two
// screens (the cells that differ, the cursor moves and the attribute changes they need,
// and a scroll of a row range where moving rows saves drawing), and of changes made in
// turn, each from where the one before left the terminal. bench/README.md says exactly
// what the search allows and what it assumes.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "terminal_screen.h"

namespace selfdoc::bench {

// The strings of the terminal's description that the floor uses, as the description
// has them (parameterised ones unexpanded). Empty: the terminal has no such sequence.
struct Capabilities {
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, cuf1, cub1, cud1, cuu1, cr, home;
  std::string ind, indn, ri, rin, csr, el, ech, rep, clear;
  std::string setaf, setab, op, bold, dim, sitm, ritm, smul, rmul, blink, rev, smso, rmso, invis;
  std::string civis, cnorm, smcup, smkx;
  bool bce = false;         // erasing fills with the current background
  bool wraps_late = false;  // a character in the last column wraps only at the next one

  // The description of terminal type `name` in the terminfo database; false when there
  // is none.
  static bool FromTerminfo(const char* name, Capabilities& caps);
};

// A parameterised string with its parameters filled in.
std::string Expand(const std::string& cap, int a, int b = 0);

class ScreenFloor {
 public:
  explicit ScreenFloor(const Capabilities& caps);
  const Capabilities& capabilities() const { return caps_; }

  struct Change {
    std::string bytes;    // the stream found
    TerminalState start;  // what it assumes of the terminal before it
    // What it leaves: the cursor (a coordinate of -1 where it is hidden and the stream
    // never placed it), the look, and the scroll region (top and bottom -1 where no
    // stream has set it yet: any region).
    TerminalState end;
  };
  // The cheapest stream that changes `before` into `after`. With `start` null the
  // terminal's cursor, look and scroll region are taken to be wherever suits the change
  // best; otherwise they are `start` (where its cursor coordinates or its region are -1,
  // those are free).
  Change Cheapest(const ScreenImage& before, const ScreenImage& after,
                  const TerminalState* start = nullptr) const;
  // For each state the change can leave the terminal in (Change::end) at `limit` bytes or
  // fewer, the cheapest stream that leaves it there.
  std::vector<Change> Endings(const ScreenImage& before, const ScreenImage& after,
                              const TerminalState* start, size_t limit) const;
  // The cheapest streams that change screens[0] into screens[1], then that into
  // screens[2], and so on, each from the state the one before left; the first from
  // `start`, or null for a free start. Their sum is the least over all such sequences.
  std::vector<Change> CheapestSequence(const std::vector<ScreenImage>& screens,
                                       const TerminalState* start = nullptr) const;

  // The bytes that change the look from `from` to `to` (empty when they are the same),
  // or the string "?" when the terminal has no way.
  std::string LookChange(const Look& from, const Look& to) const;
  // The cheapest cursor move, or "?" when there is none. A coordinate of -1 is "anywhere":
  // the move leaves it as it is.
  std::string Move(int from_column, int from_row, bool pending, int to_column, int to_row, int top,
                   int bottom) const;

 private:
  struct PreOp;
  struct Search;
  // The streams of Cheapest (`every_end` false: the cheapest only) or of Endings.
  std::vector<Change> Explore(const ScreenImage& before, const ScreenImage& after,
                              const TerminalState* start, size_t limit, bool every_end) const;
  std::string ColourParam(int colour, bool background) const;
  std::string Vertical(int from, int to, int top, int bottom) const;
  std::string Horizontal(int from, int to) const;
  std::string Repeats(int count) const;  // what follows a character to repeat it `count` times
  // The same, worked out once for each question.
  const std::string& CachedMove(int from_column, int from_row, bool pending, int to_column,
                                int to_row, int top, int bottom) const;
  const std::string& CachedLookChange(const Look& from, const Look& to) const;

  Capabilities caps_;
  // Expansions worked out once.
  std::vector<std::string> cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_, rep_, indn_, rin_;
  std::string fg_default_, bg_default_;
  mutable std::unordered_map<uint64_t, std::string> moves_;
  mutable std::vector<std::tuple<Look, Look, std::string>> look_changes_;
};

// Whether the stream of `change`, written to a terminal showing `before` in the state the
// change assumes, leaves it showing `after` (and its cursor, where that shows).
bool Reaches(const ScreenImage& before, const ScreenFloor::Change& change,
             const ScreenImage& after);

}  // namespace selfdoc::bench

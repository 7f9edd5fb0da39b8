// A terminal's description as the writer uses it: the strings and flags it takes from the
// terminal's terminfo entry, or the common convention for a terminal terminfo does not know.
#pragma once

#include <string>

namespace selfdoc {

class TerminfoEntry;

// What the writer needs of a terminal description. Parameterised strings are kept as
// the description has them.
struct TerminalCaps {
  std::string cup, csr, ind, ri, indn, rin, il1, dl1, el, ech, clear, ed, sgr0, setaf, setab, setf,
      setb;
  std::string bold, smul, blink, rev, civis, cnorm, smcup, rmcup, smkx, rmkx, bel, op;
  std::string cr = "\r", home, cud1, cuu1, cuf, cub1, hpa, vpa, rep;
  std::string sc, rc;  // saving the cursor, and going back to where it was saved
  // The window's title: the string that starts it and the one that ends it, and the one
  // that empties it; `title_stack`: the terminal keeps earlier titles on a stack
  // (pushed with CSI 22;0 t, taken back with CSI 23;0 t).
  std::string tsl, fsl, dsl;
  bool title_stack = false;
  bool xterm_extensions = false;  // the description's XT flag
  bool bce = false;               // erasing fills with the current background
  bool am = false;                // writing the last column wraps
  bool xenl = false;              // ... but only at the next character
  int colours = 0;

  // What the terminal's compiled description says.
  static TerminalCaps FromTerminfo(const TerminfoEntry& entry);
  // The sequences that xterm-compatible terminals, the Linux console and tmux all take:
  // the description of a terminal that terminfo does not know.
  static TerminalCaps CommonConvention();
  // The title sequences for a terminal of type `type`: the description's own where its
  // status line is the window title, else those of xterm-compatible terminals and tmux
  // for the types known to take them; none for the others.
  void UseTitleOf(const std::string& type);
};

// A capability without its padding ("$<5>", "$<2*/>"): delays that only a slow line to
// a real terminal needs.
std::string WithoutPadding(const std::string& s);

}  // namespace selfdoc

/*
 * Builds the control strings and flags the writer draws with, from a compiled terminfo entry or
 * from a fixed table. Strings from an entry lose their padding first, and parameters stay
 * unexpanded for the writer to fill in. UseTitleOf is a second step on a finished set: it reads
 * the xterm flag and title string already there, so it must run after either builder. The writer
 * takes an empty string as a capability the terminal lacks.
 */
#include "pc/terminal/terminal_caps.h"

#include "pc/terminal/terminfo_entry.h"

namespace selfdoc {

// A capability without its padding ("$<5>", "$<2*/>"): delays that only a slow line to
// a real terminal needs.
std::string WithoutPadding(const std::string& s) {
  size_t i = s.find("$<");
  if (i == std::string::npos) return s;  // most strings have no padding
  std::string out(s, 0, i);
  for (; i < s.size(); ++i) {
    // A mark goes only when nothing but delay characters stands before its '>'; otherwise the '$'
    // is kept as text. In "\033[H$<5>" the mark starts at 3 and its '>' is at 6, so i jumps there
    // and "\033[H" is left.
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const size_t end = s.find('>', i + 2);
      if (end != std::string::npos && s.find_first_not_of("0123456789.*/", i + 2) == end) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

namespace {

// An operating system command that sets the window's title, without parameters.
bool IsTitleCommand(const std::string& s) {
  // The length test comes first because s[2] and s[3] are read below. A '%' rules the string out,
  // since the writer sends it as it stands, with no parameters filled in.
  return s.size() >= 4 && s.compare(0, 2, "\033]") == 0 && s.find('%') == std::string::npos &&
         (s[2] == '0' || s[2] == '2') && s[3] == ';';
}

}  // namespace

TerminalCaps TerminalCaps::FromTerminfo(const TerminfoEntry& entry) {
  namespace ti = terminfo;
  auto StringCap = [&](int place) { return WithoutPadding(entry.String(place)); };
  TerminalCaps c;
  c.cup = StringCap(ti::kCursorAddress);
  c.csr = StringCap(ti::kChangeScrollRegion);
  c.ind = StringCap(ti::kScrollForward);
  c.ri = StringCap(ti::kScrollReverse);
  c.indn = StringCap(ti::kParmIndex);
  c.rin = StringCap(ti::kParmRindex);
  c.il1 = StringCap(ti::kInsertLine);
  c.dl1 = StringCap(ti::kDeleteLine);
  c.el = StringCap(ti::kClrEol);
  c.ech = StringCap(ti::kEraseChars);
  c.clear = StringCap(ti::kClearScreen);
  c.ed = StringCap(ti::kClrEos);
  c.sgr0 = StringCap(ti::kExitAttributeMode);
  c.setaf = StringCap(ti::kSetAForeground);
  c.setab = StringCap(ti::kSetABackground);
  c.setf = StringCap(ti::kSetForeground);
  c.setb = StringCap(ti::kSetBackground);
  c.bold = StringCap(ti::kEnterBoldMode);
  c.smul = StringCap(ti::kEnterUnderlineMode);
  c.blink = StringCap(ti::kEnterBlinkMode);
  c.rev = StringCap(ti::kEnterReverseMode);
  c.civis = StringCap(ti::kCursorInvisible);
  c.cnorm = StringCap(ti::kCursorNormal);
  c.smcup = StringCap(ti::kEnterCaMode);
  c.rmcup = StringCap(ti::kExitCaMode);
  c.smkx = StringCap(ti::kKeypadXmit);
  c.rmkx = StringCap(ti::kKeypadLocal);
  c.bel = StringCap(ti::kBell);
  c.op = StringCap(ti::kOrigPair);
  const std::string cr = StringCap(ti::kCarriageReturn);
  // An entry without a carriage return keeps the struct's default "\r".
  if (!cr.empty()) c.cr = cr;
  c.cud1 = StringCap(ti::kCursorDown);
  c.cuu1 = StringCap(ti::kCursorUp);
  c.cuf = StringCap(ti::kParmRightCursor);
  c.cub1 = StringCap(ti::kCursorLeft);
  c.hpa = StringCap(ti::kColumnAddress);
  c.home = StringCap(ti::kCursorHome);
  c.rep = StringCap(ti::kRepeatChar);
  c.vpa = StringCap(ti::kRowAddress);
  c.sc = StringCap(ti::kSaveCursor);
  c.rc = StringCap(ti::kRestoreCursor);
  // A status line that is the window's title: an operating system command.
  const std::string tsl = StringCap(ti::kToStatusLine), fsl = StringCap(ti::kFromStatusLine);
  // A status line may also be a real line on the screen, so the flag alone is not enough: the
  // start must be a title command and the end BEL or ESC \.
  if (entry.Flag(ti::kHasStatusLine) && IsTitleCommand(tsl) && (fsl == "\a" || fsl == "\033\\")) {
    c.tsl = tsl;
    c.fsl = fsl;
    const std::string dsl = StringCap(ti::kDisStatusLine);
    if (IsTitleCommand(dsl)) c.dsl = dsl;
  }
  c.xterm_extensions = entry.ExtendedFlag("XT");
  c.bce = entry.Flag(ti::kBackColorErase);
  c.am = entry.Flag(ti::kAutoRightMargin);
  c.xenl = entry.Flag(ti::kEatNewlineGlitch);
  const int colours = entry.Number(ti::kMaxColors);
  // A count of zero or below becomes 0, with which the writer shows bold, underline and reverse in
  // place of colours.
  c.colours = colours > 0 ? colours : 0;
  return c;
}

TerminalCaps TerminalCaps::CommonConvention() {
  TerminalCaps c;
  // %i makes the zero-based row and column one-based: row 4, column 9 gives "\033[5;10H".
  c.cup = "\033[%i%p1%d;%p2%dH";
  c.csr = "\033[%i%p1%d;%p2%dr";
  c.ind = "\n";
  c.ri = "\033M";
  c.il1 = "\033[L";
  c.dl1 = "\033[M";
  c.el = "\033[K";
  c.ech = "\033[%p1%dX";
  c.clear = "\033[H\033[2J";
  c.ed = "\033[J";
  c.sgr0 = "\033[m";
  // One digit follows the 3, so this form holds for colours 0 to 7: colour 1 gives "\033[31m".
  c.setaf = "\033[3%p1%dm";
  c.setab = "\033[4%p1%dm";
  c.bold = "\033[1m";
  c.smul = "\033[4m";
  c.blink = "\033[5m";
  c.rev = "\033[7m";
  c.civis = "\033[?25l";
  c.cnorm = "\033[?25h";
  c.smcup = "\033[?1049h";
  c.rmcup = "\033[?1049l";
  c.smkx = "\033[?1h\033=";
  c.rmkx = "\033[?1l\033>";
  c.bel = "\a";
  c.op = "\033[39;49m";
  c.home = "\033[H";
  c.cud1 = "\n";
  c.cuu1 = "\033[A";
  c.cuf = "\033[%p1%dC";
  c.cub1 = "\b";
  c.hpa = "\033[%i%p1%dG";
  c.vpa = "\033[%i%p1%dd";
  c.sc = "\0337";
  c.rc = "\0338";
  // Eight colours with bold for the bright foregrounds; erasing is not assumed to take
  // the current background.
  c.am = true;
  // With the wrap delayed, the writer may fill the bottom-right cell without scrolling the screen.
  c.xenl = true;
  c.colours = 8;
  return c;
}

void TerminalCaps::UseTitleOf(const std::string& type) {
  // Matches at the start only: "xterm-256color" is of the xterm family.
  auto named = [&](const char* family) { return type.rfind(family, 0) == 0; };
  const bool xterm_like = xterm_extensions || named("xterm") || named("tmux") || named("screen");
  if (tsl.empty() && xterm_like) {
    tsl = "\033]2;";
    fsl = "\a";
    dsl = "\033]2;\a";
  }
  // Worked out after the fallback above, so strings just filled in count too.
  title_stack = xterm_like && !tsl.empty();
}

}  // namespace selfdoc

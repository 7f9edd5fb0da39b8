#include "pc/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>
// The description's numbers under their short names; this file uses the words itself.
#undef columns
#undef lines

namespace selfdoc {

// A capability without its padding ("$<5>", "$<2*/>"): delays that only a slow line to
// a real terminal needs.
std::string WithoutPadding(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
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

// A string of the loaded description, read through the library's named fields (a
// lookup by name searches every name each time); absent and cancelled ones are empty.
std::string StringCap(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(value);
}

// An operating system command that sets the window's title, without parameters.
bool IsTitleCommand(const std::string& s) {
  return s.size() >= 4 && s.compare(0, 2, "\033]") == 0 && s.find('%') == std::string::npos &&
         (s[2] == '0' || s[2] == '2') && s[3] == ';';
}

}  // namespace

TerminalCaps TerminalCaps::FromTerminfo() {
  TerminalCaps c;
  c.cup = StringCap(cursor_address);
  c.csr = StringCap(change_scroll_region);
  c.ind = StringCap(scroll_forward);
  c.ri = StringCap(scroll_reverse);
  c.indn = StringCap(parm_index);
  c.rin = StringCap(parm_rindex);
  c.il1 = StringCap(insert_line);
  c.dl1 = StringCap(delete_line);
  c.el = StringCap(clr_eol);
  c.ech = StringCap(erase_chars);
  c.clear = StringCap(clear_screen);
  c.ed = StringCap(clr_eos);
  c.sgr0 = StringCap(exit_attribute_mode);
  c.setaf = StringCap(set_a_foreground);
  c.setab = StringCap(set_a_background);
  c.setf = StringCap(set_foreground);
  c.setb = StringCap(set_background);
  c.bold = StringCap(enter_bold_mode);
  c.smul = StringCap(enter_underline_mode);
  c.blink = StringCap(enter_blink_mode);
  c.rev = StringCap(enter_reverse_mode);
  c.civis = StringCap(cursor_invisible);
  c.cnorm = StringCap(cursor_normal);
  c.smcup = StringCap(enter_ca_mode);
  c.rmcup = StringCap(exit_ca_mode);
  c.smkx = StringCap(keypad_xmit);
  c.rmkx = StringCap(keypad_local);
  c.bel = StringCap(bell);
  c.op = StringCap(orig_pair);
  const std::string cr = StringCap(carriage_return);
  if (!cr.empty()) c.cr = cr;
  c.cud1 = StringCap(cursor_down);
  c.cuu1 = StringCap(cursor_up);
  c.cuf = StringCap(parm_right_cursor);
  c.cub1 = StringCap(cursor_left);
  c.hpa = StringCap(column_address);
  c.home = StringCap(cursor_home);
  c.rep = StringCap(repeat_char);
  c.vpa = StringCap(row_address);
  c.sc = StringCap(save_cursor);
  c.rc = StringCap(restore_cursor);
  // A status line that is the window's title: an operating system command.
  const std::string tsl = StringCap(to_status_line), fsl = StringCap(from_status_line);
  if (has_status_line > 0 && IsTitleCommand(tsl) && (fsl == "\a" || fsl == "\033\\")) {
    c.tsl = tsl;
    c.fsl = fsl;
    const std::string dsl = StringCap(dis_status_line);
    if (IsTitleCommand(dsl)) c.dsl = dsl;
  }
  c.xterm_extensions = tigetflag(const_cast<char*>("XT")) > 0;
  c.bce = back_color_erase > 0;
  c.am = auto_right_margin > 0;
  c.xenl = eat_newline_glitch > 0;
  const int colours = max_colors;
  c.colours = colours > 0 ? colours : 0;
  return c;
}

TerminalCaps TerminalCaps::CommonConvention() {
  TerminalCaps c;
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
  c.xenl = true;
  c.colours = 8;
  return c;
}

void TerminalCaps::UseTitleOf(const std::string& type) {
  auto named = [&](const char* family) { return type.rfind(family, 0) == 0; };
  const bool xterm_like = xterm_extensions || named("xterm") || named("tmux") || named("screen");
  if (tsl.empty() && xterm_like) {
    tsl = "\033]2;";
    fsl = "\a";
    dsl = "\033]2;\a";
  }
  title_stack = xterm_like && !tsl.empty();
}

}  // namespace selfdoc

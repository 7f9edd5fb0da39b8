// The terminal description from the terminfo database, kept apart because its header
// defines macros with everyday names (hence last).
#include "screen_floor.h"

#include <curses.h>
#include <term.h>

namespace selfdoc::bench {

namespace {

std::string String(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  // tigetstr returns null for a capability the terminal lacks and -1 for a name that is no string
  // capability; both become an empty string.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

}  // namespace

bool Capabilities::FromTerminfo(const char* name, Capabilities& caps) {
  int error = 0;
  // Given an error pointer, setupterm returns on failure instead of ending the program, and caps
  // is then still untouched.
  if (setupterm(const_cast<char*>(name), -1, &error) != OK) return false;
  struct Entry {
    std::string* field;
    const char* name;
  };
  const Entry entries[] = {
      {&caps.cup, "cup"},     {&caps.hpa, "hpa"},     {&caps.vpa, "vpa"},
      {&caps.cuf, "cuf"},     {&caps.cub, "cub"},     {&caps.cud, "cud"},
      {&caps.cuu, "cuu"},     {&caps.cuf1, "cuf1"},   {&caps.cub1, "cub1"},
      {&caps.cud1, "cud1"},   {&caps.cuu1, "cuu1"},   {&caps.cr, "cr"},
      {&caps.home, "home"},   {&caps.ind, "ind"},     {&caps.indn, "indn"},
      {&caps.ri, "ri"},       {&caps.rin, "rin"},     {&caps.csr, "csr"},
      {&caps.el, "el"},       {&caps.ech, "ech"},     {&caps.rep, "rep"},
      {&caps.clear, "clear"}, {&caps.setaf, "setaf"}, {&caps.setab, "setab"},
      {&caps.op, "op"},       {&caps.bold, "bold"},   {&caps.dim, "dim"},
      {&caps.sitm, "sitm"},   {&caps.ritm, "ritm"},   {&caps.smul, "smul"},
      {&caps.rmul, "rmul"},   {&caps.blink, "blink"}, {&caps.rev, "rev"},
      {&caps.smso, "smso"},   {&caps.rmso, "rmso"},   {&caps.invis, "invis"},
      {&caps.civis, "civis"}, {&caps.cnorm, "cnorm"}, {&caps.smcup, "smcup"},
      {&caps.smkx, "smkx"},
  };
  // These lookups read the terminal that setupterm made current, so they must follow it.
  for (const Entry& e : entries) *e.field = String(e.name);
  // tigetflag gives -1 for a name that is no flag, hence the test above zero.
  caps.bce = tigetflag(const_cast<char*>("bce")) > 0;
  // With am and xenl together, the cursor wraps only when another character follows the last
  // column.
  caps.wraps_late =
      tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) > 0;
  return true;
}

// Fills in a capability's parameters: xterm's cup with a = 4, b = 9 gives ESC [5;10H, as its %i
// adds one to both. An empty capability stays empty.
std::string Expand(const std::string& cap, int a, int b) {
  if (cap.empty()) return "";
  const char* out = tiparm(cap.c_str(), a, b);
  return out != nullptr ? out : "";
}

}  // namespace selfdoc::bench

#!/usr/bin/env bash
# SELFDOC_ADAPTER names the adapter in any case; a value that names none is told on
# standard error before the screen is taken over, and the reader runs on a VGA.
source "$(dirname "$0")/tmux_session.bash"
start_session adapter
pack_numbered_reader 30

# The screen that a setting gives, with its looks.
screen_with() {
  run_line "clear; $1 $(printf %q "$READER") 2>$WORK_DIR/stderr.txt; echo \"rc=\$?\""
  wait_for_row 25 'Esc to exit, L: +23 *$'
  settled_pane
  keys Escape
  wait_for '^rc=0$'
}

mda=$(screen_with "SELFDOC_ADAPTER=mda")
vga=$(screen_with "")
[[ "$mda" != "$vga" ]] || fail "the monochrome card looks like the VGA"
for value in MDA Mda; do
  [[ "$(screen_with "SELFDOC_ADAPTER=$value")" == "$mda" ]] || fail "SELFDOC_ADAPTER=$value is no monochrome card"
  [[ ! -s "$WORK_DIR/stderr.txt" ]] || fail "SELFDOC_ADAPTER=$value: $(cat "$WORK_DIR/stderr.txt")"
done
for value in VGA foo; do
  [[ "$(screen_with "SELFDOC_ADAPTER=$value")" == "$vga" ]] || fail "SELFDOC_ADAPTER=$value gives no VGA"
done
grep -qx 'selfdoc: SELFDOC_ADAPTER=foo names no adapter (mda, hercules, cga, ega or vga); using vga' \
  "$WORK_DIR/stderr.txt" || fail "no warning for SELFDOC_ADAPTER=foo: $(cat "$WORK_DIR/stderr.txt")"

# On the terminal the warning stays on the user's screen, above the reader's.
run_line "clear; SELFDOC_ADAPTER=foo $(printf %q "$READER"); echo \"rc=\$?\""
wait_for_row 25 'Esc to exit, L: +23 *$'
keys Escape
wait_for '^rc=0$'
pane | grep -q 'SELFDOC_ADAPTER=foo names no adapter' || fail "the warning is not on the user's screen"
check_terminal_given_back
echo "PASS"

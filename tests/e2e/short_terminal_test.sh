#!/usr/bin/env bash
# A terminal of 80 x 24 shows rows 2 to 25 of the screen, with the title row as the
# pane's title and the shell's title back afterwards, on every way out. A resize to 25
# rows and back redraws the screen, also with the help box or a field open.
source "$(dirname "$0")/tmux_session.bash"
start_session short 80 24
pack_numbered_reader 100

# The line number on the status row, the pane's last row at 24 rows as at 25.
shown_line() { pane | tail -n 1 | sed -E 's/.*L: +([0-9]+) *$/\1/'; }
# The pane at 24 rows: the first body line on row 1, the status row last.
wait_for_short_screen() {
  wait_for_row 1 "^$1\$"
  wait_for_row 24 'Esc to exit, L: +[0-9]+ *$'
}

run_line "clear; printf '\\033]2;the shell\\007'"
wait_for_flag pane_title "the shell"

start_reader
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
[[ "$(row 23)" == "Line 23" ]] || fail "row 23 shows \"$(row 23)\", not the last body line"
pane | grep -q 'enlarge' && fail "80 x 24 is asked to be enlarged"
keys Down Down j
wait_for_line 26
[[ "$(row 1)" == "Line 4" ]] || fail "Down and j do not move the body at 24 rows"
keys k
wait_for_line 25

# 25 rows: the title row is back on the screen, and the shell's title in the pane's.
tm resize-window -t main -x 80 -y 25
wait_for_row 1 '^Numbered lines *$'
wait_for_row 2 '^Line 3$'
wait_for_flag pane_title "the shell"
# And back to 24, with the help box open: the box over the same page.
keys ?
wait_for 'Any key closes this help' "the help box"
tm resize-window -t main -x 80 -y 24
wait_for_row 24 'Esc to exit, L: +25 *$'
wait_for_flag pane_title "Numbered lines"
[[ "$(row 1)" == "Line 3" ]] || fail "the page moved on the resize with the help box open"
[[ "$(row 4)" == *"Keys"* ]] || fail "the help box is not on screen row 5 after the resize"
pane | grep -q 'Any key closes this help' || fail "the help box is gone after the resize"
keys x
wait_for_short_screen 'Line 3'
pane | grep -q 'Keys' && fail "the help box stays after a key"
# A field open across the resize: it stays on the last row, with the text typed.
keys f
type_text "line 4"
wait_for_row 24 '^Find: line 4'
tm resize-window -t main -x 80 -y 25
wait_for_row 25 '^Find: line 4'
wait_for_row 1 '^Numbered lines *$'
tm resize-window -t main -x 80 -y 24
wait_for_row 24 '^Find: line 4'
wait_for_row 1 '^Line 3$'
[[ "$(flag cursor_flag)" == 1 ]] || fail "the field's cursor is hidden at 24 rows"
keys Enter
wait_for_line 23
keys n
wait_for_line 52
[[ "$(row 11)" == "Line 40" ]] || fail "the match is not on screen row 12"

# Smaller than 24 rows: the request to enlarge the terminal, as before.
tm resize-window -t main -x 80 -y 23
wait_for 'It is 80 x 23 now'
wait_for '80 x 24 or more'
tm resize-window -t main -x 80 -y 24
wait_for_short_screen 'Line 30'

keys Escape
wait_for '^rc=0$'
wait_for_flag pane_title "the shell"
check_terminal_given_back

# A signal from outside gives the title back too.
rm -f "$WORK_DIR/pid"
run_line "clear; sh -c 'echo \$\$ > $WORK_DIR/pid; exec $(printf %q "$READER")'"
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
[[ -s "$WORK_DIR/pid" ]] || fail "no process number"
kill -s TERM "$(cat "$WORK_DIR/pid")"
wait_for_flag alternate_on 0
wait_for_flag pane_title "the shell"
wait_for '^\$ ?$' "the shell's prompt after SIGTERM"
check_terminal_given_back

# Continue signals without a stop, and a stop that no program can catch, take the
# terminal again each time, but keep the shell's title once: it is the shell's at the end.
rm -f "$WORK_DIR/pid"
run_line "clear; sh -c 'echo \$\$ > $WORK_DIR/pid; exec $(printf %q "$READER")'"
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
[[ -s "$WORK_DIR/pid" ]] || fail "no process number"
for ((i = 0; i < 20; i++)); do
  kill -s CONT "$(cat "$WORK_DIR/pid")"
  sleep 0.05
done
kill -s STOP "$(cat "$WORK_DIR/pid")"
wait_for '^\[1\]\+ +Stopped' "the shell to report the reader stopped from outside"
run_line "clear; fg"
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
keys Escape
wait_for_flag alternate_on 0
wait_for_flag pane_title "the shell"
check_terminal_given_back

# Ctrl-Z gives the shell its title; fg takes the pane's title again. The reader alone on
# the line: a stopped job in a list would let the list go on.
run_line "clear; $(printf %q "$READER")"
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
keys C-z
wait_for '^\[1\]\+ +Stopped' "the shell to report the stopped reader"
wait_for_flag pane_title "the shell"
run_line "clear; fg"
wait_for_short_screen 'Line 1'
wait_for_flag pane_title "Numbered lines"
keys Escape
wait_for_flag alternate_on 0
wait_for_flag pane_title "the shell"
check_terminal_given_back
echo "PASS"

#!/usr/bin/env bash
# A terminal smaller than 80 x 24 gets a request to enlarge it; the reader holds the
# keys typed meanwhile and goes on once it fits. A larger one shows the screen at its
# top left and nothing beyond.
source "$(dirname "$0")/tmux_session.bash"
start_session size 60 20
pack_numbered_reader 100

start_reader
wait_for 'enlarge' "the request to enlarge the terminal"
wait_for '80 x 24 or more' "the size the reader needs"
wait_for 'It is 60 x 20 now' "the size the terminal has"
pane | grep -q '^Line ' && fail "the document shows on a terminal too small for it"

# Still too small in one direction: the request stays, with the new size.
tm resize-window -t main -x 80 -y 23
wait_for 'It is 80 x 23 now'
# Keys typed now are not lost: they are carried out once the screen fits.
keys Down Down

tm resize-window -t main -x 80 -y 25
wait_for_row 1 '^Numbered lines *$'
wait_for_line 25
[[ "$(row 2)" == "Line 3" ]] || fail "the keys typed while the terminal was small were not carried out"
pane | grep -q 'enlarge' && fail "the request stays on the screen"

# Larger: the screen at the top left, the rest of the terminal blank.
tm resize-window -t main -x 100 -y 30
wait_for_flag pane_width 100
wait_for_row 25 'Esc to exit, L: +25 *$'
[[ "$(row 2)" == "Line 3" ]] || fail "the page moved on a resize"
for n in 26 27 28 29 30; do
  [[ -z "$(row "$n")" ]] || fail "row $n beyond the screen shows \"$(row "$n")\""
done
while IFS= read -r line; do
  (( $(LC_ALL=C.UTF-8 bash -c 'echo ${#1}' _ "$line") <= 80 )) || fail "something shows beyond column 80"
done < <(pane)
keys Down
wait_for_line 26
[[ "$(row 2)" == "Line 4" ]] || fail "Down does not work on a larger terminal"

keys Escape
wait_for '^rc=0$'
check_terminal_given_back
echo "PASS"

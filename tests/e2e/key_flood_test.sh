#!/usr/bin/env bash
# Keys that come faster than the reader shows them (a held key, a paste) end on exactly
# the screen that the same keys pressed one by one give.
source "$(dirname "$0")/tmux_session.bash"
start_session flood
pack_numbered_reader 700

# One by one: each key waited out.
start_reader
wait_for_line 23
for n in $(seq 24 43); do
  keys Down
  wait_for_line "$n"
done
slowly=$(settled_pane)
keys Escape
wait_for '^rc=0$'

# All at once: 220 Down and 200 Up in one burst, the same place in the end.
start_reader
wait_for_line 23
burst=()
for _ in $(seq 220); do burst+=(Down); done
for _ in $(seq 200); do burst+=(Up); done
keys "${burst[@]}"
wait_for_line 43
# Line 43 also shows on the way down: the help box, which goes with any key and leaves the
# screen as it was, shows only once every key of the burst is done.
keys F1
wait_for 'Any key closes this help' "the help box after the burst"
keys Space
wait_for_gone 'Any key closes this help' "the help box to close"
[[ "$(settled_pane)" == "$slowly" ]] || fail "the burst of keys ends on another screen than the keys one by one"
keys Escape
wait_for '^rc=0$'
check_terminal_given_back
echo "PASS"

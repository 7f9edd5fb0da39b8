#!/usr/bin/env bash
# A terminal type that the terminfo database lacks, or no database at all, gets the
# description the reader carries: the screen shows, keys work, colours show, and the
# terminal is given back. No type, and a type without cursor addressing, are refused.
source "$(dirname "$0")/tmux_session.bash"
start_session fallback
pack_numbered_reader 100
mkdir "$WORK_DIR/no-terminfo"
no_database="TERMINFO=$WORK_DIR/no-terminfo TERMINFO_DIRS=$WORK_DIR/no-terminfo"

run_line "clear; $no_database TERM=selfdoc-unknown-terminal $(printf %q "$READER"); echo \"rc=\$?\""
wait_for_row 1 '^Numbered lines *$'
wait_for_row 25 'Esc to exit, L: +23 *$'
[[ "$(row 2)" == "Line 1" ]] || fail "the first page does not show"
[[ "$(flag alternate_on)" == 1 ]] || fail "the reader is not on a screen of its own"
pane_with_looks | grep -q $'\e\\[[0-9;]*4[1-7]' || fail "no colours show"
keys Down Down PgDn Up
wait_for_line 46
[[ "$(row 2)" == "Line 24" ]] || fail "the keys do not move the page"
keys Escape
wait_for '^rc=0$' "exit code 0"
check_terminal_given_back

# Refused as before, database or none.
for setting in "TERM=dumb" "TERM=dumb $no_database" "-u TERM" "-u TERM $no_database"; do
  run_line "clear; env $setting $(printf %q "$READER"); echo \"rc=\$?\""
  wait_for '^rc=' "the reader to end with TERM set by \"$setting\""
  pane | grep -q '^rc=1$' || fail "$setting: the reader does not end with exit code 1"
  if [[ "$setting" == TERM=dumb* ]]; then
    pane | grep -q 'the terminal cannot place the cursor' || fail "$setting: no reason given"
  else
    pane | grep -q 'terminal type "" is not known' || fail "$setting: no reason given"
  fi
done
echo "PASS"

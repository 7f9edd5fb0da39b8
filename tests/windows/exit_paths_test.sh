#!/usr/bin/env bash
# Every way out of the Windows reader under Wine ends with the exit code it should and
# gives the console back: Esc and Q (0), Ctrl-C (255, also in a field), the refused colour
# number (0, its message left on the console), --help and --version. What the console
# showed before is not checked: Wine's console does not hold the shell's output, so it
# has nothing to give back (on Windows the reader puts the window's cells back).
source "$(dirname "$0")/wine_session.bash"
start_pair exits

# The console as the reader leaves it: the cursor shown, the title the shell's again.
check_console_given_back() {
  local what=$1
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ "$(tm display -p -t win '#{cursor_flag}')" == 1 ]]; do
    ((SECONDS < deadline)) || fail_pair "$what: the cursor is not shown again"
    sleep 0.1
  done
  deadline=$((SECONDS + WAIT_SECONDS))
  until [[ "$(tm display -p -t win '#{pane_title}')" == "the shell" ]]; do
    ((SECONDS < deadline)) ||
      fail_pair "$what: the title is \"$(tm display -p -t win '#{pane_title}')\", not the shell's"
    sleep 0.1
  done
}

type_to win "printf '\\033]2;the shell\\007'"
keys_to win Enter
deadline=$((SECONDS + WAIT_SECONDS))
until [[ "$(tm display -p -t win '#{pane_title}')" == "the shell" ]]; do
  ((SECONDS < deadline)) || fail_pair "the shell's title is not set"
  sleep 0.1
done

start_readers "" ""
[[ "$(tm display -p -t win '#{pane_title}')" == "selfdoc: the reader's manual" ]] ||
  fail_pair "the console's title is not the document's title"
keys_both Escape
wait_for_exit_both 0
check_console_given_back "Esc"

start_readers "" ""
keys_both Q
wait_for_exit_both 0
check_console_given_back "Q"

# Ctrl-C is the PC's Ctrl-Break: exit code 255, at once, and in the Find field.
echo "NOTE: not driven under Wine: Ctrl-Break (a terminal has no such key), a crash, a closed window"
start_readers "" ""
keys_both C-c
wait_for_exit_both 255
check_console_given_back "Ctrl-C"

start_readers "" "3"
press_both "the Find field" f
wait_for_row_both 25 '^Find:'
keys_both C-c
wait_for_exit_both 255
check_console_given_back "Ctrl-C in the Find field"

# Refused colour numbers: an empty line, the valid range and exit code 0 on the console.
for number in 19 x1; do
  clear_pane win
  type_to win "wine $(printf %q "$SELFDOC_EXE") $number; echo \"rc=\$?\""
  keys_to win Enter
  wait_for_in win '^rc=' "the reader to end (colour $number)"
  [[ "$(text_of win | sed -n '2,4p')" == $'\nValid colours 0..18\nrc=0' ]] ||
    fail_pair "colour $number: no empty line, \"Valid colours 0..18\" and exit code 0"
done

# --help and --version answer on standard output, without taking the console.
clear_pane win
type_to win "wine $(printf %q "$SELFDOC_EXE") --help > help.txt; echo \"rc=\$?\""
keys_to win Enter
wait_for_in win '^rc=0$' "--help"
grep -q '^Usage: selfdoc.exe \[COLOUR\]' "$WORK_DIR/windows/help.txt" ||
  fail_pair "--help does not show the usage: $(head -3 "$WORK_DIR/windows/help.txt")"
clear_pane win
type_to win "wine $(printf %q "$SELFDOC_EXE") --version; echo \"rc=\$?\""
keys_to win Enter
wait_for_in win '^selfdoc [0-9.]+$' "--version"
echo "PASS"

#!/usr/bin/env bash
# The Windows reader's virtual terminal sequences, shown by a real terminal: the screens
# that the shared presenter sends through them (row by row, with the one-line scrolls of
# the body) are the terminal reader's after the same keys. Under Wine they cannot be
# checked (its console shows them out of place), so a program of the tests runs the
# reader on the test PC and writes them here.
source "$(dirname "$0")/wine_session.bash"
: "${VT_REPLAY:?VT_REPLAY must name the program that replays the sequences}"
start_pair vt_surface
echo "NOTE: the sequences are shown by tmux here; under Wine the reader draws console cells"

scripts=(
  "Down Down Space PgDn Up"
  "3 Down Down Down 9"
  "f colour Enter r"
  "End Up Up Home F1"
  "f colpour Left Left Left BSpace"
  "7 PgDn PgDn Up p"
)
for script in "${scripts[@]}"; do
  clear_pane main
  clear_pane win
  type_to main "$(printf %q "$SELFDOC"); echo \"rc=\$?\""
  keys_to main Enter
  type_to win "$(printf %q "$VT_REPLAY") $script; echo \"rc=\$?\""
  keys_to win Enter
  wait_for_row_in main 25 'L: +[0-9]+ *$'
  for key in $script; do
    case $key in
      colour | colpour) type_to main "$key" ;;
      *) keys_to main "$key" ;;
    esac
  done
  # The replay shows its last screen once the keys are done.
  wait_for_row_in win 1 "the reader's manual"
  same_screens "the keys $script"
  # Esc closes what is open (the help box, a field), then ends the reader.
  deadline=$((SECONDS + WAIT_SECONDS))
  until text_of main | grep -q '^rc=0$'; do
    ((SECONDS < deadline)) || fail_pair "the terminal reader does not end"
    keys_to main Escape
    sleep 0.5
  done
  keys_to win C-d
  wait_for_in win '^rc=0$' "the replay's end"
done
echo "PASS"

#!/usr/bin/env bash
# Output that cannot go out at once never freezes the reader: an export to a FIFO that
# nobody reads fails at once; one that a reader stops reading, and a printer command
# that keeps running, wait with Esc and Ctrl-C at hand; a printer command's failure is
# told.
source "$(dirname "$0")/tmux_session.bash"
start_session slow
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"

# A document that may be exported, larger on export than a pipe holds (tabs become
# eight blanks each).
for ((i = 0; i < 2500; i++)); do printf '\t\t\t\t\t\t\t\t\t\n'; done >"$WORK_DIR/tabs.txt"
READER="$WORK_DIR/tabs-reader"
"$SELFDOC_PACK" "$WORK_DIR/tabs.txt" -o "$READER" --reader "$SELFDOC" --title "Tabs" \
  --output file >"$WORK_DIR/pack.log" 2>&1 || fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"
mkfifo "$WORK_DIR/unread" "$WORK_DIR/stalled"
run_line "cd $(printf %q "$WORK_DIR")"


export_to() {
  keys p f
  wait_for_row 25 '^Send to file: OUTFILE'
  type_text "$1"
  keys Enter
  wait_for_row 25 '^File already exists\.  Overwrite \? \(Y/N\)'
  keys y
}

# ---- Export to a FIFO that nobody reads: "File not found" at once, the reader goes on.
start_reader
wait_for_row 1 '^Tabs'
export_to unread
wait_for_row 25 '^File not found' "File not found for a FIFO that nobody reads"
wait_for_key_help

# Esc cancels a run that waits, quietly, also after other keys typed while it waits:
# row 25 goes from the banner straight back to the key help, no error between.
cancel_quietly() {
  # The run is held up by now: the keys come while it waits.
  sleep 0.5
  keys PageDown
  sleep 0.3
  keys Escape
  local deadline=$((SECONDS + WAIT_SECONDS)) now
  until now=$(row 25) && [[ "$now" =~ Esc\ to\ exit,\ L:\ +[0-9]+ ]]; do
    [[ "$now" == *"Out of disk space"* || "$now" == *"Printer error"* ]] &&
      fail "Esc that cancels a waiting run shows an error: $now"
    ((SECONDS < deadline)) || fail "Esc does not cancel the waiting run"
    sleep 0.02
  done
}

# ---- The terminal the reader shows its screen on is refused as an export target, under
# any of its names: nothing is written over the screen.
for name in /dev/tty /dev/stderr; do
  export_to "$name"
  wait_for_row 25 '^File not found' "File not found for an export to $name"
  wait_for_key_help
done

# ---- A FIFO whose reader takes nothing: the export waits; Esc cancels it.
sleep 600 <>"$WORK_DIR/stalled" &
started+=($!)
export_to stalled
wait_for_row 25 '^  SENDING TO FILE '
cancel_quietly
wait_for_key_help
keys PageDown
wait_for_line 45
# Ctrl-C ends the reader there too, as everywhere.
export_to stalled
wait_for_row 25 '^  SENDING TO FILE '
keys C-c
wait_for '^rc=255$' "exit code 255 after Ctrl-C while the export waits"
check_terminal_given_back

# ---- Standard output that nobody reads (the empty name): the same.
start_reader "> stalled"
wait_for_row 1 '^Tabs'
keys p f
wait_for_row 25 '^Send to file: OUTFILE'
keys x BSpace Enter
wait_for_row 25 '^File already exists\.  Overwrite \? \(Y/N\)'
keys y
wait_for_row 25 '^  SENDING TO FILE '
keys Escape
wait_for_key_help
keys Escape
wait_for '^rc=0$' "exit code 0 after Esc"

# ---- A printer command that takes the run and keeps running.
run_line "export SELFDOC_PRINTER='|echo \$\$ > command.pid; cat > printed; sleep 600'"
print_run() {
  keys p p
  wait_for_row 25 '^Printing page length:  '
  keys Enter
  wait_for_row 25 '^Pause after each page \? \(Y/N\)'
  keys n
}
start_reader
wait_for_row 1 '^Tabs'
print_run
wait_for_row 25 '^  PRINTING \(press Esc to cancel\)  '
deadline=$((SECONDS + WAIT_SECONDS))
until [[ -s "$WORK_DIR/command.pid" ]] && running "$(cat "$WORK_DIR/command.pid")"; do
  ((SECONDS < deadline)) || fail "the printer command does not start"
  sleep 0.1
done
started+=("$(cat "$WORK_DIR/command.pid")")
# The reader is not frozen: a resize is drawn while it waits.
tm resize-window -t main -x 90 -y 25 >/dev/null
wait_for_row 25 '^  PRINTING \(press Esc to cancel\)  '
tm resize-window -t main -x 80 -y 25 >/dev/null
cancel_quietly
wait_for_key_help
running "$(cat "$WORK_DIR/command.pid")" && fail "the cancelled printer command still runs"
# The Esc cancelled the run and nothing more: the reader goes on.
keys PageDown
wait_for_line 45
[[ "$(flag alternate_on)" == 1 ]] || fail "the Esc that cancelled the print run ended the reader"
keys Escape
wait_for '^rc=0$'

# ---- Printer commands that fail: the bell and "Printer error".
for command in "cat > printed; exit 3" "true"; do
  run_line "export SELFDOC_PRINTER='|$command'"
  start_reader
  wait_for_row 1 '^Tabs'
  print_run
  wait_for_row 25 '^Printer error' "Printer error for the command: $command"
  wait_for_key_help
  keys Escape
  wait_for '^rc=0$'
done
check_terminal_given_back
echo "PASS"

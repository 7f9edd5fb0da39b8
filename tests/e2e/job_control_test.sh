#!/usr/bin/env bash
# Ctrl-Z stops the reader and gives the terminal back; `bg` leaves the terminal to the
# shell; `fg` takes it again: raw keys and the whole screen drawn anew.
source "$(dirname "$0")/tmux_session.bash"
start_session jobs

# Brought back to the foreground: the screen is whole again and keys act at once.
check_reader_back() {
  wait_for_flag alternate_on 1
  wait_for_manual
  local before
  before=$(shown_line)
  keys PageDown
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ "$(shown_line)" != "$before" ]]; do
    ((SECONDS < deadline)) || fail "PageDown does nothing after fg (line mode?)"
    sleep 0.1
  done
}

stop_reader() {
  keys C-z
  wait_for '^\[1\]\+ +Stopped' "the shell to report the stopped reader"
  check_terminal_given_back
}

# The reader alone on the line: a stopped job in a list would let the list go on.
run_line "clear; $(printf %q "$SELFDOC")"
wait_for_manual

# Stopped, then straight back.
stop_reader
run_line "clear; fg"
check_reader_back

# Stopped, sent to the background: the shell keeps the terminal.
stop_reader
run_line "clear; bg"
# The report ("[1]+ COMMAND &") may wrap where the build's path is long: its start is
# enough, and one blank after the + tells it from "[1]+  Stopped".
wait_for '^\[1\]\+ [^ ]' "the shell to report the job in the background"
# The reader runs again in the background (no longer stopped), and the terminal stays the
# shell's all the while the shell goes on answering.
reader_pid=$(pgrep -P "$(tm display -p -t main '#{pane_pid}')" | head -1)
[[ -n "$reader_pid" ]] || fail "the reader is not the shell's job"
deadline=$((SECONDS + WAIT_SECONDS))
until [[ "$(sed -E 's/.*\) (.).*/\1/' "/proc/$reader_pid/stat")" != T ]]; do
  ((SECONDS < deadline)) || fail "the reader does not run in the background"
  sleep 0.1
done
run_line "echo still-the-shell"
wait_for '^still-the-shell$' "the shell to answer while the reader is in the background"
[[ "$(flag alternate_on)" == 0 ]] || fail "the reader took the terminal from the background"
check_terminal_given_back

# Brought back without a continue signal (the job was running).
run_line "clear; fg"
check_reader_back

keys Escape
wait_for_flag alternate_on 0
run_line 'echo "rc=$?"'
wait_for '^rc=0$' "exit code 0 after Esc"
check_terminal_given_back

# Stopped from outside, by a signal that no program can catch: the shell takes the
# terminal back without the reader knowing, so the reader retakes its modes and draws
# the whole screen whenever it comes back to the foreground.
run_line "clear; sh -c 'echo \$\$ > $WORK_DIR/pid; exec $(printf %q "$SELFDOC")'"
wait_for_manual
[[ -s "$WORK_DIR/pid" ]] || fail "no process number"
stop_from_outside() {
  kill -STOP "$(cat "$WORK_DIR/pid")"
  wait_for '^\[1\]\+ +Stopped' "the shell to report the reader stopped from outside"
}
stop_from_outside
run_line "clear; fg"
check_reader_back
# Continued in the background, it leaves the terminal to the shell until fg.
stop_from_outside
run_line "clear; bg"
wait_for '^\[1\]\+ [^ ]' "the shell to report the job in the background"
run_line "echo still-the-shell"
wait_for '^still-the-shell$' "the shell to answer while the reader is in the background"
run_line "clear; fg"
check_reader_back
keys Escape
wait_for_flag alternate_on 0
run_line 'echo "rc=$?"'
wait_for '^rc=0$' "exit code 0 after Esc"
check_terminal_given_back
echo "PASS"

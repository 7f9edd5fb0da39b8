#!/usr/bin/env bash
# Every way out of the reader gives the terminal back and ends with the exit code it
# should: the refused colour number (0, its message left on the user's screen),
# Ctrl-C (255), and signals from outside or a crash (the conventional status).
source "$(dirname "$0")/tmux_session.bash"
# A checker's own crash report would change the status of a crash.
PANE_ENV="ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0" start_session exits

# The manual opens; the refused colour numbers leave an empty line, the valid range,
# and exit code 0, on the user's own screen.
for number in 19 -1 1x x1 '$' 99999999999; do
  start_reader "$number"
  wait_for '^rc=' "the reader to end (colour $number)"
  [[ "$(pane | sed -n '1,3p')" == $'\nValid colours 0..18\nrc=0' ]] ||
    fail "colour $number: no empty line, \"Valid colours 0..18\" and exit code 0"
  check_terminal_given_back
done

# Also with standard output redirected: the message is for the user's screen.
start_reader "19 > $WORK_DIR/stdout.txt"
wait_for '^rc=0$'
pane | grep -q '^Valid colours 0\.\.18$' || fail "the refusal is not shown when output is redirected"
[[ ! -s "$WORK_DIR/stdout.txt" ]] || fail "the refusal went to standard output"

# The reader runs on the terminal even when standard input and output are redirected.
start_reader "< /dev/null > $WORK_DIR/stdout.txt"
wait_for_manual
keys Escape
wait_for '^rc=0$'
[[ ! -s "$WORK_DIR/stdout.txt" ]] || fail "the screen went to standard output"
check_terminal_given_back

# Ctrl-C is the PC's Ctrl-Break: exit code 255.
start_reader
wait_for_manual
keys C-c
wait_for '^rc=255$' "exit code 255 after Ctrl-C"
check_terminal_given_back

# A valid colour number, then Ctrl-C while a field asks for text.
start_reader 3
wait_for_manual
keys f
wait_for_flag cursor_flag 1
keys C-c
wait_for '^rc=255$' "exit code 255 after Ctrl-C in the Find field"
check_terminal_given_back

# A write past the file-size limit is a failed write, not the end of the reader: the
# export says so and the reader goes on.
run_line "cd $(printf %q "$WORK_DIR")"
run_line "clear; (ulimit -f 8; $(printf %q "$SELFDOC")); echo \"rc=\$?\""
wait_for_manual
keys p f
wait_for_row 25 '^Send to file: OUTFILE'
type_text big.txt
keys Enter
wait_for_row 25 '^Out of disk space' "Out of disk space for an export past the file-size limit"
wait_for_row 25 'Esc to exit, L: +[0-9]+'
[[ "$(flag alternate_on)" == 1 ]] || fail "the reader ended at the file-size limit"
keys Escape
wait_for '^rc=0$' "exit code 0 after the export past the file-size limit"
check_terminal_given_back

# Signals from outside, and crashes: the status a shell shows for them.
# Every signal whose usual course ends the program, the rarer ones too.
signals=(TERM:143 HUP:129 INT:130 QUIT:131 ABRT:134 SEGV:139 STKFLT:144 PWR:158 IO:157
  RTMIN:162 RTMAX:$((128 + $(kill -l RTMAX))))
for entry in "${signals[@]}"; do
  signal=${entry%%:*}
  status=${entry#*:}
  rm -f "$WORK_DIR/pid"
  run_line "clear; sh -c 'echo \$\$ > $WORK_DIR/pid; exec $(printf %q "$SELFDOC")'"
  wait_for_manual
  [[ -s "$WORK_DIR/pid" ]] || fail "no process number"
  kill -s "$signal" "$(cat "$WORK_DIR/pid")"
  wait_for_flag alternate_on 0
  # Asked on a line of its own: the shell drops the rest of a line whose command died of
  # SIGINT.
  wait_for '^\$ ?$' "the shell's prompt after SIG$signal"
  run_line 'echo "rc=$?"'
  wait_for "^rc=$status\$" "status $status after SIG$signal"
  check_terminal_given_back
done

# A signal that whoever started the reader ignores (as nohup does SIGHUP) stays ignored:
# the reader goes on, and Esc still ends it.
rm -f "$WORK_DIR/pid"
run_line "clear; sh -c 'trap \"\" HUP; echo \$\$ > $WORK_DIR/pid; exec $(printf %q "$SELFDOC")'; echo \"rc=\$?\""
wait_for_manual
kill -s HUP "$(cat "$WORK_DIR/pid")"
sleep 0.3
[[ "$(flag alternate_on)" == 1 ]] || fail "an ignored SIGHUP ended the reader"
keys Escape
wait_for '^rc=0$' "exit code 0 after an ignored SIGHUP"
check_terminal_given_back
echo "PASS"

#!/usr/bin/env bash
# A printer command gets what the reader sent it: N at "Continue with next page" ends
# the run as its end does (the command reads to the end of its input and finishes,
# awaited with Esc at hand); and a command never outlives the reader, however the
# reader ends.
source "$(dirname "$0")/tmux_session.bash"
start_session printer
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"

seq -f 'Line %g' 1 100 >"$WORK_DIR/numbered.txt"
READER="$WORK_DIR/numbered"
"$SELFDOC_PACK" "$WORK_DIR/numbered.txt" -o "$READER" --reader "$SELFDOC" \
  --title "Numbered lines" --output print >"$WORK_DIR/pack.log" 2>&1 ||
  fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"
run_line "cd $(printf %q "$WORK_DIR")"
cd "$WORK_DIR"

wait_until_ended() {
  local pid=$1 what=$2
  local deadline=$((SECONDS + WAIT_SECONDS))
  while running "$pid"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.1
  done
}

wait_for_file_line() {
  local file=$1 pattern=$2 what=$3
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ -f "$file" ]] && grep -aq -- "$pattern" "$file"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.1
  done
}

# The printer command writes its shell's number and that of its long-running part.
wait_for_command() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ -s command.pid && -s part.pid ]] && running "$(cat part.pid)"; do
    ((SECONDS < deadline)) || fail "the printer command does not start"
    sleep 0.1
  done
  started+=("$(cat command.pid)" "$(cat part.pid)")
}

key_help_back() { wait_for_row 25 '^ (More\.\.|End) .*Esc to exit, L: +[0-9]+' "$@"; }

# P, page length 20 (8 lines of text a page), and the answer to the pause question.
print_run() {
  keys p
  wait_for_row 25 '^Printing page length:  '
  type_text 20
  keys Enter
  wait_for_row 25 '^Pause after each page \? \(Y/N\)'
  keys "$1"
}

# ---- N after the first page: the command gets that page and the end of its input.
run_line "export SELFDOC_PRINTER='|sort > sorted.txt'"
start_reader
wait_for_row 1 '^Numbered lines'
print_run y
wait_for_row 25 '^Continue with next page \? \(Y/N\)'
keys n
key_help_back
wait_for_file_line sorted.txt 'Line 8' "the command did not finish the first page after N"
grep -aq 'Line 9' sorted.txt && fail "the command got more than the first page"
keys Escape
wait_for '^rc=0$'

# ---- Esc or Q at the request to enlarge a terminal grown too small, at that question:
# the run is closed as N closes it before the reader ends.
for leave in Escape q; do
  rm -f sorted.txt
  start_reader
  wait_for_row 1 '^Numbered lines'
  print_run y
  wait_for_row 25 '^Continue with next page \? \(Y/N\)'
  tm resize-window -t main -x 60 -y 20 >/dev/null
  wait_for 'enlarge' "the request to enlarge the terminal"
  keys "$leave"
  wait_for '^rc=0$' "exit code 0 after $leave at the request to enlarge the terminal"
  tm resize-window -t main -x 80 -y 25 >/dev/null
  wait_for_file_line sorted.txt 'Line 8' "the run was not closed before $leave ended the reader"
  grep -aq 'Line 9' sorted.txt && fail "the command got more than the first page"
done

# ---- A command that keeps running after N is awaited; Esc cancels it, and only that:
# all of it, also a part that ignores SIGTERM and outlives the command's shell.
for part in "sleep 600 & echo \$! > part.pid; wait" \
  "(trap \"\" TERM; exec sleep 4545) & echo \$! > part.pid; exec sleep 4646"; do
  run_line "export SELFDOC_PRINTER='|echo \$\$ > command.pid; cat > printed; $part'"
  start_reader
  wait_for_row 1 '^Numbered lines'
  print_run y
  wait_for_row 25 '^Continue with next page \? \(Y/N\)'
  keys n
  wait_for_command
  wait_for_file_line printed 'Line 8' "the command did not get the end of its input after N"
  keys Escape
  wait_until_ended "$(cat part.pid)" "Esc does not end the printer command awaited after N: $part"
  sleep 0.5
  [[ "$(flag alternate_on)" == 1 ]] || fail "the Esc that ended the command ended the reader"
  keys PageDown
  wait_for_line 45
  keys Escape
  wait_for '^rc=0$'
  rm -f command.pid part.pid
done

# ---- The reader ends while the command runs: by a signal, or by Ctrl-C. The command
# (the shell and what it started) ends with it.
run_line "export SELFDOC_PRINTER='|echo \$\$ > command.pid; sleep 987 & echo \$! > part.pid; wait'"
for way in TERM:143 HUP:129 Ctrl-C:255; do
  name=${way%%:*}
  status=${way#*:}
  rm -f reader.pid
  run_line "clear; sh -c 'echo \$\$ > reader.pid; exec $(printf %q "$READER")'"
  wait_for_row 1 '^Numbered lines'
  print_run n
  wait_for_row 25 '^  PRINTING \(press Esc to cancel\)  '
  wait_for_command
  if [[ "$name" == Ctrl-C ]]; then
    keys C-c
  else
    kill -s "$name" "$(cat reader.pid)"
  fi
  wait_for_flag alternate_on 0
  wait_for '^\$ ?$' "the shell's prompt after $name"
  run_line 'echo "rc=$?"'
  wait_for "^rc=$status\$" "status $status after $name"
  wait_until_ended "$(cat part.pid)" "the printer command outlives the reader ended by $name"
  running "$(cat command.pid)" && fail "the printer command's shell outlives the reader ended by $name"
  rm -f command.pid part.pid
done
check_terminal_given_back
echo "PASS"

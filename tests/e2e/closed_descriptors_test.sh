#!/usr/bin/env bash
# Started with standard descriptors closed, neither program lets a file it opens take
# their place: the reader's own terminal and pipe stay out of an export to standard
# output, and the packer's files out of its output and messages. A closed one still
# fails as closed when used.
source "$(dirname "$0")/tmux_session.bash"
start_session closed
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"

# Export to standard output (the empty name).
export_to_standard_output() {
  keys p f
  wait_for_row 25 '^Send to file: OUTFILE'
  keys x BSpace Enter
  wait_for_row 25 '^File already exists\.  Overwrite \? \(Y/N\)'
  keys y
}

for closed in '<&- >&-' '>&-'; do
  start_reader "$closed"
  wait_for_manual
  before=$(pane | sed -n '1,24p')
  export_to_standard_output
  wait_for_row 25 '^Out of disk space' "the export to a closed standard output ($closed) to fail"
  wait_for_row 25 'Esc to exit, L: +[0-9]+'
  [[ "$(pane | sed -n '1,24p')" == "$before" ]] ||
    fail "the export to a closed standard output ($closed) ran over the screen"
  keys Escape
  wait_for '^rc=0$' "exit code 0 ($closed)"
  check_terminal_given_back
done

# The packer, held while it reads its input (a FIFO that gets the text only when told):
# descriptors 0 to 2, closed at its start, were taken before its first file was opened.
seq -f 'Line %g' 1 20 >"$WORK_DIR/lines.txt"
mkfifo "$WORK_DIR/input.txt"
cd "$WORK_DIR"
"$SELFDOC_PACK" lines.txt -o expected --reader "$SELFDOC" >/dev/null 2>&1 ||
  fail "selfdoc-pack failed on a plain run"
{
  until [[ -e go ]]; do sleep 0.1; done
  cat lines.txt
} >input.txt &
started+=($!)
"$SELFDOC_PACK" input.txt -o packed --reader "$SELFDOC" <&- >&- 2>&- &
pack_pid=$!
started+=("$pack_pid")
input_descriptor() {
  local link
  for link in "/proc/$pack_pid/fd/"*; do
    [[ "$(readlink "$link" 2>/dev/null)" == "$WORK_DIR/input.txt" ]] && echo "${link##*/}"
  done
  return 0
}
deadline=$((SECONDS + WAIT_SECONDS))
until [[ -n "$(input_descriptor)" ]]; do
  ((SECONDS < deadline)) || fail "selfdoc-pack does not open its input"
  sleep 0.1
done
(($(input_descriptor) > 2)) || fail "selfdoc-pack opened its input on descriptor $(input_descriptor)"
for fd in 0 1 2; do
  [[ "$(readlink "/proc/$pack_pid/fd/$fd")" == /dev/null ]] ||
    fail "selfdoc-pack's descriptor $fd is not /dev/null"
done
touch go
# The reader is written; its summary line cannot be, for standard output was closed,
# and a lost write of standard output is the exit status of a write error.
status=0
wait "$pack_pid" || status=$?
((status == 2)) || fail "selfdoc-pack with closed descriptors ended with $status, not 2 for its lost summary"
cmp -s expected packed || fail "selfdoc-pack with closed descriptors wrote another reader"
echo "PASS"

#!/usr/bin/env bash
# selfdoc-pack --preview opens the packed reader at once in the terminal and leaves no
# file behind; its exit status is the reader's. A reader is not written to a terminal.
source "$(dirname "$0")/tmux_session.bash"
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"
start_session preview

mkdir "$WORK_DIR/doc" "$WORK_DIR/tmp"
cat >"$WORK_DIR/doc/guide.txt" <<'TEXT'
Contents
  *1{>end}.* To the end
{#end}The end, with an arrow ← that a printer would take for Esc
TEXT
pack() {
  run_line "clear; TMPDIR=$WORK_DIR/tmp $(printf %q "$SELFDOC_PACK") --reader $(printf %q "$SELFDOC") $*; echo \"rc=\$?\""
}
listing() { (cd "$WORK_DIR" && find . | sort); }
before=$(listing)

# The warnings come first and stay on the user's screen; the reader shows the document.
pack "--preview --title Preview --output print $WORK_DIR/doc/guide.txt"
wait_for_row 1 '^Preview *$'
wait_for_row 2 '^Contents *$'
wait_for_flag alternate_on 1
[[ "$(row 3)" == "  1. To the end" ]] || fail "the menu entry is not shown as packed"
keys 1
wait_for_row 2 '^The end, with'
[[ "$(listing)" == "$before" ]] || fail "the preview left a file behind: $(listing)"
keys Escape
wait_for '^rc=0$' "the preview to end with the reader's exit status"
pane | grep -q 'guide.txt:3:.*: warning: .* is byte 27' || fail "the warning is not on the screen"
check_terminal_given_back

# Ctrl-C ends the reader with 255, and so the preview.
pack "--preview $WORK_DIR/doc/guide.txt"
wait_for_row 2 '^Contents *$'
keys C-c
wait_for '^rc=255$' "the reader's exit status 255 after Ctrl-C"
check_terminal_given_back

# A document with an error opens nothing.
printf '*open\n' >"$WORK_DIR/doc/bad.txt"
pack "--preview --markup $WORK_DIR/doc/bad.txt"
wait_for '^rc=1$'
[[ "$(flag alternate_on)" == 0 ]] || fail "the reader opened on a document with an error"
pane | grep -q 'bad.txt:1:1: error: emphasis opened' || fail "the error is not shown"

# With --split, the first part of a text too large for one reader opens.
seq 1 8000 >"$WORK_DIR/doc/long.txt"
pack "--preview --split --plain $WORK_DIR/doc/long.txt"
wait_for_row 1 '^long.txt \(1 of 2\) *$'
[[ "$(row 2)" == "1" ]] || fail "the first part does not start with the text's first line"
keys Escape
wait_for '^rc=0$' "the preview of the first part to end"

# A reader is not written to the terminal.
pack "-o - $WORK_DIR/doc/guide.txt"
wait_for '^rc=2$'
pane | grep -q 'standard output is a terminal' || fail "writing a reader to the terminal is not refused"
[[ "$(listing)" == "$(
  before_files=$before
  printf '%s\n' "$before_files" ./doc/bad.txt ./doc/long.txt | sort
)" ]] || fail "files were left behind: $(listing)"

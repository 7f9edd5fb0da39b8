#!/usr/bin/env bash
# The hosted command line (--help, --version, a file where the colour number goes), the
# keys beyond the PC's tables (q, /, n, Backspace, ?), leaving a terminal too small for
# the screen, and an accented word typed into Find.
source "$(dirname "$0")/tmux_session.bash"
start_session keys
pack_numbered_reader 100

# --help and --version answer on standard output and leave the screen alone.
run_line "clear; echo before; $(printf %q "$READER") --help > $WORK_DIR/help.txt; echo \"rc=\$?\""
wait_for '^rc=' "the reader to end after --help"
[[ "$(pane | sed -n '1,2p')" == $'before\nrc=0' ]] || fail "--help touched the screen or failed"
[[ "$(flag alternate_on)" == 0 ]] || fail "--help took over the screen"
grep -q '^Usage: numbered \[COLOUR\]$' "$WORK_DIR/help.txt" || fail "--help shows no usage"
# A packed reader speaks of itself as a document; the manual's reader names the manual page.
for part in 'is a document with its own reader' '  Numbered lines' 'Esc or Q' 'Backspace' \
  '? or F1' '0 to 18' SELFDOC_ADAPTER 'numbered --version'; do
  grep -qF -- "$part" "$WORK_DIR/help.txt" || fail "--help does not mention $part"
done
! grep -qF 'man selfdoc' "$WORK_DIR/help.txt" || fail "a packed reader's --help names the manual page"
"$SELFDOC" --help >"$WORK_DIR/built-help.txt"
for part in 'Esc or Q' SELFDOC_ADAPTER SELFDOC_PRINTER 'man selfdoc'; do
  grep -qF -- "$part" "$WORK_DIR/built-help.txt" || fail "selfdoc --help does not mention $part"
done
[[ "$("$SELFDOC" --version)" =~ ^selfdoc\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "--version says \"$("$SELFDOC" --version)\""
start_reader --version
wait_for '^rc=0$' "exit code 0 after --version"
pane | grep -q '^numbered (selfdoc [0-9.]*)$' || fail "--version of a packed reader"

# A file where the colour number goes: the refusal, then how to read the file.
echo "some notes" >"$WORK_DIR/notes.txt"
run_line "clear; cd $WORK_DIR; $(printf %q "$SELFDOC") notes.txt 2>hint.txt; echo \"rc=\$?\""
wait_for '^rc=0$'
pane | grep -q '^Valid colours 0\.\.18$' || fail "a file name is not refused as a colour"
grep -q '^To read the file notes.txt, make a reader of it: selfdoc-pack notes.txt -o notes' \
  "$WORK_DIR/hint.txt" || fail "no hint on standard error: $(cat "$WORK_DIR/hint.txt")"
grep -qF 'selfdoc-pack --preview notes.txt' "$WORK_DIR/hint.txt" || fail "the hint does not name the preview"
check_terminal_given_back

# q leaves like Esc.
start_reader
wait_for_row 1 '^Numbered lines *$'
keys q
wait_for '^rc=0$' "exit code 0 after q"
check_terminal_given_back

# / finds, n repeats, Backspace goes back, ? shows the keys until any key.
start_reader
wait_for_line 23
keys /
type_text "line 4"
keys Enter
wait_for_line 23
keys n
wait_for_line 52
[[ "$(row 12)" == "Line 40" ]] || fail "n did not find the next match"
keys BSpace
wait_for_line 23
[[ "$(row 2)" == "Line 1" ]] || fail "Backspace did not go back to the first page"
page=$(settled_pane)
keys ?
wait_for 'Any key closes this help' "the help box"
keys Space
wait_for_gone 'Any key closes this help' "the help box to close"
[[ "$(settled_pane)" == "$page" ]] || fail "the page is not back as it was after the help box"
keys Escape
wait_for '^rc=0$'

# A terminal too small for the screen says how to leave, and Esc, Q and Ctrl-C leave.
for entry in Escape:0 Q:0 C-c:255; do
  key=${entry%%:*}
  tm resize-window -t main -x 60 -y 20
  wait_for_flag pane_width 60
  start_reader
  wait_for 'Esc, Q or Ctrl-C leaves it' "how to leave the small terminal"
  keys "$key"
  wait_for "^rc=${entry#*:}\$" "exit code ${entry#*:} after $key on a small terminal"
  pane | grep -q 'enlarge' && fail "the request stays on the user's screen after $key"
  tm resize-window -t main -x 80 -y 25
  wait_for_flag pane_width 80
  check_terminal_given_back
done

# An accented word typed in lower case finds it in upper case.
{
  seq -f 'Line %g' 1 39
  echo 'Line 40: Étienne wrote it'
  seq -f 'Line %g' 41 60
} >"$WORK_DIR/names.txt"
"$SELFDOC_PACK" "$WORK_DIR/names.txt" -o "$WORK_DIR/names" --reader "$SELFDOC" \
  --title "Names" >"$WORK_DIR/pack.log" 2>&1 || fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"
READER="$WORK_DIR/names"
start_reader
wait_for_row 1 '^Names *$'
keys f
type_text "étienne"
wait_for_row 25 '^Find: étienne'
keys Enter
wait_for_line 52
[[ "$(row 12)" == "Line 40: Étienne wrote it" ]] || fail "Find did not bring Étienne to row 12"
# The match looks different from the text around it.
looks=$(pane_with_looks | sed -n 12p)
printf '%s' "$looks" | grep -qP '\e\[[0-9;]*mÉtienne\e\[' || fail "the match is not highlighted: $looks"
keys Escape
wait_for '^rc=0$'
check_terminal_given_back
echo "PASS"

#!/usr/bin/env bash
# Terminal keys reach the reader as the PC's keys: the editing keys of the input field,
# Backspace whichever byte the terminal sends, a lone Esc at once, and keys typed while
# the reader is busy, in order.
source "$(dirname "$0")/tmux_session.bash"
start_session keyboard
pack_numbered_reader 100
start_reader
wait_for_row 25 'Esc to exit, L: +23 *$'

# F opens the field, with the cursor in it.
keys f
wait_for_row 25 '^Find: '
wait_for_flag cursor_flag 1
[[ "$(flag cursor_x),$(flag cursor_y)" == "6,24" ]] || fail "the cursor is not in the field"

# Editing: typing, Backspace as DEL and as Ctrl-H, Left, Home, Del, End, Ins.
type_text "Lime 4"
keys BSpace BSpace C-h C-h    # "Li"
type_text "ne 4"              # "Line 4"
keys Left Left Left Left Left Left DC   # "ine 4"
keys End Home                 # the cursor on "i"
type_text "L"                 # "Line 4"
keys End
type_text "0"                 # "Line 40"
wait_for_row 25 '^Find: Line 40 '
[[ "$(flag cursor_x)" == 13 ]] || fail "the cursor is not after the text"
keys Enter
# Line 40 is found and stands on row 12; the page starts at line 30.
wait_for_line 52
wait_for_row 2 '^Line 30$'
[[ "$(row 12)" == "Line 40" ]] || fail "the match is not on row 12"
wait_for_flag cursor_flag 0

# Esc in the field leaves the field, not the reader, and does not wait for more keys.
keys f
wait_for_flag cursor_flag 1
keys Escape
wait_for_flag cursor_flag 0
wait_for_key_help
[[ "$(flag alternate_on)" == 1 ]] || fail "Esc in the field ended the reader"

# Keys typed while the reader is busy wait in order: a search that finds nothing shows
# its message for two seconds; the Down keys typed meanwhile come after it.
keys f
wait_for_flag cursor_flag 1
type_text "zzz"
keys Enter Down Down Down
wait_for_row 25 'NOT FOUND'
wait_for_line 55
[[ "$(row 2)" == "Line 33" ]] || fail "the keys typed during the message were not all carried out"

# Alt with Backspace, Enter, Tab and Esc comes as Esc in front of the key's byte: the
# PC's extended codes, which neither the field nor the key loop takes. Alt with the space
# bar is the space.
keys f
wait_for_flag cursor_flag 1
type_text "ab"
keys M-BSpace M-Enter M-Tab M-Escape M-Space
type_text "c"
wait_for_row 25 'ab c' "the field to go on after Alt with Backspace, Enter, Tab, Esc and space"
[[ "$(flag cursor_flag)" == 1 ]] || fail "an Alt key left the field"
keys Escape
wait_for_flag cursor_flag 0
before=$(shown_line)
keys M-BSpace M-Enter M-Tab M-Escape M-Space
wait_for_line $((before + 1))
[[ "$(flag alternate_on)" == 1 ]] || fail "an Alt key ended the reader"

keys Escape
wait_for '^rc=0$'
check_terminal_given_back
echo "PASS"

#!/usr/bin/env bash
# The reader in a real terminal: it starts, moves, shows its status row, leaves on Esc,
# and gives the terminal back as it found it.
source "$(dirname "$0")/tmux_session.bash"
start_session reading
pack_numbered_reader 100

# What the user's screen shows before the reader starts.
run_line "echo first line before; echo second line before"
wait_for '^second line before$'
type_text "$(printf %q "$READER"); echo \"rc=\$?\""
wait_for 'rc='
before=$(pane | sed -n '1,3p')
keys Enter

wait_for_row 1 '^Numbered lines *$'
wait_for_row 25 'Esc to exit, L: +23 *$'
wait_for_flag alternate_on 1
[[ "$(flag cursor_flag)" == 0 ]] || fail "the cursor shows while the document is read"
[[ "$(row 25)" == ' More..          "F"ind, "R"epeat, ↑/↓, PgUp/PgDn, Hm/End, Esc to exit, L:   23' ]] ||
  fail "row 25 does not show the indicator, the key help and line 23"
[[ "$(row 2)" == "Line 1" && "$(row 24)" == "Line 23" ]] || fail "the first page is not lines 1 to 23"
first_page=$(settled_pane)

# Each movement: the keys, then the line on row 2, the line on row 24 and the indicator.
moves=(
  "Down|Line 2|Line 24|More"
  "Space|Line 3|Line 25|More"
  "Up|Line 2|Line 24|More"
  "PgDn|Line 24|Line 46|More"
  "PgUp|Line 2|Line 24|More"
  "End|Line 78|Line 100|End"
  "Down|Line 78|Line 100|End"
  "Up|Line 77|Line 99|More"
  "Home|Line 1|Line 23|More"
  "C-NPage|Line 78|Line 100|End"
  "C-PPage|Line 1|Line 23|More"
  "S-F3|Line 78|Line 100|End"
  "Home|Line 1|Line 23|More"
  "Up|Line 1|Line 23|More"
)
for move in "${moves[@]}"; do
  IFS='|' read -r key top bottom indicator <<<"$move"
  keys "$key"
  number=${bottom#Line }
  wait_for_line "$number"
  wait_for_row 2 "^$top\$"
  [[ "$(row 24)" == "$bottom" ]] || fail "after $key, row 24 shows \"$(row 24)\", not \"$bottom\""
  case $indicator in
    More) [[ "$(row 25)" == " More.."* ]] || fail "after $key, row 25 does not say More" ;;
    End) [[ "$(row 25)" == " End   "* ]] || fail "after $key, row 25 does not say End" ;;
  esac
done

# After all the moves the terminal shows exactly what a fresh drawing shows: the
# presenter's updates left nothing behind.
[[ "$(settled_pane)" == "$first_page" ]] || fail "the first page looks different after moving back to it"
keys Down Down Down PgDn Up
wait_for_line 47
moved=$(settled_pane)
tm resize-window -t main -x 81 -y 25
wait_for_flag pane_width 81
tm resize-window -t main -x 80 -y 25
wait_for_flag pane_width 80
[[ "$(settled_pane)" == "$moved" ]] || fail "a redraw after a resize differs from what the updates showed"

# Keys that mean nothing change nothing; the help box of F1 goes with any key, which
# leaves the screen as it was. The help box shows once the keys before it are done.
keys x Left Tab F2 F1
wait_for 'Any key closes this help' "the help box"
keys x
wait_for_gone 'Any key closes this help' "the help box to close"
[[ "$(settled_pane)" == "$moved" ]] ||
  fail "a key without a meaning, or the help box, changed the screen"

# Esc ends the reader at once (a lone Esc does not wait for more) with exit code 0, and
# the user's screen is back as it was.
keys Escape
wait_for '^rc=0$' "exit code 0"
[[ "$(pane | sed -n '1,3p')" == "$before" ]] || fail "the screen from before the reader is not back"
pane | grep -q "^Line " && fail "the reader's screen is left on the user's"
check_terminal_given_back

# Other terminal descriptions: erasing in the background colour, 8 colours, none at
# all. The text after the moves is what a fresh drawing shows (the looks of erased
# blanks may be recorded differently, so only the text is compared here).
for type in xterm-256color xterm vt100 linux; do
  run_line "clear; TERM=$type $(printf %q "$READER"); echo \"rc=\$?\""
  wait_for_row 25 'Esc to exit, L: +23 *$'
  [[ "$(row 2)" == "Line 1" ]] || fail "$type: the first page does not show"
  keys Down Down Down PgDn Up End Up Up Home Down
  wait_for_line 24
  wait_for_row 2 '^Line 2$'
  moved=$(pane)
  tm resize-window -t main -x 81 -y 25
  wait_for_flag pane_width 81
  tm resize-window -t main -x 80 -y 25
  wait_for_flag pane_width 80
  wait_for_text "$moved" "$type: a redraw that shows what the updates showed"
  keys Escape
  wait_for '^rc=0$' "$type: exit code 0"
  check_terminal_given_back
done
echo "PASS"

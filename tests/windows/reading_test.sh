#!/usr/bin/env bash
# The Windows reader under Wine shows what the terminal reader shows: the first page, each
# movement, the help box, another colour scheme and adapter; Esc ends both with 0.
source "$(dirname "$0")/wine_session.bash"
start_pair reading
pack_numbered_pair 100

echo "NOTE: Home and End reach Wine's console as CSI H and CSI F, not as tmux sends them"
echo "NOTE: not driven under Wine: the redraw after a resize (Wine reports no new size)"
start_readers "" ""
wait_for_row_both 2 '^Line 1 *$'
same_screens "the first page"
# Each movement, then the line number it leaves on row 25. Home and End go to Wine's
# console as CSI H and CSI F (see wine_session.bash).
moves=(
  "Down|24" "Space|25" "Up|24" "PgDn|46" "PgUp|24" "End|100" "Down|100" "Up|99" "Home|23"
  "C-NPage|100" "C-PPage|23" "S-F3|100" "Home|23" "Up|23" "F1|23" "x|23"
)
for move in "${moves[@]}"; do
  key=${move%%|*}
  line=${move#*|}
  keys_both "$key"
  wait_for_row_both 25 "L: +$line *\$"
  same_screens "after $key"
done
keys_both Escape
wait_for_exit_both 0
[[ "$(tm display -p -t win '#{cursor_flag}')" == 1 ]] || fail_pair "the cursor is not shown again"

# The manual (the reader as built) in colour scheme 3, and on a monochrome adapter.
TERMINAL_READER=$SELFDOC WINDOWS_READER=$SELFDOC_EXE start_readers "" "3"
same_screens "the manual in colour scheme 3"
keys_both PgDn
wait_for_row_both 3 '1. The screen and the keys'
same_screens "a page down in colour scheme 3"
keys_both q
wait_for_exit_both 0

TERMINAL_READER=$SELFDOC WINDOWS_READER=$SELFDOC_EXE start_readers "SELFDOC_ADAPTER=mda" ""
WITHOUT_BOLD=1 same_screens "the manual on a monochrome adapter"
keys_both 7
wait_for_row_both 2 '7. Settings'
WITHOUT_BOLD=1 same_screens "the settings on a monochrome adapter"
keys_both Escape
wait_for_exit_both 0

# A console larger than the screen: the same screen at the top left, and the rest of the
# window left in the console's own colours, as the terminal reader leaves it; a page down
# (a scroll) does not colour it either. Smaller than 80 x 24: the same request to
# enlarge it.
# Whether the Windows reader's pane has a background colour beyond the 80 x 25 screen.
coloured_beyond_screen() {
  # One byte a character, so that awk counts the columns.
  pane_of win | LC_ALL=C sed 's/[\xC0-\xF7][\x80-\xBF]*/?/g' | awk '
    {
      column = 0; line = $0
      while (length(line) > 0) {
        if (match(line, /^\033\[[0-9;]*m/)) {
          n = split(substr(line, 3, RLENGTH - 3), p, ";")
          for (i = 1; i <= n; i++) {
            if ((column >= 80 || NR > 25) && ((p[i] >= 40 && p[i] <= 47) || (p[i] >= 100 && p[i] <= 107))) found = 1
          }
          line = substr(line, RLENGTH + 1)
          continue
        }
        column++
        line = substr(line, 2)
      }
    }
    END { exit !found }'
}
for target in main win; do tm resize-window -t "$target" -x 100 -y 30 >/dev/null; done
TERMINAL_READER=$SELFDOC WINDOWS_READER=$SELFDOC_EXE start_readers "" ""
same_screens "the first page in a console of 100 x 30"
coloured_beyond_screen && fail_pair "the console is coloured beyond the screen"
press_both "a page down in a console of 100 x 30" PgDn
coloured_beyond_screen && fail_pair "the console is coloured beyond the screen after a page down"
keys_both Escape
wait_for_exit_both 0
for target in main win; do tm resize-window -t "$target" -x 60 -y 20 >/dev/null; done
clear_pane main
clear_pane win
type_to main "$(printf %q "$SELFDOC"); echo \"rc=\$?\""
keys_to main Enter
type_to win "wine $(printf %q "$SELFDOC_EXE"); echo \"rc=\$?\""
keys_to win Enter
wait_for_in main 'enlarge' "the request to enlarge the terminal"
wait_for_in win 'enlarge' "the request to enlarge the console"
same_screens "the request to enlarge a console of 60 x 20"
keys_both Escape
wait_for_exit_both 0
echo "PASS"

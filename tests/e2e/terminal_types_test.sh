#!/usr/bin/env bash
# Every kind of terminal tells the roles of the screen apart: normal text, highlighted
# text, the Find match, the status row and an error message. With 16 colours they show
# in the PC's colours, with 8 a bright foreground shows as bold, and without colours the
# screen shows as a monochrome screen would: plain, bold, underlined and reverse video.
source "$(dirname "$0")/tmux_session.bash"
start_session terminal-types

# The look (colours and attributes) that TEXT on row ROW of a pane captured with its
# looks has: the attribute sequences from the pane's top up to the text, applied in turn.
look_of() {
  local looks=$1 row=$2 text=$3
  awk -v row="$row" -v text="$text" '
    function apply(params, n, p, i, c) {
      n = split(params, p, ";")
      if (n == 0) { n = 1; p[1] = 0 }
      for (i = 1; i <= n; i++) {
        c = p[i] + 0
        if (c == 0) { bold = under = blink = rev = 0; fg = bg = "" }
        else if (c == 1) bold = 1
        else if (c == 4) under = 1
        else if (c == 5) blink = 1
        else if (c == 7) rev = 1
        else if (c == 22) bold = 0
        else if (c == 24) under = 0
        else if (c == 25) blink = 0
        else if (c == 27) rev = 0
        else if (c == 38 && p[i + 1] == 5) { fg = "c" p[i + 2]; i += 2 }
        else if (c == 48 && p[i + 1] == 5) { bg = "c" p[i + 2]; i += 2 }
        else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97)) fg = c
        else if (c == 39) fg = ""
        else if ((c >= 40 && c <= 47) || (c >= 100 && c <= 107)) bg = c
        else if (c == 49) bg = ""
      }
    }
    function scan(s) {
      while (match(s, /\033\[[0-9;]*m/)) {
        apply(substr(s, RSTART + 2, RLENGTH - 3))
        s = substr(s, RSTART + RLENGTH)
      }
    }
    NR < row { scan($0) }
    NR == row {
      at = index($0, text)
      if (at == 0) { print "absent"; exit }
      scan(substr($0, 1, at - 1))
      look = "fg=" fg " bg=" bg
      if (bold) look = look " bold"
      if (under) look = look " underline"
      if (blink) look = look " blink"
      if (rev) look = look " reverse"
      print look
      exit
    }' <<<"$looks"
}

# Fails unless every look differs from the others; each argument is "role=look".
all_different() {
  local i j
  local -a entries=("$@")
  for ((i = 0; i < ${#entries[@]}; ++i)); do
    for ((j = i + 1; j < ${#entries[@]}; ++j)); do
      [[ "${entries[i]#*=}" != "${entries[j]#*=}" ]] ||
        fail "$term: ${entries[i]%%=*} and ${entries[j]%%=*} look alike (${entries[i]#*=})"
    done
  done
}

expect_look() {
  local role=$1 actual=$2 expected=$3
  [[ "$actual" == "$expected" ]] || fail "$term: $role shows as '$actual', not '$expected'"
}

# Each case: TERM, then the expected looks of normal text, highlighted text, the match,
# the status row and an error message with the reader's own colours (yellow on blue,
# white on blue, light green on blue, black on light grey, black on bright white).
cases=(
  "xterm-256color|fg=93 bg=44|fg=97 bg=44|fg=92 bg=44|fg=30 bg=47|fg=30 bg=107"
  "xterm|fg=33 bg=44 bold|fg=37 bg=44 bold|fg=32 bg=44 bold|fg=30 bg=47|fg=30 bg=47"
  "screen|fg=33 bg=44 bold|fg=37 bg=44 bold|fg=32 bg=44 bold|fg=30 bg=47|fg=30 bg=47"
  "linux|fg=33 bg=44 bold|fg=37 bg=44 bold|fg=32 bg=44 bold|fg=30 bg=47|fg=30 bg=47"
  "vt100|fg= bg=|fg= bg= bold|fg= bg= underline|fg= bg= reverse|fg= bg= reverse"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r term normal highlight match status error <<<"$entry"
  run_line "clear; TERM=$term $(printf %q "$SELFDOC"); echo \"rc=\$?\""
  wait_for_manual
  # Row 2 begins " selfdoc is a reader of one document": a highlight, then normal text.
  keys f
  wait_for_row 25 '^Find: '
  type_text "reader"
  keys Enter
  wait_for_key_help
  looks=$(settled_pane)
  seen_normal=$(look_of "$looks" 2 "is a")
  seen_highlight=$(look_of "$looks" 2 "selfdoc")
  seen_match=$(look_of "$looks" 2 "reader")
  seen_status=$(look_of "$looks" 25 "More..")
  all_different "normal text=$seen_normal" "highlighted text=$seen_highlight" \
    "the match=$seen_match" "the status row=$seen_status"
  expect_look "normal text" "$seen_normal" "$normal"
  expect_look "highlighted text" "$seen_highlight" "$highlight"
  expect_look "the match" "$seen_match" "$match"
  expect_look "the status row" "$seen_status" "$status"

  # An error message stands on row 25 for two seconds.
  keys f
  wait_for_row 25 '^Find: '
  type_text "nowhere in the manual"
  keys Enter
  wait_for_row 25 'NOT FOUND'
  seen_error=$(look_of "$(pane_with_looks)" 25 "NOT FOUND")
  all_different "normal text=$seen_normal" "highlighted text=$seen_highlight" \
    "the match=$seen_match" "an error message=$seen_error"
  expect_look "an error message" "$seen_error" "$error"
  wait_for_key_help
  keys Escape
  wait_for '^rc=0$'
done
check_terminal_given_back
echo "PASS"

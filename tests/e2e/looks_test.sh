#!/usr/bin/env bash
# The PC's colours on the terminal: the colour schemes in the PC's colour order, 16
# backgrounds while bit 7 gives bright backgrounds, and the monochrome cards as a
# monochrome screen.
source "$(dirname "$0")/tmux_session.bash"
start_session looks

ESC=$'\033'
# Each case: the setting, the command line, then the terminal's colour codes that row 2
# (a blank body row in normal text) and row 25 (the status row) must carry, and codes
# that no row may carry.
cases=(
  "|   |${ESC}[93m ${ESC}[44m|${ESC}[30m ${ESC}[47m|"                          # yellow on blue
  "|0  |${ESC}[37m ${ESC}[40m|${ESC}[30m ${ESC}[47m|${ESC}[44m"                 # grey on black
  "|2  |${ESC}[37m ${ESC}[40m|${ESC}[30m ${ESC}[41m|"                          # status black on red
  "|15 |${ESC}[97m ${ESC}[104m|${ESC}[30m ${ESC}[47m|"                         # light blue: bit 7
  "|16 |${ESC}[93m ${ESC}[45m|${ESC}[30m ${ESC}[41m|"                          # yellow on magenta
  "|18 |${ESC}[93m ${ESC}[43m|${ESC}[30m ${ESC}[41m|"                          # yellow on brown
  "|\$A|${ESC}[97m ${ESC}[44m|${ESC}[30m ${ESC}[104m|"                         # scheme 10
  "cga|   |${ESC}[93m ${ESC}[44m|${ESC}[30m ${ESC}[47m|"
  "mda|   |${ESC}[1m ${ESC}[97m ${ESC}[40m|${ESC}[30m ${ESC}[47m|${ESC}[44m"      # bright, reverse
  # Black on red is no look of a monochrome screen: plain grey on black.
  "hercules|18 |${ESC}[1m ${ESC}[97m|${ESC}[37m ${ESC}[40m|${ESC}[43m ${ESC}[41m ${ESC}[44m"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r adapter number body_codes status_codes absent <<<"$entry"
  number=${number// /}
  setting=""
  [[ -n "$adapter" ]] && setting="SELFDOC_ADAPTER=$adapter"
  argument=""
  [[ -n "$number" ]] && argument=$(printf %q "$number")
  run_line "clear; $setting $(printf %q "$SELFDOC") $argument; echo \"rc=\$?\""
  wait_for_manual
  looks=$(settled_pane)
  body=$(sed -n 2p <<<"$looks")
  status=$(sed -n 25p <<<"$looks")
  for code in $body_codes; do
    [[ "$body" == *"$code"* ]] || fail "${adapter:-vga} ${number:-defaults}: row 2 lacks ${code#$ESC}"
  done
  for code in $status_codes; do
    [[ "$status" == *"$code"* ]] || fail "${adapter:-vga} ${number:-defaults}: row 25 lacks ${code#$ESC}"
  done
  for code in $absent; do
    [[ "$looks" != *"$code"* ]] || fail "${adapter:-vga} ${number:-defaults}: the screen has ${code#$ESC}"
  done
  keys Escape
  wait_for '^rc=0$'
done

# The glyphs of the PC's character set, never the bytes: the manual's arrows on row 25.
start_reader
wait_for_manual
row 25 | grep -q '↑/↓' || fail "the arrows of the key help are not shown as arrows"
keys Escape
wait_for '^rc=0$'
check_terminal_given_back
echo "PASS"

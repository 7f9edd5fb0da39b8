# Helpers for the end-to-end tests: one private tmux server per test, a shell in an
# 80 x 25 pane with a known terminal type, and bounded waits on what the pane shows.
# Every wait is for a condition, with a limit generous enough for a loaded machine.
# Source it, then call start_session NAME [COLUMNS ROWS].

set -euo pipefail

: "${SELFDOC:?SELFDOC must name the reader to test}"
TERM_TYPE=${TERM_TYPE:-tmux-256color}
WAIT_SECONDS=${WAIT_SECONDS:-90}

SOCKET=""
WORK_DIR=""
# Processes the test starts (beside the reader), by number: each is ended at the end.
started=()

# The test's own server, also when the tests run inside a tmux session.
tm() { env -u TMUX tmux -L "$SOCKET" "$@"; }

cleanup() {
  local pid
  # KILL: a process of a test may ignore SIGTERM on purpose.
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  if [[ -n "$SOCKET" ]]; then
    tm kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
  fi
  if [[ -n "$WORK_DIR" ]]; then rm -rf "$WORK_DIR"; fi
}

# A process that is alive and not a zombie.
running() {
  local state
  state=$(sed -E 's/.*\) (.).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z ]]
}

pane() { tm capture-pane -p -t main; }
pane_with_looks() { tm capture-pane -p -e -t main; }
# Row N (1-based) of the pane.
row() { pane | sed -n "${1}p"; }
# tmux's view of the pane's terminal state, e.g. flag alternate_on.
flag() { tm display -p -t main "#{$1}"; }

fail() {
  echo "FAIL: $*" >&2
  echo "---- the pane shows:" >&2
  pane >&2 || true
  echo "----" >&2
  exit 1
}

# Runs the command until it succeeds; fails with "timed out waiting for MESSAGE" when it
# has not within WAIT_SECONDS.
wait_until() {
  local message=$1
  shift
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $message"
    sleep 0.1
  done
}

pane_matches() { pane | grep -Eq -- "$1"; }
pane_lacks() { ! pane_matches "$1"; }
row_matches() { row "$1" | grep -Eq -- "$2"; }
flag_is() { [[ "$(flag "$1")" == "$2" ]]; }
pane_is() { [[ "$(pane)" == "$1" ]]; }

# Waits until the pane shows a line matching the extended regular expression.
wait_for() { wait_until ": ${2:-$1}" pane_matches "$1"; }

# Waits until row N matches.
wait_for_row() { wait_until "row $1 to match: $2" row_matches "$1" "$2"; }

# Waits until a tmux format (e.g. alternate_on) has the value.
wait_for_flag() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until flag_is "$1" "$2"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $1 to be $2 (it is $(flag "$1"))"
    sleep 0.1
  done
}

# Waits until the pane shows exactly this text.
wait_for_text() { wait_until "$2" pane_is "$1"; }

# Waits until the pane shows no line matching the extended regular expression.
wait_for_gone() { wait_until "this to go: ${2:-$1}" pane_lacks "$1"; }

# Waits until the key help is back on row 25 from its start, with the position that the
# key loop writes before it waits for the next key.
wait_for_key_help() {
  wait_for_row 25 '^ (More\.\.|End) .*Esc to exit, L: +[0-9]+'
}

# Waits until the pane has stopped changing for a second, then prints it. Call it once
# what the keys sent should show is on the pane (a wait for a condition first): the
# quiet second only lets the last of the drawing arrive.
settled_pane() {
  local before now quiet=0
  before=$(pane_with_looks)
  local deadline=$((SECONDS + WAIT_SECONDS))
  while ((quiet < 5)); do
    sleep 0.2
    now=$(pane_with_looks)
    if [[ "$now" == "$before" ]]; then
      quiet=$((quiet + 1))
    else
      quiet=0
      before=$now
    fi
    ((SECONDS < deadline)) || fail "the pane does not settle"
  done
  printf '%s\n' "$now"
}

keys() { tm send-keys -t main "$@"; }
type_text() { tm send-keys -t main -l -- "$1"; }

# Types a command line into the shell and runs it. A line that starts by clearing the
# screen is run on a pane already cleared of every earlier exit code, so that a wait for
# the line's "rc=" never sees the one of an earlier line before the shell has cleared it.
run_line() {
  if [[ "$1" == clear\;* ]]; then clear_exit_codes; fi
  type_text "$1"
  keys Enter
}

# Clears the screen through the shell and waits until no earlier exit code shows.
clear_exit_codes() {
  type_text "clear"
  keys Enter
  local deadline=$((SECONDS + WAIT_SECONDS))
  while pane | grep -q '^rc='; do
    ((SECONDS < deadline)) || fail "the screen is not cleared"
    sleep 0.05
  done
}

start_session() {
  local name=$1 columns=${2:-80} rows=${3:-25}
  if ! command -v tmux >/dev/null; then
    echo "FAIL: the end-to-end tests need tmux (scripts/deps --tests installs it)" >&2
    exit 1
  fi
  SOCKET="selfdoc-e2e-$name-$$"
  WORK_DIR=$(mktemp -d)
  trap cleanup EXIT
  tm -f /dev/null new-session -d -s main -x "$columns" -y "$rows" \
    "env -u TMUX TERM=$TERM_TYPE LANG=C.UTF-8 PS1='\$ ' ${PANE_ENV:-} bash --norc --noprofile"
  tm set-option -t main status off >/dev/null
  tm set-window-option -t main window-size manual >/dev/null 2>&1 || true
  tm resize-window -t main -x "$columns" -y "$rows" >/dev/null 2>&1 || true
  run_line "stty -g > $WORK_DIR/modes.before; clear"
  wait_for '^\$ ?$' "the shell's prompt"
}

# The terminal is as the shell had it: the user's screen back, the cursor shown, the
# keypad and the scroll region as before, the same line modes.
check_terminal_given_back() {
  wait_for_flag alternate_on 0
  [[ "$(flag cursor_flag)" == 1 ]] || fail "the cursor is not visible"
  [[ "$(flag keypad_cursor_flag)" == 0 ]] || fail "the cursor keys are left in keypad mode"
  [[ "$(flag keypad_flag)" == 0 ]] || fail "the keypad is left in application mode"
  [[ "$(flag scroll_region_upper)-$(flag scroll_region_lower)" == "0-$(($(tm display -p -t main '#{pane_height}') - 1))" ]] ||
    fail "the scroll region is left set"
  run_line "stty -g > $WORK_DIR/modes.after"
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ -s "$WORK_DIR/modes.after" ]]; do
    ((SECONDS < deadline)) || fail "the shell does not answer"
    sleep 0.1
  done
  cmp -s "$WORK_DIR/modes.before" "$WORK_DIR/modes.after" ||
    fail "the terminal's line modes differ: $(cat "$WORK_DIR/modes.before") before, $(cat "$WORK_DIR/modes.after") after"
  rm -f "$WORK_DIR/modes.after"
}

# Starts the reader with the given arguments, its exit code echoed after it ends. The
# exit code of a run before is cleared away first, so that a wait for it sees this run's.
start_reader() {
  run_line "clear; $(printf %q "${READER:-$SELFDOC}") $*; echo \"rc=\$?\""
}

# Packs "Line 1" .. "Line N" under a title into a reader of its own (a copy of the reader
# under test), and makes it the reader that start_reader starts.
pack_numbered_reader() {
  local count=$1
  : "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"
  seq -f 'Line %g' 1 "$count" >"$WORK_DIR/numbered.txt"
  READER="$WORK_DIR/numbered"
  "$SELFDOC_PACK" "$WORK_DIR/numbered.txt" -o "$READER" --reader "$SELFDOC" \
    --title "Numbered lines" >"$WORK_DIR/pack.log" 2>&1 ||
    fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"
}

# The manual is on the screen: its title on row 1, the key help on row 25.
wait_for_manual() {
  wait_for_row 1 "^selfdoc: the reader's manual"
  wait_for_row 25 'Esc to exit, L: +[0-9]+'
}

# The line number at the end of row 25.
shown_line() { row 25 | sed -E 's/.*L: +([0-9]+) *$/\1/'; }

wait_for_line() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ "$(shown_line)" == "$1" ]]; do
    ((SECONDS < deadline)) || fail "timed out waiting for line $1 on row 25 (it shows $(shown_line))"
    sleep 0.1
  done
}

# Helpers for the tests of the Windows reader under Wine: the test's own tmux server with
# two 80 x 25 panes, "main" for the terminal reader and "win" for the Windows reader
# under Wine, and waits on what they show. The same keys go to both; their screens must
# be the same. Source it, then call start_pair NAME.
#
# Wine's console decodes the terminal's keys itself. What it does not decode cannot be
# driven here, and each test says so where it matters:
# - Home and End as tmux sends them (CSI 1 ~ and CSI 4 ~) arrive as no key at all; the
#   sequences CSI H and CSI F, which other terminals send for them, are decoded, and go to
#   the Windows reader in their place;
# - a change of the pane's size reaches no Windows program (no event, no new size), so
#   the redraw after a resize is not driven;
# - a terminal has no Ctrl-Break key; Ctrl-C, which Wine delivers as the console's
#   Ctrl-C signal, is;
# - virtual terminal sequences: Wine's console takes them but shows them out of place,
#   so under Wine the reader draws its console's cells, and the sequences are checked
#   on the Linux side (the presenter's surface test).

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/tmux_session.bash"
: "${SELFDOC_EXE:?SELFDOC_EXE must name the Windows reader}"
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the tests}"
export WINEPREFIX WINEDEBUG=-all
# A Windows program's first start takes a few seconds, more on a loaded machine.
WAIT_SECONDS=${WAIT_SECONDS:-90}

ptm() { tm "$@"; }
pane_of() { tm capture-pane -p -e -t "$1"; }
text_of() { tm capture-pane -p -t "$1"; }
row_of() { text_of "$1" | sed -n "${2}p"; }
keys_to() {
  local target=$1
  shift
  tm send-keys -t "$target" "$@"
}
type_to() { tm send-keys -t "$1" -l -- "$2"; }
# A key to both readers; Home and End in the form that Wine's console decodes.
keys_both() {
  local key
  for key in "$@"; do
    keys_to main "$key"
    case $key in
      Home) type_to win $'\e[H' ;;
      End) type_to win $'\e[F' ;;
      *) keys_to win "$key" ;;
    esac
  done
}
type_both() {
  type_to main "$1"
  type_to win "$1"
}

fail_pair() {
  echo "FAIL: $*" >&2
  for target in main win; do
    echo "---- $target shows:" >&2
    text_of "$target" >&2 || true
  done
  echo "----" >&2
  exit 1
}

wait_for_in() {
  local target=$1 pattern=$2 what=${3:-$2}
  local deadline=$((SECONDS + WAIT_SECONDS))
  until text_of "$target" | grep -Eq -- "$pattern"; do
    ((SECONDS < deadline)) || fail_pair "timed out waiting in $target for: $what"
    sleep 0.1
  done
}

wait_for_row_in() {
  local target=$1 n=$2 pattern=$3
  local deadline=$((SECONDS + WAIT_SECONDS))
  until row_of "$target" "$n" | grep -Eq -- "$pattern"; do
    ((SECONDS < deadline)) || fail_pair "timed out waiting in $target for row $n to match: $pattern"
    sleep 0.1
  done
}

# Both panes show this on a row (one of them may still be drawing).
wait_for_row_both() {
  wait_for_row_in main "$1" "$2"
  wait_for_row_in win "$1" "$2"
}

# What a pane shows, cell by cell with the look of each, and its cursor when it shows one.
# Looks that a console and a terminal show alike count as the same: a blank's foreground
# and boldness show nothing; Wine's console shows light grey on black, the console's own
# colours, in the terminal's default colours, which are those in the test's panes; the
# blanks at the end of a row are left out (a terminal that erases the row's end keeps no
# cells there, whatever their background); and a
# console has no bold (its bright look is the bright colour alone, where a terminal adds
# bold), which with WITHOUT_BOLD set does not count.
screen_of() {
  pane_of "$1" | awk -v without_bold="${WITHOUT_BOLD:-}" '
    function reset() { fg = 37; bg = 40; bold = 0; other = "" }
    function apply(params,    n, p, i) {
      n = split(params, p, ";")
      if (n == 0) { reset(); return }
      for (i = 1; i <= n; i++) {
        if (p[i] == "" || p[i] == 0) reset()
        else if (p[i] == 1) bold = !without_bold
        else if (p[i] == 39) fg = 37
        else if (p[i] == 49) bg = 40
        else if ((p[i] >= 30 && p[i] <= 37) || (p[i] >= 90 && p[i] <= 97)) fg = p[i]
        else if ((p[i] >= 40 && p[i] <= 47) || (p[i] >= 100 && p[i] <= 107)) bg = p[i]
        else if (p[i] == 38 || p[i] == 48) { other = other ";" p[i] ":" p[i + 1] ":" p[i + 2]; i += 2 }
        else other = other ";" p[i]
      }
    }
    BEGIN { reset() }
    {
      line = $0; out = ""; last = ""
      while (length(line) > 0) {
        if (substr(line, 1, 2) == "\033[" && match(line, /^\033\[[0-9;]*m/)) {
          apply(substr(line, 3, RLENGTH - 3))
          line = substr(line, RLENGTH + 1)
          continue
        }
        ch = substr(line, 1, 1)
        line = substr(line, 2)
        look = ch == " " ? "bg" bg other : fg "/" bg "/" bold other
        if (look != last) out = out "{" look "}"
        out = out ch
        last = look
      }
      print out
    }' | sed -E 's/\{bg[^}]*\} *$//'
  tm display -p -t "$1" '#{?cursor_flag,cursor #{cursor_x} #{cursor_y},no cursor}'
}

# Waits until both readers show the same screen, looks and cursor included.
same_screens() {
  local what=$1
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ "$(screen_of main)" == "$(screen_of win)" ]]; do
    if ((SECONDS >= deadline)); then
      diff <(screen_of main) <(screen_of win) | cat -v | head -80 >&2 || true
      fail_pair "$what: the Windows reader's screen differs from the terminal reader's"
    fi
    sleep 0.2
  done
}

# Runs the command (a sender of keys or text to both readers), waits until the terminal
# reader's screen has changed, then until the Windows reader shows the same: a check that
# cannot pass on the screens from before the keys.
compare_after() {
  local what=$1
  shift
  local before
  before=$(screen_of main)
  "$@"
  local deadline=$((SECONDS + WAIT_SECONDS))
  while [[ "$(screen_of main)" == "$before" ]]; do
    ((SECONDS < deadline)) || fail_pair "$what: $* changes nothing"
    sleep 0.1
  done
  same_screens "$what"
}
press_both() {
  local what=$1
  shift
  compare_after "$what" keys_both "$@"
}
type_and_compare() { compare_after "$1" type_both "$2"; }

start_pair() {
  local name=$1
  start_session "$name"
  tm new-session -d -s win -x 80 -y 25 \
    "env -u TMUX TERM=$TERM_TYPE LANG=C.UTF-8 PS1='\$ ' ${PANE_ENV:-} bash --norc --noprofile"
  tm set-option -t win status off >/dev/null
  tm set-window-option -t win window-size manual >/dev/null 2>&1 || true
  tm resize-window -t win -x 80 -y 25 >/dev/null 2>&1 || true
  # Each reader in a folder of its own, for the files it writes.
  mkdir -p "$WORK_DIR/terminal" "$WORK_DIR/windows"
  # The programs go by short names in the test's folder: a command line that wraps (the
  # build's path may be long) would move what the tests read off the panes.
  if [[ -n "${SELFDOC:-}" ]]; then
    ln -s "$SELFDOC" "$WORK_DIR/selfdoc"
    SELFDOC=$WORK_DIR/selfdoc
  fi
  ln -s "$SELFDOC_EXE" "$WORK_DIR/selfdoc.exe"
  SELFDOC_EXE=$WORK_DIR/selfdoc.exe
  type_to win "cd $(printf %q "$WORK_DIR/windows"); clear"
  keys_to win Enter
  type_to main "cd $(printf %q "$WORK_DIR/terminal"); clear"
  keys_to main Enter
  wait_for_in win '^\$ ?$' "the shell's prompt"
}

# Clears a pane and waits until no earlier exit code shows.
clear_pane() {
  local target=$1
  type_to "$target" "clear"
  keys_to "$target" Enter
  local deadline=$((SECONDS + WAIT_SECONDS))
  while text_of "$target" | grep -q '^rc='; do
    ((SECONDS < deadline)) || fail_pair "$target is not cleared"
    sleep 0.05
  done
}

# Starts both readers with the same arguments and environment settings in front (the
# Windows reader's own settings when a third argument gives them), each with its exit
# code echoed after it ends: the terminal reader TERMINAL_READER (default $SELFDOC) and
# the Windows reader WINDOWS_READER (default $SELFDOC_EXE) under Wine. Returns once both
# show row 25: keys sent before Wine's console reads are lost.
start_readers() {
  local env_words=$1 args=${2:-} windows_env_words=${3-$1}
  clear_pane main
  clear_pane win
  type_to main "$env_words $(printf %q "${TERMINAL_READER:-$SELFDOC}") $args; echo \"rc=\$?\""
  keys_to main Enter
  type_to win "$windows_env_words wine $(printf %q "${WINDOWS_READER:-$SELFDOC_EXE}") $args; echo \"rc=\$?\""
  keys_to win Enter
  wait_for_row_in main 25 'L: +[0-9]+ *$'
  wait_for_row_in win 25 'L: +[0-9]+ *$'
}

# Both readers have ended with this exit code.
wait_for_exit_both() {
  wait_for_in main "^rc=$1\$" "the terminal reader's exit code $1"
  wait_for_in win "^rc=$1\$" "the Windows reader's exit code $1"
}

# Packs "Line 1" .. "Line N" under a title into a terminal reader and a Windows reader,
# with more options of selfdoc-pack when given, and makes them the readers that
# start_readers starts.
pack_numbered_pair() {
  local count=$1
  shift
  : "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"
  seq -f 'Line %g' 1 "$count" >"$WORK_DIR/numbered.txt"
  TERMINAL_READER="$WORK_DIR/numbered"
  WINDOWS_READER="$WORK_DIR/numbered.exe"
  "$SELFDOC_PACK" "$WORK_DIR/numbered.txt" -o "$TERMINAL_READER" --reader "$SELFDOC" \
    --title "Numbered lines" "$@" >"$WORK_DIR/pack.log" 2>&1 ||
    fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"
  "$SELFDOC_PACK" "$WORK_DIR/numbered.txt" -o "$WINDOWS_READER" --target windows \
    --title "Numbered lines" "$@" >"$WORK_DIR/pack.log" 2>&1 ||
    fail "selfdoc-pack --target windows failed: $(cat "$WORK_DIR/pack.log")"
}

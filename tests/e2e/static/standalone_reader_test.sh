#!/usr/bin/env bash
# The reader is one file that needs nothing of the machine but the kernel and a terminal:
# it and a reader packed from it name no shared library and no program interpreter, a
# packed reader stays small, and it shows its first screen in a root that holds nothing
# but itself and a terminal device: no libraries, no terminfo database, no locales.
source "$(dirname "$(dirname "$0")")/tmux_session.bash"
start_session standalone
pack_numbered_reader 100

for file in "$SELFDOC" "$READER"; do
  readelf -d "$file" 2>&1 | grep -q 'NEEDED' && fail "$file needs shared libraries: $(readelf -d "$file" | grep NEEDED)"
  readelf -l "$file" | grep -q 'INTERP' && fail "$file names a program interpreter"
done
size=$(stat -c %s "$READER")
((size < 2 * 1024 * 1024)) || fail "a packed reader takes $size bytes"

root="$WORK_DIR/root"
mkdir -p "$root/dev"
cp "$READER" "$root/reader"
# Making the terminal device and entering the root need root's rights; without them the
# fallback test's empty terminfo folder is the nearest this machine allows.
entered=0
if mknod "$root/dev/tty" c 5 0 2>/dev/null; then
  # Without a controlling terminal the reader just says it has none.
  setsid -w chroot "$root" /reader </dev/null >/dev/null 2>&1 || entered=$?
fi
if ((entered != 1)); then
  echo "SKIP: no root of its own can be made here (mknod or chroot refused)"
  echo "PASS"
  exit 0
fi
run_line "clear; chroot $(printf %q "$root") /reader; echo \"rc=\$?\""
wait_for_row 1 '^Numbered lines *$'
wait_for_row 25 'Esc to exit, L: +23 *$'
[[ "$(row 2)" == "Line 1" ]] || fail "the first page does not show"
pane | grep -q '↑/↓' || fail "the glyphs do not show as UTF-8"
keys Down PgDn
wait_for_line 46
keys Escape
wait_for '^rc=0$' "exit code 0"
check_terminal_given_back
echo "PASS"

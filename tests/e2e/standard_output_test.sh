#!/usr/bin/env bash
# What the programs write on standard output is either all written or an error: on a full
# device and with standard output closed, --help, --version, --check and --extract end
# with a message on standard error and a non-zero exit status, in both programs.
set -euo pipefail
: "${SELFDOC:?SELFDOC must name the reader to test}"
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A device of our own that is always full, as the system's full device is.
if ! mknod "$work/full" c 1 7 2>/dev/null; then
  echo "SKIP: no device of its own can be made here (mknod refused)"
  echo "PASS"
  exit 0
fi
printf 'A line\n' >"$work/doc.txt"

# Each case: the program, its arguments.
cases=(
  "$SELFDOC --help"
  "$SELFDOC --version"
  "$SELFDOC_PACK --help"
  "$SELFDOC_PACK --version"
  "$SELFDOC_PACK --check $work/doc.txt"
  "$SELFDOC_PACK --extract $SELFDOC"
  "$SELFDOC_PACK --extract $SELFDOC --raw"
)

for command in "${cases[@]}"; do
  # Written in full when it can be: the figures to compare the failures with.
  status=0
  $command >"$work/out" 2>"$work/err" || status=$?
  ((status == 0)) || fail "$command: exit status $status on a file: $(cat "$work/err")"
  [[ -s "$work/out" ]] || fail "$command: wrote nothing on a file"

  for where in full closed; do
    status=0
    if [[ $where == full ]]; then
      $command >"$work/full" 2>"$work/err" || status=$?
    else
      $command >&- 2>"$work/err" || status=$?
    fi
    ((status != 0)) || fail "$command: exit status 0 with standard output $where"
    grep -q 'cannot write to standard output' "$work/err" ||
      fail "$command: no message with standard output $where (it said: $(cat "$work/err"))"
  done
  expected="No space left on device"
  $command >"$work/full" 2>"$work/err" || true
  grep -q "$expected" "$work/err" || fail "$command: the reason is not named: $(cat "$work/err")"
done
echo "PASS"

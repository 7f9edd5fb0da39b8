#!/usr/bin/env bash
# What the programs write is either all written or an error: on a full device and with
# standard output closed, --help, --version, --check and --extract end with a message on
# standard error and a non-zero exit status, in both programs; under a file-size limit
# the packer says so and leaves nothing behind.
set -euo pipefail
: "${SELFDOC:?SELFDOC must name the reader to test}"
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
printf 'A line\n' >"$work/doc.txt"

# Runs the command with standard output on $1 (a file, or "closed"); its status in $status.
run_to() {
  local where=$1
  shift
  status=0
  if [[ $where == closed ]]; then
    "$@" >&- 2>"$work/err" || status=$?
  else
    "$@" >"$where" 2>"$work/err" || status=$?
  fi
}

# A device of our own that is always full, as the system's full device is.
if mknod "$work/full" c 1 7 2>/dev/null; then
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
    # Written in full when it can be.
    run_to "$work/out" $command
    ((status == 0)) || fail "$command: exit status $status on a file: $(cat "$work/err")"
    [[ -s "$work/out" ]] || fail "$command: wrote nothing on a file"

    run_to "$work/full" $command
    ((status != 0)) || fail "$command: exit status 0 on a full device"
    grep -q 'cannot write to standard output: No space left on device' "$work/err" ||
      fail "$command: no message on a full device (it said: $(cat "$work/err"))"
    # What was not written is not offered for packing again.
    if grep -q 'not part of the extract' "$work/err"; then
      fail "$command: a hint to pack the extract after it was not written: $(cat "$work/err")"
    fi

    run_to closed $command
    ((status != 0)) || fail "$command: exit status 0 with standard output closed"
    grep -q 'cannot write to standard output: Bad file descriptor' "$work/err" ||
      fail "$command: no message with standard output closed (it said: $(cat "$work/err"))"
  done
else
  echo "SKIP: no device of its own can be made here (mknod refused); the rest runs"
fi

# A file-size limit is a write error with a message, not the end of the packer, and the
# half-written reader goes.
mkdir "$work/limited"
limited() {
  local blocks=$1
  shift
  (
    ulimit -f "$blocks"
    exec "$@"
  )
}
run_to "$work/out" limited 64 "$SELFDOC_PACK" --reader "$SELFDOC" "$work/doc.txt" -o "$work/limited/reader"
((status == 2)) || fail "packing under a file-size limit: exit status $status (2 expected)"
grep -q 'cannot write .*/limited/reader: writing: File too large' "$work/err" ||
  fail "packing under a file-size limit: no message (it said: $(cat "$work/err"))"
[[ -z "$(ls -A "$work/limited")" ]] || fail "packing under a file-size limit left $(ls -A "$work/limited")"

run_to "$work/limited/extract" limited 4 "$SELFDOC_PACK" --extract "$SELFDOC" --raw
((status == 2)) || fail "extracting under a file-size limit: exit status $status (2 expected)"
grep -q 'cannot write to standard output: File too large' "$work/err" ||
  fail "extracting under a file-size limit: no message (it said: $(cat "$work/err"))"
echo "PASS"

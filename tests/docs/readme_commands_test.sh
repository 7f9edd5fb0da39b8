#!/usr/bin/env bash
# The README's "Make a reader" commands work as written, on this project's own README
# and licence: each packer line of its first shell block runs in a scratch folder with
# the build's packer. A line for a reader that this build leaves out (--target dos,
# windows or web) is skipped; --preview, which needs a terminal, too.
# Usage: readme_commands_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$(cd "$2" && pwd)
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/README.md" "$source_dir/LICENSE" "$work/"

# The first code block after the heading "## Make a reader".
commands=$(awk '/^## Make a reader/ { section = 1; next }
  section && /^## / { exit }
  section && /^```sh/ { block = 1; next }
  block && /^```/ { exit }
  block { print }' "$source_dir/README.md")
[[ -n "$commands" ]] || fail "the README has no shell block under \"## Make a reader\""

declare -A reader_of=([dos]=dos/SELFDOC.EXE [windows]=windows/selfdoc.exe [web]=web/selfdoc.html)
ran=0
while IFS= read -r line; do
  [[ "$line" == build/selfdoc-pack* ]] || continue
  command=${line%%  #*}
  [[ "$command" == *--preview* ]] && continue
  if [[ "$command" =~ --target\ ([a-z]+) ]]; then
    reader=${reader_of[${BASH_REMATCH[1]}]:-}
    if [[ -n "$reader" && ! -e "$build_dir/$reader" ]]; then
      echo "skipped (no $reader in this build): $command"
      continue
    fi
  fi
  if output=$(cd "$work" && eval "$build_dir/${command#build/}" 2>&1 </dev/null); then
    ran=$((ran + 1))
  else
    fail "the README's command fails: $command"$'\n'"$output"
  fi
done <<<"$commands"
((ran > 0)) || fail "no packer command of the README ran"
exit $status

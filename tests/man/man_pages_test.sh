#!/usr/bin/env bash
# The manual pages: they render without a warning, fit an 80-column terminal, describe
# every option that the programs' --help names, and `cmake --install` puts them, the
# README with the pages it links to and the licence in place.
# Usage: man_pages_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
pages=("$source_dir/docs/selfdoc.1" "$source_dir/docs/selfdoc-pack.1")
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

command -v groff >/dev/null || {
  echo "FAIL: the manual page test needs groff (scripts/deps --tests installs it)" >&2
  exit 1
}

for page in "${pages[@]}"; do
  name=$(basename "$page")
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [[ -z "$warnings" ]] || fail "$name renders with warnings:"$'\n'"$warnings"
  wide=$(groff -man -Tutf8 -rLL=78n -P-cbou "$page" 2>/dev/null | LC_ALL=C.UTF-8 grep -n '.\{81\}' || true)
  [[ -z "$wide" ]] || fail "$name has lines wider than 80 columns:"$'\n'"$wide"
done

# The sections a reader of a manual page looks for.
require_sections() {
  local page=$1
  shift
  local section
  for section in "$@"; do
    grep -Eq "^\.SH \"?$section\"?\$" "$page" || fail "$(basename "$page") has no section $section"
  done
}
require_sections "${pages[0]}" NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT "EXIT STATUS" \
  FILES EXAMPLES "SEE ALSO"
require_sections "${pages[1]}" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES \
  "SEE ALSO"

# Every long option that a program's --help names is in its page. The help is asked for
# away from any terminal (setsid), so that a reader without --help cannot draw there.
require_options() {
  local program=$1 page=$2 option help
  help=$(setsid -w "$program" --help </dev/null 2>/dev/null || true)
  for option in $(grep -Eo -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -Fq -- "${option//-/\\-}" "$page" || fail "$(basename "$page") does not describe $option"
  done
}
require_options "$build_dir/selfdoc-pack" "${pages[1]}"
require_options "$build_dir/selfdoc" "${pages[0]}"

# The installation.
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for file in bin/selfdoc bin/selfdoc-pack share/man/man1/selfdoc.1 share/man/man1/selfdoc-pack.1 \
  share/doc/selfdoc/README.md share/doc/selfdoc/LICENSE; do
  [[ -e "$prefix/$file" ]] || fail "cmake --install does not install $file"
done
# The pages and pictures that the README links to lie beside it.
for link in $(grep -Eo '\]\(docs/[^)#]+' "$source_dir/README.md" | sed 's/^](//' | sort -u); do
  [[ -e "$prefix/share/doc/selfdoc/$link" ]] || fail "cmake --install does not install $link"
done
exit $status

#!/usr/bin/env bash
# The documentation's links hold: every relative link of the README and of the pages in
# docs/ and bench/ names a file of the repository, and a link to a heading (#anchor)
# names a heading of that page.
# Usage: doc_links_test.sh SOURCE_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
source_dir=$1
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# The anchor a heading gets: lower case, punctuation left out, blanks as hyphens.
slug() {
  local text=${1,,}
  text=$(sed -E 's/[^[:alnum:] _-]//g' <<<"$text")
  echo "${text// /-}"
}

# The anchors of a page's headings, code blocks left out.
anchors() {
  awk '/^```/ { code = !code; next } !code && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
    while IFS= read -r heading; do slug "$heading"; done
}

cd "$source_dir"
for page in README.md docs/*.md bench/README.md; do
  dir=$(dirname "$page")
  # Links in the text, not in code blocks or code spans.
  links=$(awk '/^```/ { code = !code; next } !code { gsub(/`[^`]*`/, ""); print }' "$page" |
    grep -Eo '\]\([^) ]+\)' | sed -E 's/^\]\((.*)\)$/\1/' || true)
  for link in $links; do
    case $link in
      http://* | https://* | mailto:*) continue ;;
    esac
    path=${link%%#*}
    anchor=""
    [[ "$link" == *"#"* ]] && anchor=${link#*#}
    target=$page
    if [[ -n "$path" ]]; then
      target=$dir/$path
      [[ -e "$target" ]] || { fail "$page links to $link: there is no $target"; continue; }
    fi
    if [[ -n "$anchor" && "$target" == *.md ]]; then
      grep -qxF -- "$anchor" <<<"$(anchors "$target")" ||
        fail "$page links to $link: $target has no such heading"
    fi
  done
done
exit $status

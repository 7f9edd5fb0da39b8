#!/usr/bin/env bash
# selfdoc-pack's Markdown path against the CommonMark converter cmark-gfm on the same
# texts: time and peak memory of `selfdoc-pack --split` of a README-like text of 1 MiB,
# `--check` of hostile ones of about 940 KB (just under what one reader's input may be), and
# cmark-gfm's conversion of each to HTML. Prints one table; nothing fails on a number.
#
#   bench/markdown_pack.sh --pack build/selfdoc-pack [--keep DIR]
set -euo pipefail

pack=""
keep=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --pack) pack=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: bench/markdown_pack.sh --pack PATH [--keep DIR]" >&2; exit 2 ;;
  esac
done
[[ -x "$pack" ]] || { echo "bench/markdown_pack.sh: --pack must name selfdoc-pack" >&2; exit 2; }
command -v cmark-gfm >/dev/null || { echo "bench/markdown_pack.sh: needs cmark-gfm (scripts/deps --bench)" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
work=${keep:-$(mktemp -d)}
mkdir -p "$work"
[[ -n "$keep" ]] || trap 'rm -rf "$work"' EXIT

size=940000
split_size=1048576
# A README-like text: this project's own Markdown, over and over.
python3 - "$split_size" "$root"/README.md "$root"/docs/*.md >"$work/readme.md" <<'PY'
import sys
size, names = int(sys.argv[1]), sys.argv[2:]
text = "".join(open(n, encoding="utf-8").read() for n in names)
sys.stdout.write((text * (size // len(text) + 1))[:size].rsplit("\n", 1)[0] + "\n")
PY
python3 -c "import sys; sys.stdout.write('> ' * ($size // 2 - 1) + 'x\n')" >"$work/quotes.md"
python3 -c "import sys; sys.stdout.write('---\n' * ($size // 4))" >"$work/rules.md"
python3 -c "import sys; sys.stdout.write('a\n\n' * ($size // 3))" >"$work/paragraphs.md"
python3 -c "import sys; sys.stdout.write(('word ' * 15 + '\n') * ($size // 76))" >"$work/words.md"

# Seconds and peak kilobytes of a command, its output thrown away.
measure() {
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time"
}

printf '%-12s %-8s %8s %10s %8s   %8s %10s %8s\n' text bytes "pack s" "pack KB" "B/B" \
  "cmark s" "cmark KB" "B/B"
row() {
  local name=$1 mode=$2 file="$work/$1.md"
  local bytes
  bytes=$(stat -c %s "$file")
  local p c
  if [[ $mode == split ]]; then
    mkdir -p "$work/parts"
    p=$(measure "$pack" --markdown --translit --split "$file" -o "$work/parts/$name")
  else
    p=$(measure "$pack" --markdown --check "$file")
  fi
  c=$(measure cmark-gfm -e table "$file")
  read -r ps pk <<<"$p"
  read -r cs ck <<<"$c"
  printf '%-12s %-8s %8s %10s %8.1f   %8s %10s %8.1f\n' "$name" "$bytes" "$ps" "$pk" \
    "$(echo "$pk * 1024 / $bytes" | bc -l)" "$cs" "$ck" "$(echo "$ck * 1024 / $bytes" | bc -l)"
}
row readme split
row quotes check
row rules check
row paragraphs check
row words check
echo "pack: selfdoc-pack --split (readme) or --check (the others); B/B: peak bytes of memory"
echo "a byte of input, the program's own start included"

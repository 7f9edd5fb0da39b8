#!/usr/bin/env bash
# selfdoc-pack's Markdown path against the CommonMark converter cmark-gfm on the same
# texts, each at two sizes so that the growth of the time shows: a README-like text,
# packed with `--split`, and hostile ones (deeply nested quotes, thematic breaks, empty
# paragraphs, one long paragraph; blocks that cannot be parsed in parts: a list of
# one-letter items, a table of one-cell rows, a paragraph of one-letter lines; and plain
# texts that are tried as Markdown once refused: short lines without empty lines, one
# line of control characters), checked with `--check --split`, which converts every
# part as the packing does but writes no readers (a megabyte of rules makes hundreds),
# and with `--check` at 940000 bytes, just under what one reader's input may be, which
# tries the other kinds of input after the refusal. Prints the seconds and the peak
# memory, and that memory a byte of input with and without the program's own start (its
# peak on a text of a few bytes). Nothing fails on a number.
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

sizes=(524288 1048576)
one_reader=940000
# Each text at each size: NAME-SIZE.md.
for size in "${sizes[@]}" "$one_reader"; do
  # A README-like text: this project's own Markdown, over and over.
  python3 - "$size" "$root"/README.md "$root"/docs/*.md >"$work/readme-$size.md" <<'PY'
import sys
size, names = int(sys.argv[1]), sys.argv[2:]
text = "".join(open(n, encoding="utf-8").read() for n in names)
sys.stdout.write((text * (size // len(text) + 1))[:size].rsplit("\n", 1)[0] + "\n")
PY
  python3 -c "import sys; sys.stdout.write('> ' * ($size // 2 - 1) + 'x\n')" >"$work/quotes-$size.md"
  python3 -c "import sys; sys.stdout.write('---\n' * ($size // 4))" >"$work/rules-$size.md"
  python3 -c "import sys; sys.stdout.write('a\n\n' * ($size // 3))" >"$work/paragraphs-$size.md"
  python3 -c "import sys; sys.stdout.write(('word ' * 15 + '\n') * ($size // 76))" \
    >"$work/words-$size.md"
  python3 -c "import sys; sys.stdout.write('- a\n' * ($size // 4))" >"$work/list-$size.md"
  python3 -c "import sys; sys.stdout.write('| a |\n| - |\n' + '| a |\n' * (($size - 12) // 6))" \
    >"$work/table-$size.md"
  python3 -c "import sys; sys.stdout.write('a\n' * ($size // 2))" >"$work/letters-$size.md"
  python3 -c "import sys; sys.stdout.write('ab\n' * ($size // 3))" >"$work/lines-$size.txt"
  python3 -c "import sys; sys.stdout.write('\x01' * ($size - 1) + '\n')" >"$work/control-$size.txt"
done
printf '# Tiny\n\nA text.\n' >"$work/tiny.md"

# Seconds and peak kilobytes of a command, its output thrown away.
measure() {
  /usr/bin/time -o "$work/time" -f '%e %M' "$@" >/dev/null 2>&1 || true
  tail -1 "$work/time"
}

mkdir -p "$work/parts"
read -r _ pack_start <<<"$(measure "$pack" --markdown --check "$work/tiny.md")"
read -r _ cmark_start <<<"$(measure cmark-gfm -e table "$work/tiny.md")"

per_byte() {  # KB over bytes, as bytes a byte
  echo "$1 * 1024 / $2" | bc -l
}

printf '%-11s %-7s %8s %7s %8s %6s %6s   %7s %8s %6s %6s\n' text how bytes "pack s" \
  "pack KB" "B/B" "-start" "cmark s" "cmark KB" "B/B" "-start"
row() {
  local name=$1 how=$2 size=$3 file="$work/$1-$3.md" kind=--markdown
  local bytes p c ps pk cs ck
  if [[ ! -e $file ]]; then
    file="$work/$1-$3.txt"
    kind=--plain
  fi
  bytes=$(stat -c %s "$file")
  case $how in
    split) p=$(measure "$pack" $kind --translit --split "$file" -o "$work/parts/$name") ;;
    c-split) p=$(measure "$pack" $kind --check --split "$file") ;;
    check) p=$(measure "$pack" $kind --check "$file") ;;
  esac
  c=$(measure cmark-gfm -e table "$file")
  read -r ps pk <<<"$p"
  read -r cs ck <<<"$c"
  printf '%-11s %-7s %8s %7s %8s %6.1f %6.1f   %7s %8s %6.1f %6.1f\n' "$name" "$how" "$bytes" \
    "$ps" "$pk" "$(per_byte "$pk" "$bytes")" "$(per_byte "$((pk - pack_start))" "$bytes")" \
    "$cs" "$ck" "$(per_byte "$ck" "$bytes")" "$(per_byte "$((ck - cmark_start))" "$bytes")"
}
for size in "${sizes[@]}"; do row readme split "$size"; done
for name in quotes rules paragraphs words list table letters lines control; do
  for size in "${sizes[@]}"; do row "$name" c-split "$size"; done
  row "$name" check "$one_reader"
done
echo "how: split = selfdoc-pack --split, c-split = --check --split, check = --check (with"
echo "--markdown, --plain for lines and control); B/B: peak bytes of memory a byte of input;"
echo "-start: the same without the program's own start, its peak on a text of 3 lines:"
echo "selfdoc-pack $pack_start KB, cmark-gfm $cmark_start KB"

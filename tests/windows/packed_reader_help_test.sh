#!/usr/bin/env bash
# A reader that selfdoc-pack made for Windows speaks to the person who received it as the
# Linux one does: --help names its document and its title, lists the keys, and leaves
# out the printer's setting for a document that cannot be printed; --version names the
# reader. Run away from any console: the answers go to a file.
set -euo pipefail
: "${SELFDOC_PACK:?}" "${SELFDOC_EXE:?}" "${WINEPREFIX:?}"
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '# Garden guide\n\nHow to keep an orchard.\n' >"$work/guide.md"
"$SELFDOC_PACK" --reader "$SELFDOC_EXE" "$work/guide.md" -o "$work/guide.exe" \
  >/dev/null
"$SELFDOC_PACK" --reader "$SELFDOC_EXE" --output print "$work/guide.md" \
  -o "$work/printable.exe" >/dev/null

answer() { (cd "$work" && wine "$1" "$2" </dev/null 2>/dev/null | tr -d '\r'); }

help=$(answer guide.exe --help)
for part in 'Usage: guide.exe [COLOUR]' 'guide.exe is a document with its own reader. Its title:' \
  '  Garden guide' 'console window' 'Esc or Q' 'Ctrl-PgDn' 'Space' 'SELFDOC_ADAPTER' \
  'guide.exe --version shows the selfdoc version'; do
  grep -qF -- "$part" <<<"$help" || fail "--help of a packed reader does not say \"$part\": $help"
done
for part in SELFDOC_PRINTER 'man selfdoc' 'print or export'; do
  ! grep -qF -- "$part" <<<"$help" || fail "--help of a reader that cannot print says \"$part\""
done
help=$(answer printable.exe --help)
grep -qF SELFDOC_PRINTER <<<"$help" || fail "--help of a printable reader leaves out SELFDOC_PRINTER"
[[ "$(answer guide.exe --version)" =~ ^guide\.exe\ \(selfdoc\ [0-9.]+\)$ ]] ||
  fail "--version of a packed reader says \"$(answer guide.exe --version)\""
echo "PASS"

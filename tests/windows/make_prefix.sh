#!/usr/bin/env bash
# Makes the Wine prefix that the tests of the Windows reader share, once: a prefix that
# is complete already is kept. No window, no downloads of add-ons.
set -euo pipefail
prefix=$1
if [[ -f "$prefix/system.reg" && -f "$prefix/.complete" ]]; then exit 0; fi
rm -rf "$prefix"
mkdir -p "$prefix"
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=d;mshtml=d"
unset DISPLAY WAYLAND_DISPLAY
wineboot -i
# wineboot returns before the server has written everything down.
wineserver -w
touch "$prefix/.complete"

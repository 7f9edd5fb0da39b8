#!/usr/bin/env bash
# The layer check must fail on an include that points up or sideways, and name it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/src" "$scratch/src"
cp -r "$root/tools" "$scratch/tools"

expect_refusal() {
  local file=$1 include=$2 expected=$3
  cp -r "$root/src/." "$scratch/src/"
  # A header in angle brackets is planted as it is, any other in quotes.
  if [[ "$include" == \<* ]]; then
    echo "#include $include" >>"$scratch/src/$file"
  else
    echo "#include \"$include\"" >>"$scratch/src/$file"
  fi
  if out=$("$root/scripts/check-layers" "$scratch/src" 2>&1); then
    echo "FAIL: $file including $include passed the check"; exit 1
  fi
  grep -qF "$expected" <<<"$out" || { echo "FAIL: expected '$expected' in: $out"; exit 1; }
  cp "$root/src/$file" "$scratch/src/$file"
}

# A tool may include only the layers that tools/layers.txt names.
expect_tool_refusal() {
  local file=$1 include=$2 expected=$3
  echo "#include \"$include\"" >>"$scratch/tools/$file"
  if out=$("$root/scripts/check-layers" "$scratch/src" 2>&1); then
    echo "FAIL: tools/$file including $include passed the check"; exit 1
  fi
  grep -qF "$expected" <<<"$out" || { echo "FAIL: expected '$expected' in: $out"; exit 1; }
  cp "$root/tools/$file" "$scratch/tools/$file"
}

expect_tool_refusal pack/packer/text_options.cpp app/run_viewer.h \
  'tools/pack/packer/text_options.cpp:'
expect_tool_refusal pack/packer/reader_file.cpp pc/machine/machine.h 'of layer pc/machine;'
expect_tool_refusal dos/mz_image.cpp viewer/viewer.h '"viewer/viewer.h" of layer viewer'
echo '#include "document/text_format.h"' >>"$scratch/tools/dos/mz_image.cpp"
"$root/scripts/check-layers" "$scratch/src" || { echo "FAIL: a tool including the format"; exit 1; }
cp "$root/tools/dos/mz_image.cpp" "$scratch/tools/dos/mz_image.cpp"

expect_refusal viewer/text_layout.cpp app/run_viewer.h 'viewer/text_layout.cpp:'
expect_refusal commands/find.cpp printing/print_run.h '"printing/print_run.h" of layer printing'
expect_refusal pc/posix/posix_pc.cpp screen/toolkit.h 'pc/posix/posix_pc.cpp:'
expect_refusal pc/terminal/terminal.cpp programs/builtin_document.h 'of layer programs'
expect_refusal pc/frontend/presenter.cpp pc/terminal/terminal.h 'of layer pc/terminal, which is not below layer pc/frontend'
expect_refusal pc/machine/machine.cpp pc/frontend/surface.h 'of layer pc/frontend'
expect_refusal pc/machine/machine.cpp pc/posix/posix_pc.h 'of layer pc/posix'
expect_refusal pc/posix/posix_pc.cpp pc/frontend/glyphs.h 'of layer pc/frontend, which is not below layer pc/posix'
expect_refusal pc/web/web_pc.cpp pc/terminal/terminal_pc.h 'of layer pc/terminal'
# The logic includes pc/pc.h of the PC layer and no system header but the freestanding
# ones: each planted include is named with its file and line.
planted_line=$(($(wc -l <"$root/src/display/page_drawing.cpp") + 1))
expect_refusal display/page_drawing.cpp pc/machine/machine.h \
  "display/page_drawing.cpp:$planted_line: includes \"pc/machine/machine.h\" of the PC layer"
expect_refusal display/page_drawing.cpp pc/terminal/terminal_pc.h \
  "display/page_drawing.cpp:$planted_line: includes \"pc/terminal/terminal_pc.h\" of the PC layer"
expect_refusal display/page_drawing.cpp '<unistd.h>' \
  "display/page_drawing.cpp:$planted_line: includes <unistd.h>, a system header"
expect_refusal screen/toolkit.h '<cstdio>' 'screen/toolkit.h:'
expect_refusal common/string.h '<cstring>' 'common/string.h:'
echo '#include <cstddef>' >>"$scratch/src/display/page_drawing.cpp"
echo '#include "pc/pc.h"' >>"$scratch/src/display/page_drawing.cpp"
"$root/scripts/check-layers" "$scratch/src" ||
  { echo "FAIL: the logic including <cstddef> and pc/pc.h"; exit 1; }
cp "$root/src/display/page_drawing.cpp" "$scratch/src/display/page_drawing.cpp"

"$root/scripts/check-layers" "$scratch/src"
echo "ok"

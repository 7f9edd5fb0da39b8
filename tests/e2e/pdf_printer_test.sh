#!/usr/bin/env bash
# The PDF printer of the terminal reader: a print run to pdf:FILE is a PDF of the run's
# pages (headers, every line in order, its fonts embedded); Esc leaves no PDF behind; lp:
# hands the same PDF to lp, and so does an unset printer setting where the system has a
# default print queue; without one the answer stays "PRINTER NOT READY". lp, lpr and
# lpstat are stand-ins on PATH, so no print system of the machine is touched.
source "$(dirname "$0")/tmux_session.bash"
start_session pdf
: "${SELFDOC_PACK:?SELFDOC_PACK must name selfdoc-pack}"
for tool in pdftotext pdffonts; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps --tests installs poppler-utils)"
done

# 150 lines: plain ones, looks, tabs, letters of the upper half and a box.
{
  echo '┌──────┬──────┐'
  echo '│ café │ Größe│'
  echo '└──────┴──────┘'
  for ((i = 4; i <= 150; i++)); do
    if ((i % 10 == 0)); then
      echo "Line $i: *emphasised*, _underlined_ and ~italic~ words"
    elif ((i % 7 == 0)); then
      printf 'Line %d:\ta tab\tand another\n' "$i"
    else
      echo "Line $i of the test document"
    fi
  done
} >"$WORK_DIR/doc.txt"
READER="$WORK_DIR/doc"
"$SELFDOC_PACK" --markup "$WORK_DIR/doc.txt" -o "$READER" --reader "$SELFDOC" --title "PDF test" \
  --output print >"$WORK_DIR/pack.log" 2>&1 || fail "selfdoc-pack failed: $(cat "$WORK_DIR/pack.log")"

# Stand-ins of the print system: lp and lpr keep what they are given and their
# arguments; lpstat names the default queue that the file default-queue holds, if any.
mkdir "$WORK_DIR/bin"
for tool in lp lpr; do
  cat >"$WORK_DIR/bin/$tool" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$WORK_DIR/$tool.args"
cat > "$WORK_DIR/$tool.pdf"
EOF
done
cat >"$WORK_DIR/bin/lpstat" <<EOF
#!/bin/sh
if [ -s "$WORK_DIR/default-queue" ]; then
  echo "system default destination: \$(cat "$WORK_DIR/default-queue")"
else
  echo "no system default destination"
fi
EOF
chmod +x "$WORK_DIR/bin/"*
run_line "cd $(printf %q "$WORK_DIR"); export LC_ALL= LC_PAPER=en_US.UTF-8 LPDEST= PRINTER="
cd "$WORK_DIR"

key_help_back() { wait_for_row 25 '^ (More\.\.|End) .*Esc to exit, L: +[0-9]+' "$@"; }

# P at page length 66, no pause.
print_run() {
  keys p
  wait_for_row 25 '^Printing page length:  66'
  keys Enter
  wait_for_row 25 '^Pause after each page \? \(Y/N\)'
  keys n
}

# The PDF holds three pages, each with its header, and every line in order.
check_pdf() {
  local pdf=$1
  [[ "$(head -c 5 "$pdf")" == "%PDF-" ]] || fail "$pdf is no PDF"
  pdftotext -layout "$pdf" "$WORK_DIR/text.txt" || fail "pdftotext cannot read $pdf"
  local pages
  pages=$(tr -cd '\f' <"$WORK_DIR/text.txt" | wc -c)
  ((pages == 3)) || fail "$pages pages in $pdf, not 3"
  for n in 1 2 3; do
    # The page's first line: its number, the full stop far right.
    awk -v RS='\f' -v n="$n" 'NR == n' "$WORK_DIR/text.txt" | grep -v '^ *$' | head -1 |
      grep -Eq "^ {40,}$n\.\$" || fail "page $n of $pdf has no header $n."
  done
  grep -o 'Line [0-9]*' "$WORK_DIR/text.txt" | sed 's/Line //' >"$WORK_DIR/numbers.txt"
  seq 4 150 | cmp -s - "$WORK_DIR/numbers.txt" || fail "the lines of $pdf are not lines 4 to 150 in order"
  grep -q '┌──────┬──────┐' "$WORK_DIR/text.txt" || fail "the box's top is not in the text of $pdf"
  grep -q '│ café │ Größe│' "$WORK_DIR/text.txt" || fail "the accented letters are not in the text of $pdf"
  grep -q 'Line 20: emphasised, underlined and italic words' "$WORK_DIR/text.txt" ||
    fail "the line with looks is not in the text of $pdf"
  grep -Eq 'Line 14: +a tab +and another' "$WORK_DIR/text.txt" || fail "the tabbed line is not in $pdf"
  # Letter paper, from LC_PAPER.
  pdfinfo "$pdf" | grep -q 'Page size: *612 x 792 pts (letter)' || fail "$pdf is not on Letter paper"
  # A regular and a bold font, both embedded.
  pdffonts "$pdf" >"$WORK_DIR/fonts.txt"
  grep -Eq '^[A-Z]{6}\+DejaVuSansMono +CID TrueType +Identity-H +yes +yes +yes' "$WORK_DIR/fonts.txt" ||
    fail "no embedded regular font in $pdf: $(cat "$WORK_DIR/fonts.txt")"
  grep -Eq '^[A-Z]{6}\+DejaVuSansMono-Bold +CID TrueType +Identity-H +yes +yes +yes' "$WORK_DIR/fonts.txt" ||
    fail "no embedded bold font in $pdf: $(cat "$WORK_DIR/fonts.txt")"
}

# ---- pdf:FILE
run_line "export SELFDOC_PRINTER=pdf:out.pdf"
start_reader
wait_for_row 1 '^PDF test'
print_run
key_help_back
[[ -f out.pdf ]] || fail "no out.pdf after the print run"
check_pdf out.pdf
ls -a | grep -q '^\.out\.pdf\.' && fail "a temporary file is left beside out.pdf"

# ---- N at "Continue with next page": the pages printed so far are the PDF.
rm -f out.pdf
keys p
wait_for_row 25 '^Printing page length:  66'
keys Enter
wait_for_row 25 '^Pause after each page \? \(Y/N\)'
keys y
wait_for_row 25 '^Continue with next page \? \(Y/N\)'
keys n
key_help_back
[[ -f out.pdf ]] || fail "N at the pause does not print the first page"
pdfinfo out.pdf | grep -q '^Pages: *1$' || fail "N after the first page: not one page"
keys Escape
wait_for '^rc=0$'

# ---- A folder that takes no file: not ready.
run_line "clear; export SELFDOC_PRINTER=pdf:no/such/folder/out.pdf"
start_reader
wait_for_row 1 '^PDF test'
keys p
wait_for_row 25 'PRINTER NOT READY' "PRINTER NOT READY for a PDF in a missing folder"
keys Escape
wait_for '^rc=0$'

# ---- lp:QUEUE and lp: through the stand-in lp; lpr where there is no lp.
run_line "clear; export PATH=$(printf %q "$WORK_DIR/bin"):\$PATH SELFDOC_PRINTER='lp:office;rm -rf x'"
start_reader
wait_for_row 1 '^PDF test'
print_run
key_help_back
[[ -s lp.pdf ]] || fail "lp got no PDF"
check_pdf lp.pdf
[[ "$(cat lp.args)" == $'-d\noffice;rm -rf x' ]] || fail "lp got the arguments: $(cat lp.args)"
keys Escape
wait_for '^rc=0$'

# lp: without a default queue: not ready; with one: lp without -d.
rm -f lp.pdf lp.args
run_line "clear; export SELFDOC_PRINTER=lp:"
start_reader
wait_for_row 1 '^PDF test'
keys p
wait_for_row 25 'PRINTER NOT READY' "PRINTER NOT READY for lp: without a default queue"
echo office >default-queue
key_help_back
print_run
key_help_back
[[ -s lp.pdf ]] || fail "lp: did not print on the default queue"
[[ -z "$(cat lp.args)" ]] || fail "lp: gave lp arguments: $(cat lp.args)"
keys Escape
wait_for '^rc=0$'

# ---- Unset, without a printer device: the default queue, as PDF; no queue: not ready.
rm -f lp.pdf lp.args default-queue
run_line "clear; unset SELFDOC_PRINTER"
start_reader
wait_for_row 1 '^PDF test'
keys p
wait_for_row 25 'PRINTER NOT READY' "PRINTER NOT READY unset without a default queue"
echo office >default-queue
key_help_back
if [[ -w /dev/lp0 ]]; then
  echo "SKIP: this machine has /dev/lp0, which the unset setting prints on" >&2
else
  print_run
  key_help_back
  [[ -s lp.pdf ]] || fail "unset: the default queue got no PDF"
  check_pdf lp.pdf
fi
keys Escape
wait_for '^rc=0$'

# ---- A queue that takes its time: Esc cancels the sending, and ends lp.
cat >"$WORK_DIR/bin/lp" <<EOF
#!/bin/sh
echo \$\$ > "$WORK_DIR/lp.pid"
exec sleep 600
EOF
run_line "clear; export SELFDOC_PRINTER=lp:slow"
start_reader
wait_for_row 1 '^PDF test'
print_run
wait_for_row 25 '^  PRINTING \(press Esc to cancel\)'
deadline=$((SECONDS + WAIT_SECONDS))
until [[ -s lp.pid ]]; do
  ((SECONDS < deadline)) || fail "lp does not start"
  sleep 0.1
done
started+=("$(cat lp.pid)")
keys Escape
key_help_back
pane | grep -q 'Printer error' && fail "Esc while lp waits is told as a printer error"
deadline=$((SECONDS + WAIT_SECONDS))
while running "$(cat lp.pid)"; do
  ((SECONDS < deadline)) || fail "lp is not ended by the cancel"
  sleep 0.1
done
keys Escape
wait_for '^rc=0$'

# ---- A queue command that fails: "Printer error".
cat >"$WORK_DIR/bin/lp" <<'EOF'
#!/bin/sh
cat > /dev/null
echo "lp: The printer or class does not exist." >&2
exit 1
EOF
run_line "clear; export SELFDOC_PRINTER=lp:nowhere"
start_reader
wait_for_row 1 '^PDF test'
print_run
wait_for_row 25 '^Printer error' "Printer error for a queue that lp refuses"
key_help_back
keys Escape
wait_for '^rc=0$'

# ---- lpr where there is no lp.
rm "$WORK_DIR/bin/lp"
run_line "clear; export SELFDOC_PRINTER=lp:office"
start_reader
wait_for_row 1 '^PDF test'
print_run
key_help_back
[[ -s lpr.pdf ]] || fail "lpr got no PDF"
[[ "$(cat lpr.args)" == $'-P\noffice' ]] || fail "lpr got the arguments: $(cat lpr.args)"
keys Escape
wait_for '^rc=0$'
echo "pdf printer: ok"

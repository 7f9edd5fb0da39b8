#!/usr/bin/env bash
# Export and printing in the Windows reader under Wine, against the terminal reader: the
# same screens on the way, and the same bytes in the file; keys typed ahead of a run are
# seen by its first poll, as in the terminal reader. The DOS devices are devices, never
# files of their names, with any extension.
source "$(dirname "$0")/wine_session.bash"
start_pair export
terminal_dir=$WORK_DIR/terminal
windows_dir=$WORK_DIR/windows

# Ends a reader once its output is done: Q leaves the reader, and while the text still
# goes out it is dropped, so Q is pressed until the reader has ended.
leave_when_done() {
  local target=$1
  local deadline=$((SECONDS + WAIT_SECONDS))
  until text_of "$target" | grep -q '^rc=0$'; do
    ((SECONDS < deadline)) || fail_pair "$target does not end after its output"
    keys_to "$target" q
    sleep 0.5
  done
}

# Exports the manual to NAME in both readers: P, F, the name, Enter, and Y to the
# Overwrite question when ANSWER is y; then both end.
export_both() {
  local name=$1 answer=${2:-}
  start_readers "" ""
  press_both "the destination question" p
  wait_for_row_both 25 'Send to "P"rinter or "F"ile'
  press_both "the file name field" f
  wait_for_row_both 25 '^Send to file: OUTFILE'
  type_and_compare "the name typed" "$name"
  press_both "Enter on the name" Enter
  if [[ -n "$answer" ]]; then
    wait_for_row_both 25 'File already exists\.  Overwrite \? \(Y/N\)'
    press_both "the answer to Overwrite" "$answer"
  fi
  leave_when_done main
  leave_when_done win
  cmp "$terminal_dir/$name" "$windows_dir/$name" ||
    fail_pair "the Windows reader's $name differs from the terminal reader's"
}

export_both out.txt
[[ $(stat -c %s "$windows_dir/out.txt") -gt 10000 ]] || fail_pair "the export is too short"
# Again: the file exists, and after Y it is written anew, not appended to.
export_both out.txt y

# The empty name is standard output: redirected to a file, the text goes there while the
# reader stays on the console.
start_readers "" "> stdout.txt"
press_both "the destination question" p
press_both "the file name field" f
wait_for_row_both 25 '^Send to file: OUTFILE'
press_both "the name emptied" BSpace BSpace BSpace BSpace BSpace BSpace BSpace
press_both "Enter on the empty name" Enter
wait_for_row_both 25 'File already exists\.  Overwrite \? \(Y/N\)'
press_both "the answer to Overwrite" y
leave_when_done main
leave_when_done win
cmp "$terminal_dir/stdout.txt" "$windows_dir/stdout.txt" ||
  fail_pair "what the Windows reader wrote to standard output differs from the terminal reader's"
cmp "$terminal_dir/stdout.txt" "$terminal_dir/out.txt" ||
  fail_pair "standard output did not get the export"

# Starts the Windows reader (with the settings given first, if any) and exports to the
# device $1, answering Yes to the Overwrite question that a device's name brings.
export_to_device() {
  local device=$1
  shift
  clear_pane win
  type_to win "$* wine $(printf %q "$SELFDOC_EXE"); echo \"rc=\$?\""
  keys_to win Enter
  wait_for_row_in win 25 'L: +[0-9]+ *$'
  keys_to win p
  wait_for_row_in win 25 'Send to "P"rinter or "F"ile'
  keys_to win f
  wait_for_row_in win 25 '^Send to file: OUTFILE'
  type_to win "$device"
  keys_to win Enter
  wait_for_row_in win 25 'File already exists\.  Overwrite \? \(Y/N\)'
  keys_to win y
}

# The DOS devices, in the Windows reader alone: each exists (the Overwrite question), and
# none becomes a file. CON shows the text on the screen, as on a PC.
for device in NUL nul.txt CON; do
  export_to_device "$device"
  if [[ $device == CON ]]; then
    wait_for_in win 'one line down' "the manual's text written on the screen"
  fi
  leave_when_done win
  if compgen -G "$windows_dir/[Nn][Uu][Ll]*" >/dev/null || compgen -G "$windows_dir/[Cc][Oo][Nn]*" >/dev/null; then
    fail_pair "the export to $device made a file: $(ls "$windows_dir")"
  fi
done

# The printer's names with an extension are the printer too: the export goes where
# SELFDOC_PRINTER says, the same bytes as the export to a file.
for device in prn.txt lpt1.txt; do
  rm -f "$windows_dir/printed.prn"
  export_to_device "$device" SELFDOC_PRINTER=printed.prn
  leave_when_done win
  [[ -e "$windows_dir/$device" ]] && fail_pair "the export to $device made a file"
  cmp "$terminal_dir/out.txt" "$windows_dir/printed.prn" ||
    fail_pair "the export to $device did not reach the printer as the export to a file"
done

# Keys typed ahead of a run, all sent at once: the run's polls see them. Esc cancels an
# export at once (the reader stays); how much went out before depends on when the Esc
# arrives (Wine's console and the terminal reader each wait a moment to tell a lone Esc
# from the start of a key's sequence), but never the whole text ...
send_ahead() {
  local target
  for target in main win; do
    keys_to "$target" p f
    [[ -n "$1" ]] && type_to "$target" "$1"
    keys_to "$target" Enter "${@:2}"
  done
}
# Waits until both readers have made the file.
wait_for_files() {
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ -e "$terminal_dir/$1" && -e "$windows_dir/$1" ]]; do
    ((SECONDS < deadline)) || fail_pair "no $1 from both readers"
    sleep 0.1
  done
}
start_readers "" ""
send_ahead "" Escape
wait_for_files OUTFILE
# A key after the run: the reader is still there, and the run is over.
press_both "a key after the cancelled export" PgDn
wait_for_row_both 25 'L: +45 *$'
full_size=$(stat -c %s "$terminal_dir/out.txt")
# Smaller than the whole text, by more than a moment's output.
cancelled_early() { (($(stat -c %s "$1") < full_size / 2)); }
for dir in "$terminal_dir" "$windows_dir"; do
  cancelled_early "$dir/OUTFILE" ||
    fail_pair "Esc typed ahead did not cancel the export ($(ls -l "$dir/OUTFILE"))"
done
keys_both Escape
wait_for_exit_both 0
# ... a print run too ...
rm -f "$terminal_dir/ahead.prn" "$windows_dir/ahead.prn"
start_readers "SELFDOC_PRINTER=ahead.prn" ""
for target in main win; do keys_to "$target" p p Enter n Escape; done
wait_for_files ahead.prn
press_both "a key after the cancelled print run" PgDn
wait_for_row_both 25 'L: +45 *$'
for dir in "$terminal_dir" "$windows_dir"; do
  cancelled_early "$dir/ahead.prn" ||
    fail_pair "Esc typed ahead did not cancel the print run ($(ls -l "$dir/ahead.prn"))"
done
keys_both Escape
wait_for_exit_both 0
# ... and other keys typed ahead of a long export are dropped by the run, not carried out
# after it.
pack_numbered_pair 2500 --output file
start_readers "" ""
send_ahead long.txt PgDn PgDn
wait_for_files long.txt
deadline=$((SECONDS + WAIT_SECONDS))
until [[ -s "$terminal_dir/long.txt" ]] && cmp -s "$terminal_dir/long.txt" "$windows_dir/long.txt" &&
  row_of main 25 | grep -Eq 'L: +[0-9]+ *$' && row_of win 25 | grep -Eq 'L: +[0-9]+ *$'; do
  ((SECONDS < deadline)) || fail_pair "the long export with keys typed ahead does not end alike"
  sleep 0.2
done
same_screens "keys typed ahead of a long export"
wait_for_row_both 25 'L: +23 *$'
keys_both Escape
wait_for_exit_both 0
unset TERMINAL_READER WINDOWS_READER

# Printing into a file that SELFDOC_PRINTER names: the same page length question and
# the same bytes.
# Each reader runs in a folder of its own: the same relative name is two files.
start_readers "SELFDOC_PRINTER=printout.prn" ""
press_both "the destination question" p
press_both "the page length field" p
wait_for_row_both 25 '^Printing page length:'
press_both "the pause question" Enter
wait_for_row_both 25 'Pause after each page \? \(Y/N\)'
press_both "printing" n
leave_when_done main
leave_when_done win
cmp "$terminal_dir/printout.prn" "$windows_dir/printout.prn" ||
  fail_pair "the Windows reader's print run differs from the terminal reader's"

# A printer command: the print run on its standard input, through a pipe. A command that
# fails is a printer error in both.
: "${COPY_INPUT_EXE:?COPY_INPUT_EXE must name the printer command of the tests}"
copy_input=$(winepath -w "$COPY_INPUT_EXE" 2>/dev/null)
start_readers "SELFDOC_PRINTER='|cat > piped.prn'" "" \
  "SELFDOC_PRINTER=$(printf %q "|\"$copy_input\" piped.prn")"
press_both "the destination question" p
press_both "the page length field" p
press_both "the pause question" Enter
press_both "printing to a command" n
leave_when_done main
leave_when_done win
cmp "$terminal_dir/piped.prn" "$windows_dir/piped.prn" ||
  fail_pair "what the Windows reader's printer command read differs from the terminal reader's"

start_readers "SELFDOC_PRINTER='|exit 3'" ""
press_both "the destination question" p
press_both "the page length field" p
press_both "the pause question" Enter
press_both "printing to a failing command" n
wait_for_row_both 25 'Printer error'
same_screens "the printer error"
leave_when_done main
leave_when_done win

# The PDF printer: the same pages with the same text in both (the paper follows each
# system's locale: the lines' blanks and spacing may differ).
start_readers "SELFDOC_PRINTER=pdf:printout.pdf" ""
press_both "the destination question" p
press_both "the page length field" p
press_both "the pause question" Enter
press_both "printing a PDF" n
leave_when_done main
leave_when_done win
for dir in "$terminal_dir" "$windows_dir"; do
  pdftotext -layout "$dir/printout.pdf" - | sed -E 's/^ +//; s/ +/ /g; /^$/d' >"$dir/printout.txt" ||
    fail_pair "no PDF in $dir"
done
[[ $(grep -c '' "$windows_dir/printout.txt") -gt 100 ]] || fail_pair "the Windows reader's PDF is too short"
cmp "$terminal_dir/printout.txt" "$windows_dir/printout.txt" ||
  fail_pair "the Windows reader's PDF holds other text than the terminal reader's"
compgen -G "$windows_dir/printout.pdf.*" >/dev/null && fail_pair "a temporary file is left beside the PDF"

# A printer file in a folder that is not there: both say that the printer is not ready.
start_readers "SELFDOC_PRINTER=$(printf %q "no such folder/printout")" ""
press_both "the destination question" p
press_both "the printer that is not ready" p
wait_for_row_both 25 'PRINTER NOT READY'
same_screens "PRINTER NOT READY"
wait_for_row_both 25 'L: +[0-9]+ *$'
keys_both Escape
wait_for_exit_both 0
echo "PASS"

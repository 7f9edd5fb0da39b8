#!/usr/bin/env bash
# Commands in the Windows reader under Wine, against the terminal reader: menu jumps,
# Find and Repeat with the field's editing keys, the help box and the way back.
source "$(dirname "$0")/wine_session.bash"
start_pair commands

start_readers "" ""
same_screens "the manual's first page"
# A menu jump and the jump back; Backspace returns to the page before.
press_both "the menu jump to section 3" 3
wait_for_row_both 2 '3\. Find and Repeat'
press_both "the jump back to the first page" 9
wait_for_row_both 2 "^ selfdoc is a reader"
press_both "a menu jump to section 5" 5
press_both "Backspace after a menu jump" BSpace
wait_for_row_both 2 "^ selfdoc is a reader"

# Find: the field with the cursor in it, typed text edited with Left and Backspace, then
# the match highlighted on its page; Repeat finds the next one.
press_both "the Find field" f
wait_for_row_both 25 '^Find:'
type_and_compare "text in the Find field" "colpour"
press_both "the Find field after editing" Left Left Left BSpace
press_both "the first match of colour" Enter
wait_for_row_both 25 'L: +[0-9]+ *$'
press_both "the next match of colour" r
press_both "Repeat with N" n
# A text that is nowhere.
press_both "the Find field again" /
type_and_compare "another text in the Find field" "zqxw"
press_both "a text that is not found" Enter
wait_for_row_both 25 'NOT FOUND'
wait_for_row_both 25 'L: +[0-9]+ *$'
same_screens "the key help after NOT FOUND"
# Letters of the upper half of code page 437, typed as UTF-8 in the terminal, reach both.
press_both "the Find field for a letter" f
type_and_compare "an accented letter in the Find field" "é"
press_both "Esc in the Find field" Escape
wait_for_row_both 25 'L: +[0-9]+ *$'

# The help box and its going.
press_both "the help box" '?'
wait_for_in main 'Any key closes this help'
press_both "after the help box" Space
keys_both Escape
wait_for_exit_both 0
echo "PASS"

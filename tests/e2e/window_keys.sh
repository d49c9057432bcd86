#!/usr/bin/env bash
# Delete and Shift+Insert in the real window are Velnor's alone. Each row starts the real
# program on a small document, drives it with real X key events (a question answered by a
# quick tap whose release goes elsewhere), saves it and compares the file; some rows also
# check what was heard. Add a row for every key fault fixed.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

# --- a cut answered by a quick tap: exactly the block, or nothing -----------------------------
cut_answered() {
  win_keys Home
  paint_right 5; hear 'block set'
  keys Delete;   hear 'Cut Block from Line  1 position  1 to Line  1 position  6'
  tap "$1";      hear "$2"
  win_keys Down; hear '^second line$'
  win_keys Up;   hear "^$3\$"
  win_keys Down Down; hear '^third line$'
}
row_cut_no() { cut_answered n '^No\.$' 'hello world'; }
row_cut_yes() { cut_answered y 'Block is deleted' 'world'; }

# --- Shift+Insert: Velnor's paste only ----------------------------------------------------------
paste_answered() {
  set_clipboard xy
  win_keys Home Right Right
  win_keys shift+Insert; hear 'Paste Insert Block\?'
  tap "$1"; hear "$2"
}
row_paste_no() { paste_answered n 'Paste operation aborted'; }
row_paste_yes() { paste_answered y 'Block inserted'; }
row_paste_own_copy() { # the clipboard Velnor writes begins with CR LF: no line break enters the line
  win_keys Home; paint_right 2; hear 'block set'
  win_keys ctrl+c; hear 'Block is copied'
  win_keys End shift+Insert; hear 'Paste Insert Block\?'
  tap y; hear 'Block inserted'
}

# --- paste over a painted block: the painted text replaced in place -----------------------------
paste_over_painted() { # $1 Right keys to the block, $2 keys painted, $3 clipboard
  set_clipboard "$3"
  win_keys Home
  [ "$1" -gt 0 ] && win_keys $(printf 'Right %.0s' $(seq "$1"))
  focus_window '^Velnor$'
  xdotool keydown shift
  for _ in $(seq "$2"); do xdotool key --delay 80 Right; done
  xdotool key Insert
}
row_replace_indented() {
  paste_over_painted 8 3 2
  hear 'Paste Insert Block\?'; tap y
  hear 'Your block is active'; tap y
  xdotool keyup shift
  hear 'Block inserted'
}
row_replace_at_start() {
  paste_over_painted 0 5 XY
  hear 'Paste Insert Block\?'; tap y
  hear 'Your block is active'; tap y
  xdotool keyup shift
  hear 'Block inserted'
}
row_replace_empty_clipboard() {
  paste_over_painted 0 5 ''
  hear '^nothing to paste$'
  xdotool keyup shift
  said_since_mark | grep -q 'Your block is active' && fail "asked to replace with nothing"
  true
}

rows=(
  # name | document | saved (printf formats)
  "row_cut_no|hello world\r\nsecond line\r\nthird line\r\n|hello world\r\nsecond line\r\nthird line\r\n"
  "row_cut_yes|hello world\r\nsecond line\r\nthird line\r\n|world\r\nsecond line\r\nthird line\r\n"
  "row_paste_no|abcd\r\n|abcd\r\n"
  "row_paste_yes|abcd\r\n|abxycd\r\n"
  "row_paste_own_copy|abcd\r\n|abcdab\r\n"
  "row_replace_indented|    one two three\r\n|one 2 three\r\n"
  "row_replace_at_start|hello world\r\n|XY world\r\n"
  "row_replace_empty_clipboard|hello world\r\n|hello world\r\n"
)
run_rows "${rows[@]}"

#!/usr/bin/env bash
# The current line box does only what Velnor says. Each row starts the real program on a
# small document, drives it with real X key events (a question answered by a quick tap whose
# release goes elsewhere), saves it and compares the file; some rows also check what was
# heard. Add a row for every key the box must not handle by itself.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

paint_right() { # Shift held down over $1 Right keys, then let go
  focus_window '^Velnor$'
  xdotool keydown shift
  for _ in $(seq "$1"); do xdotool key --delay 80 Right; done
  xdotool keyup shift
}

# --- a cut answered by a quick tap: exactly the block, or nothing -----------------------------
cut_answered() {
  win_keys Home
  paint_right 5; hear 'block set'
  keys Delete;   hear 'Cut Block from Line  1 position  1 too Line  1 position  6'
  tap "$1";      hear "$2"
  sleep 0.3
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

# --- word motion lands where the spoken word begins ---------------------------------------------
row_ctrl_right() { win_keys Home ctrl+Right; hear 'world'; type_text X; }
row_ctrl_left() { win_keys End ctrl+Left; hear '^Next'; type_text Y; }
row_ctrl_shift_right() { # paints up to the blank and cuts exactly that
  win_keys Home
  xdotool keydown shift; xdotool key --delay 80 ctrl+Right; xdotool keyup shift
  hear 'block set'
  keys Delete; hear 'Cut Block from Line  1 position  1 too Line  1 position  8'
  tap y; hear 'Block is deleted'
}

# --- Tab keeps the typing in the current line ---------------------------------------------------
row_tab() {
  win_keys End; type_text abc
  win_keys Tab; type_text def
  win_keys shift+Tab Down; hear '^below$'
  win_keys Up; hear '^topabcdef$'
}

# --- a line longer than the box's default limit stays whole --------------------------------------
row_long_line() { win_keys End Left Right; type_text Z; }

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
  hear '^nothing too paste$'
  xdotool keyup shift
  said_since_mark | grep -q 'Your block is active' && fail "asked to replace with nothing"
  true
}

# --- the box's own bindings, its menus and middle-click paste change nothing ---------------------
row_box_bindings() {
  set_clipboard PRIMARY primary
  set_clipboard CLIP
  win_keys End; type_text Q
  win_keys ctrl+z ctrl+y ctrl+shift+z ctrl+d ctrl+e ctrl+b ctrl+BackSpace ctrl+Delete \
    shift+Delete ctrl+Insert ctrl+u ctrl+w Escape Menu
  sleep 0.3
  local win
  win=$(xdotool search --onlyvisible --classname velnor | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # Text2 is the middle box: a third of the way down the client area, near its left edge.
  xdotool mousemove --window "$win" 40 $((HEIGHT / 2)) click 2 sleep 0.3 click 3 sleep 0.3
  type_text R
}

rows=(
  # name | document | saved (printf formats)
  "row_cut_no|hello world\r\nsecond line\r\nthird line\r\n|hello world\r\nsecond line\r\nthird line\r\n"
  "row_cut_yes|hello world\r\nsecond line\r\nthird line\r\n|world\r\nsecond line\r\nthird line\r\n"
  "row_paste_no|abcd\r\n|abcd\r\n"
  "row_paste_yes|abcd\r\n|abxycd\r\n"
  "row_paste_own_copy|abcd\r\n|abcdab\r\n"
  "row_ctrl_right|Hello, world. Next\r\n|Hello, Xworld. Next\r\n"
  "row_ctrl_left|Hello, world. Next\r\n|Hello, world. YNext\r\n"
  "row_ctrl_shift_right|Hello, world. Next\r\n|world. Next\r\n"
  "row_tab|top\r\nbelow\r\n|topabcdef\r\nbelow\r\n"
  "row_replace_indented|    one two three\r\n|one 2 three\r\n"
  "row_replace_at_start|hello world\r\n|XY world\r\n"
  "row_replace_empty_clipboard|hello world\r\n|hello world\r\n"
  "row_box_bindings|alpha beta gamma\r\n|alpha beta gammaQR\r\n"
)

long=$(printf 'word %.0s' $(seq 8000)) # 40,000 characters
rows+=("row_long_line|$long\r\n|${long}Z\r\n")

for row in "${rows[@]}"; do
  IFS='|' read -r name document expected <<<"$row"
  start_on "$document"
  "$name"
  sleep 0.3
  save_document
  expect_saved "$name" "$expected"
  stop_velnor
  echo "ok ${name#row_}"
done

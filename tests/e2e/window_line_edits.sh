#!/usr/bin/env bash
# The current line box moves and edits only as Velnor says: word motion lands where the
# spoken word begins, Tab keeps the typing in the line, the box's own bindings, context menu
# and middle-click paste change nothing, and a very long line stays whole. Rows as in
# window_keys.sh: real X keys, then the saved file compared.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

# --- word motion lands where the spoken word begins ---------------------------------------------
row_ctrl_right() { win_keys Home ctrl+Right; hear 'world'; type_text X; }
row_ctrl_left() { win_keys End ctrl+Left; hear '^Next'; type_text Y; }
row_ctrl_shift_right() { # paints up to the blank and cuts exactly that
  win_keys Home
  xdotool keydown shift; xdotool key --delay 80 ctrl+Right; xdotool keyup shift
  hear 'block set'
  keys Delete; hear 'Cut Block from Line  1 position  1 to Line  1 position  8'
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

# --- the box's own bindings, its menus and middle-click paste change nothing ---------------------
row_box_bindings() {
  set_clipboard PRIMARY primary
  set_clipboard CLIP
  win_keys End; type_text Q
  win_keys ctrl+z ctrl+y ctrl+shift+z ctrl+d ctrl+e ctrl+b ctrl+BackSpace ctrl+Delete \
    shift+Delete ctrl+Insert ctrl+u ctrl+w Escape Menu
  local win
  win=$(xdotool search --onlyvisible --classname velnor | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # Text2 is the middle box: a third of the way down the client area, near its left edge.
  xdotool mousemove --window "$win" 40 $((HEIGHT / 2)) click 2 sleep 0.3 click 3 sleep 0.3
  type_text R
}

rows=(
  # name | document | saved (printf formats)
  "row_ctrl_right|Hello, world. Next\r\n|Hello, Xworld. Next\r\n"
  "row_ctrl_left|Hello, world. Next\r\n|Hello, world. YNext\r\n"
  "row_ctrl_shift_right|Hello, world. Next\r\n|world. Next\r\n"
  "row_tab|top\r\nbelow\r\n|topabcdef\r\nbelow\r\n"
  "row_box_bindings|alpha beta gamma\r\n|alpha beta gammaQR\r\n"
)
long=$(printf 'word %.0s' $(seq 8000)) # 40,000 characters
rows+=("row_long_line|$long\r\n|${long}Z\r\n")
run_rows "${rows[@]}"

#!/usr/bin/env bash
# The real menu bar with real X keys: after "Leaving Menu" every key goes to the line (also
# when a shortcut ran before the menu opened), moving between titles never says "Leaving
# Menu", and an open menu holds Read To Me until it is left.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

# --- leaving a menu gives the keyboard back to the line ------------------------------------------
leave_then_type() { # the menu key; then leave it and type
  win_keys "$1"; hear 'menu'
  keys Escape; hear '^Leaving Menu$'
  win_keys End; type_text ' zed '
  hear 'zed'
}
row_after_painting() {
  win_keys End
  focus_window '^Velnor$'; xdotool keydown shift; xdotool key Left; xdotool keyup shift
  hear 'block set'
  leave_then_type alt+e
}
row_after_shortcuts() {
  win_keys F7; hear '^spelling is'
  win_keys F7; hear '^spelling is'
  leave_then_type alt+f
}

# --- from one title to the next ----------------------------------------------------------------
row_between_titles() {
  win_keys alt+f; hear '^File menu\. new is active\.$'
  mark
  keys Right; hear '^Edit menu\. cut is active\.$'
  keys Right; hear '^Help menu\. Instructions is active\.$'
  # Down's answer comes after the moves were handled.
  keys Down
  not_said_before 'Leaving Menu' '^oughbout Vel Nor' # About Velnor, as spoken
  keys Escape; hear '^Leaving Menu$'
  type_text 'x'
}

rows=(
  # name | document | saved (printf formats)
  "row_after_painting|hello world\r\n|hello world zed \r\n"
  "row_after_shortcuts|hello world\r\n|hello world zed \r\n"
  "row_between_titles|hello\r\n|xhello\r\n"
)
run_rows "${rows[@]}"

# --- an open menu holds Read To Me --------------------------------------------------------------
# The speaker's pace (silent sink), so that segments take their time.
VELNOR_AUDIO=silent start_on 'One part; two part; three part; four part; five part; six part; seven part; eight part.\r\n'
win_keys F5
hear '^ *One part;$' 30
keys alt
hear '^File menu\. new is active\.$'
sleep 2.5 # the menu stays open for several segments' time
# Down's answer comes after that time was lived through: no segment may come before it.
keys Down
not_said_before 'part' '^Open'
keys Escape
hear '^Leaving Menu$'
hear '^ *eight part\.$' 30
hear '^stopping reeding now\.$' 30
echo "ok reading held while the menu was open"

#!/usr/bin/env bash
# The braille display through a real BRLTTY started here with its Virtual driver: this
# script plays a 40-cell display on the driver's socket, reads what BRLTTY puts on it and
# presses its keys (routing, panning, line down, a typed character). The line with its caret
# cell, a message, a menu item, a question, and the display given back when Velnor ends are
# checked on the display; the speech log proves the spoken side.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"
start_display
. "$here/braille_lib.sh"

# No BRLTTY: by default not a word about braille; with VELNOR_BRAILLE=on the cause and the fix.
# Both start side by side; once the second has told why braille is off, the first has tried
# too, and a key's answer in it comes after whatever it made of its try.
start_on "one line\r\n"
auto_pid=$velnor_pid auto_window=$velnor_window
velnor_log=$e2e_dir/on.log VELNOR_BRAILLE=on start_velnor "$e2e_dir/Documents/doc.txt"
wait_until 15 grep -q 'Braille is off: BRLTTY is not running. To fix it, start BRLTTY' "$e2e_dir/on.log" ||
  fail "VELNOR_BRAILLE=on did not say why braille is off: $(cut -f6 "$e2e_dir/on.log")"
stop_velnor
velnor_pid=$auto_pid velnor_window=$auto_window
win_keys ctrl+Return
not_said_before '[Bb]raille' '^one line$'
stop_velnor

start_brltty
shows '^[Nn]o screen$'

long="The quick brown fox jumps over the lazy dog and then runs far away."
start_on "$long\r\nsecond line\r\nthird\r\n"
# A message is held for BRLTTY's message time, then the line comes back with the caret.
grep -q 'File is loaded' "$brl/visual.log" || shows '^File is loaded$'
shows_text "${long:0:40}"
[[ "$(cell 1)" == *78 ]] || fail "no caret (dots 7 and 8) on the first cell: $(cell 1)"
[[ "$(cell 2)" != *7* ]] || fail "a second cursor on cell 2: $(cell 2)"

# Routing: the caret goes under the key and the character is spoken, as Left and Right do.
mark
display_key "Route 4" # the Virtual driver counts cells from 0 (its log: "character #5")
hear '^q$'
wait_until 10 sh -c 'cut -d"|" -f5 "$1" | grep -q "78$"' - "$brl/braille" || fail "the caret is not on cell 5 after routing: $(cell 5)"
[[ "$(cell 1)" != *78 ]] || fail "the caret stayed on cell 1"
# The caret moved: Right goes on from there and speaks the next character.
win_keys Right
hear '^u$'

# Panning shows the rest of the long line, and past its end the next line, spoken.
display_key FWinRt
shows_text "${long:40:40}"
display_key FWinRt
shows '^second line$'
hear '^second line$'
display_key FWinLt
shows_text "${long:40:40}"
display_key FWinLt
shows_text "${long:0:40}"

# The display told of a new size: the line is shown in parts of that many cells.
display_key "cells 20"
shows_text "${long:0:20}"
display_key FWinRt
shows_text "${long:20:20}"
display_key "cells 40" # the caret's part, in the new width
shows_text "${long:0:40}"

# Line down, as Down: moves a line and speaks it.
display_key LnDn
shows '^second line$'
hear '^second line$'

# A character typed on the display's keyboard goes in as a typed key: the word is echoed.
win_keys End
for c in 0x20 0x6f 0x6b 0x20; do display_key "PassChar $c"; sleep 0.1; done
hear '^ok$'
shows '^second line ok$' # the blank typed last is the caret's cell

# A menu item as it is narrated, then a question while its box is up.
win_keys alt+f
hear '^File menu\. new is active\.$'
hear '^New' # the highlighted item
# The item as it was narrated (the log writes its tab as \t; a cell shows it as a blank).
last=$(sed -n "${e2e_mark}p" "$e2e_dir/speech.log" | cut -f6 | sed 's/\\t/ /g')
shows_text "${last:0:40}"
keys x
hear '^Quitting now'
box_up
shows '^Quitting now\? If you need to save'
keys n
hear '^No\.$'

# An input box: its question, then the answer as it is typed, with its caret; the part of
# them that holds the caret is shown.
win_keys ctrl+f
hear '^Please enter text to find'
box_up
focus_window '^Input Box$'
xdotool type --delay 40 fox
question="Please enter text to find. It can be small or caps. Case is not important."
asked="$question fox"
shows_text "${asked:40:40}"
at=$(( ${#asked} - 40 + 1 )) # the cell just after fox
[[ "$(cell $at)" == *78 ]] || fail "the answer's caret is not after fox (cell $at): $(cat "$brl/braille")"
xdotool key Escape
hear 'Thank you'

# The display unplugged, and a smaller one plugged in while BRLTTY runs on: the line comes
# back on it, in its own width, and nothing is spoken of it.
mark
display_key Quit # the driver lets the display go and waits for the next
wait "$player_pid" 2>/dev/null || true
wait_until 5 test -S "$brl/vr.sock" || fail "the Virtual driver did not wait for the next display"
plug_display 12
shows '^ok$' # the 12 cells that hold the caret, after "second line ok "
display_key FWinLt
shows '^second line$'
display_key FWinRt
shows '^ok$'
win_keys ctrl+Return
not_said_before '[Bb]raille' '^second line ok'

# BRLTTY restarted: Velnor finds it again within a few seconds and shows the line.
stop_brltty
start_brltty
shows '^second line ok$'

# Read To Me: the display follows the reading, piece by piece, and the line comes back.
win_keys F5
hear 'stopping reeding now'
# The last two lines make one sentence, read as one piece.
grep -q '^second line ok  third *$' "$brl/visual.log" || fail "the piece read was not shown: $(tail -5 "$brl/visual.log")"

# The painted block: dot 8 under each of its cells, and under no other.
win_keys ctrl+Home
hear '^The quick'
paint_right 9
hear 'block set'
shows_text "${long:0:40}" # once the spoken "block set" has been held
for n in 1 2 3 4 5 6 7 8 9; do [[ "$(cell $n)" == *8 ]] || fail "no dot 8 under cell $n of the block: $(cat "$brl/braille")"; done
[[ "$(cell 11)" != *8 ]] || fail "dot 8 under cell 11, past the block: $(cat "$brl/braille")"

# Velnor ends: tty mode is left, and BRLTTY's own display comes back at its next key.
stop_velnor
display_key TOP
shows '^[Nn]o screen$'

# With xbrlapi telling BRLTTY which X window has the focus, Velnor takes the display for its
# own window: the first window's line, then a second Velnor window focused and its line.
command -v xbrlapi >/dev/null || fail "xbrlapi is not installed (scripts/deps --test)"
xbrlapi -n -q -b ":$api" -d "$DISPLAY" >"$e2e_dir/xbrlapi.log" 2>&1 &
e2e_pids+=($!)
start_on "first window\r\n"
shows '^first window$'
printf 'second window\n' >"$e2e_dir/second.txt"
first_pid=$velnor_pid
velnor_log=$e2e_dir/second.log start_velnor "$e2e_dir/second.txt" # and focused
shows '^second window$'
grep -q 'taking control of tty 0x' "$brl/brltty.log" || fail "Velnor did not take the display for its X window"
stop_velnor
velnor_pid=$first_pid
stop_velnor
echo "braille: line, caret, routing, panning, typing, menu, question, a new display, the focused window and hand-back seen on the display"

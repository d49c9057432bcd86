#!/usr/bin/env bash
# Typing in an input box with real X keys is heard as in the current line: each word when it
# is finished, the character Backspace takes away, the character Left passes over, the whole
# answer on Up; with spelling on the word is spelled. The answer is what was heard: Find goes
# to the line with it.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display
start_on 'In the beginning God created the heaven.\r\nAnd God said, Let there be light.\r\n'

win_keys ctrl+f
hear "^Please enter text to find.*When you're done typing it"
box_up
press_in_box l e t x BackSpace
hear '^x$'
keys space t h e r e space
hear '^let$'
hear '^there$'
keys Left Left
hear '^space$'
hear '^e$'
keys Up
hear '^let there$'
keys End Return
hear '^Thank you\.$'
hear '^Found it at line number +2'

# Spelling on: the typed word is spelled, as in the line.
win_keys F7
hear '^spelling is awn$'
win_keys ctrl+f
hear "When you're done typing it"
box_up
press_in_box shift+g o space
hear '^Capitl G o$'
keys Escape
hear '^Thank you\.$'
stop_velnor
echo "ok"

#!/usr/bin/env bash
# A word typed after a caret key (End, Right, Ctrl+Right, Down) is echoed alone by the Space after it, never with the text the caret moved over. Each row runs
# the real program on a document given on the command line, sends real X keys, and saves it
# with Ctrl+S: the file opened is the file written, with no Save As browser. Add a row for
# every echo fault fixed.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

# Types $1, then fails unless the Space that ends it says only the word.
echoes_only() {
  type_text "$1 "
  hear "^$1\$"
  nothing_said .
}
# Fails when a line of the speech log holds $1: the word was echoed with what came before it.
never_said() {
  cut -f6 "$e2e_dir/speech.log" | grep -q -F -- "$1" && fail "'$1' was said"
  true
}

row_end() { win_keys End; echoes_only big; never_said 'Now it came big'; }
row_right() { win_keys Right Right Right Right; echoes_only so; never_said 'Now so'; }
row_ctrl_right() { win_keys ctrl+Right; hear '^it$'; mark; echoes_only so; never_said 'Now so'; }
row_down() { win_keys End Down; hear '^second line$'; mark; echoes_only so; never_said 'second so'; }
row_typed_without_moving() { win_keys End; type_text ' more words '; hear '^more$'; hear '^words$'; }

rows=(
  # name | document | saved (printf formats)
  "row_end|Now it came \r\n|Now it came big \r\n"
  "row_right|Now it came\r\n|Now so it came\r\n"
  "row_ctrl_right|Now it came\r\n|Now so it came\r\n"
  "row_down|Now it \r\nsecond line\r\n|Now it \r\nsecond so line\r\n"
  "row_typed_without_moving|Now\r\n|Now more words \r\n"
)
run_rows "${rows[@]}"

#!/usr/bin/env bash
# Cuts, pastes and new lines in a file of LF paragraphs with blank lines between them, by real
# X keys in the real window: the saved file changes only in the lines edited, the blank lines
# around them and their line ends stay, a blank line inside pasted text is written, and a new
# line ends in LF like the file's others. Rows as in window_keys.sh.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display

paras='para one\n\npara two words\n\npara three\n'

row_cut_last_word() { # Down, End, Shift+Ctrl+Left, Delete, Y
  win_keys Down; hear '^para two words$'
  win_keys End
  xdotool keydown shift; xdotool key --delay 80 ctrl+Left; xdotool keyup shift
  hear 'block set'
  keys Delete; hear 'Cut Block from Line'
  tap y; hear 'Block is deleted'
}

row_paste_over_block() { # the first word painted and replaced by the clipboard's
  set_clipboard PARA
  win_keys Down; hear '^para two words$'
  win_keys Home
  xdotool keydown shift
  for _ in 1 2 3 4; do xdotool key --delay 80 Right; done
  xdotool key Insert
  hear 'Paste Insert Block\?'; tap y
  hear 'Your block is active'; tap y
  xdotool keyup shift
  hear 'Block inserted'
}

row_paste_paragraphs() { # two lines with a blank line between them, pasted with Ctrl+V
  set_clipboard $'P1\n\nP2'
  win_keys End ctrl+v; hear 'Paste Insert Block\?'
  tap y; hear 'Block inserted'
}

row_enter() { # a new line after line 1, typed into
  win_keys End Return
  type_text new
  win_keys Down; hear '^para two words$'
}

rows=(
  # name | document | saved (printf formats)
  "row_cut_last_word|$paras|para one\n\npara two \n\npara three\n"
  "row_paste_over_block|$paras|para one\n\nPARA two words\n\npara three\n"
  "row_paste_paragraphs|$paras|para one P1\n\nP2 \n\npara two words\n\npara three\n"
  "row_enter|$paras|para one\nnew\n\npara two words\n\npara three\n"
)
run_rows "${rows[@]}"

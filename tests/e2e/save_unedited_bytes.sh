#!/usr/bin/env bash
# A CR LF file with empty lines and a NUL byte, opened from the command line, its NUL's line
# shown in the line box, and saved with Ctrl+S (the file opened is the document's file: Y to
# both overwrite questions): the file is written anew and holds exactly the bytes it had.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
start_sound_server
mkdir -p "$HOME/Documents"
file="$HOME/Documents/story.txt"
printf 'Paragraph one.\r\n\r\nParagraph two holds a \0 byte.\r\n\r\n\r\nParagraph three.\r\n' > "$file"
cp "$file" "$e2e_dir/original"
inode=$(stat -c %i "$file")

VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$file" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)
wait_for_speech $'\tFile is loaded$'
sleep 0.3
press Down # the NUL's line passes through the line box
wait_for_speech 'Paragraph two holds'
sleep 0.3
press ctrl+s
wait_for_speech 'Overwrite existing file\?'
sleep 0.5
press_in_box y
wait_for_speech 'already exists'
sleep 0.5
press_in_box y
for _ in $(seq 200); do [ "$(stat -c %i "$file")" != "$inode" ] && break; sleep 0.05; done
[ "$(stat -c %i "$file")" != "$inode" ] || fail "the file was not written"
cmp "$e2e_dir/original" "$file" || fail "the saved bytes differ: $(od -c "$file" | head)"
echo "saved $(stat -c %s "$file") bytes, unchanged"

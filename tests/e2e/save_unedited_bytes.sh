#!/usr/bin/env bash
# A CR LF file with empty lines and a NUL byte, opened from the command line, its NUL's line
# shown in the line box, and saved with Ctrl+S (the file opened is the document's file: Y to
# both overwrite questions): the file is written anew and holds exactly the bytes it had.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
export HOME="$e2e_dir"
mkdir -p "$HOME/Documents"
file="$HOME/Documents/story.txt"
printf 'Paragraph one.\r\n\r\nParagraph two holds a \0 byte.\r\n\r\n\r\nParagraph three.\r\n' > "$file"
cp "$file" "$e2e_dir/original"
inode=$(stat -c %i "$file")

start_velnor "$file"
press Down # the NUL's line passes through the line box
hear 'Paragraph two holds'
press ctrl+s
hear 'Overwrite existing file\?'
answer y
hear 'already exists'
answer y
wait_until 10 sh -c '[ "$(stat -c %i "$1")" != "$2" ]' - "$file" "$inode" || fail "the file was not written"
cmp "$e2e_dir/original" "$file" || fail "the saved bytes differ: $(od -c "$file" | head)"
echo "saved $(stat -c %s "$file") bytes, unchanged"

#!/usr/bin/env bash
# A file named caf\351.txt (Latin-1, not UTF-8): velnor-record records it into a folder and
# files named with that byte; the window opens it from the command line, saves an edit under
# the same name's bytes, and its spoken browser lists it, heard as "café.txt", and opens it.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
record=$(dirname "$velnor")/velnor-record
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

latin=$(printf 'caf\351')
names_in() { (cd "$1" && printf '%s\n' * | od -An -c | tr -s ' '); }

# --- velnor-record, by the name's bytes ------------------------------------------------------
mkdir -p "$e2e_dir/rec"
# A line before the first chapter, so that the first file is named after the book.
printf 'A foreword.\nChapter 1.\nA short one.\n' >"$e2e_dir/rec/$latin.txt"
(cd "$e2e_dir/rec" && "$record" "$latin.txt" --wave >"$e2e_dir/rec.out" 2>"$e2e_dir/rec.err") ||
  fail "velnor-record exited $?: $(cat "$e2e_dir/rec.err")"
folder="$e2e_dir/rec/MP3$latin.txt"
[ -d "$folder" ] || fail "no folder MP3caf\\351.txt: $(names_in "$e2e_dir/rec")"
[ -s "$folder/!00000_$latin.txt.wav" ] || fail "no sound file named after the book: $(names_in "$folder")"
[ "$(cat "$folder/!00000_$latin.txt.m3u")" = "!00000_$latin.txt.wav"$'\r' ] ||
  fail "the playlist does not name the file by its bytes: $(od -c "$folder/!00000_$latin.txt.m3u")"
grep -q "recorded $latin.txt into" "$e2e_dir/rec.err" || fail "the summary lost the name: $(cat "$e2e_dir/rec.err")"
# MP3: the encoder is handed the names' bytes, and its file replaces the WAV file.
"$record" "$e2e_dir/rec/$latin.txt" --to "$e2e_dir/mp3/$latin" >"$e2e_dir/rec.out" 2>"$e2e_dir/rec.err" ||
  fail "velnor-record (MP3) exited $?: $(cat "$e2e_dir/rec.err")"
[ -s "$e2e_dir/mp3/$latin/!00000_$latin.txt.mp3" ] && [ ! -e "$e2e_dir/mp3/$latin/!00000_$latin.txt.wav" ] ||
  fail "no MP3 file in place of the WAV file: $(names_in "$e2e_dir/mp3/$latin")"
echo "ok: velnor-record"

# --- the window: opened from the command line, edited, saved -----------------------------------
start_display
export HOME="$e2e_dir"
mkdir -p "$e2e_dir/Documents"
doc="$e2e_dir/Documents/$latin.txt"
printf 'one\ntwo\n' >"$doc"
printf 'other\n' >"$e2e_dir/Documents/plain.txt"
start_velnor "$doc"
win_keys End; type_text X
win_keys Down; hear '^two$'
save_document
wait_until 10 sh -c '[ "$(od -c <"$1")" = "$(printf "oneX\ntwo\n" | od -c)" ]' - "$doc" || fail "saved: $(od -c <"$doc")"
[ "$(names_in "$e2e_dir/Documents")" = "$(printf '%s\n' "$latin.txt" plain.txt | od -An -c | tr -s ' ')" ] ||
  fail "the folder holds other names now: $(names_in "$e2e_dir/Documents")"
echo "ok: saved under the same bytes"

# --- the spoken browser lists it, heard as its letters, and opens it ---------------------------
printf 'three\n' >"$doc"
mark
win_keys ctrl+o
hear 'browse My Documents'
win_keys m
hear 'Browsing'
win_keys Down
hear 'Files are below'
win_keys Down
hear '^café\.txt$'
win_keys Return
hear 'Hit Enter to Open café\.txt'
answer Return
hear '^File is loaded$'
# The document is that file now: an edit is saved into it, by its bytes again.
win_keys End; type_text Y
save_document
wait_until 10 sh -c '[ "$(od -c <"$1")" = "$(printf "threeY\n" | od -c)" ]' - "$doc" || fail "saved after the browser's open: $(od -c <"$doc")"
[ "$(names_in "$e2e_dir/Documents")" = "$(printf '%s\n' "$latin.txt" plain.txt | od -An -c | tr -s ' ')" ] ||
  fail "the folder holds other names now: $(names_in "$e2e_dir/Documents")"
stop_velnor
echo "ok: listed, spoken and opened by the browser"

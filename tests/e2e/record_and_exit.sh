#!/usr/bin/env bash
# Recording from the built program as a user with a home of their own: with no recording
# folder chosen the files go into the Documents folder, made when it is missing, and never
# into "/". Exit in the middle of an MP3 recording ends the reading, finishes the file being
# written and every conversion, says nothing after the goodbye, and the program is gone soon
# after; every playlist then names an MP3 file that decodes. The files carry the book's tags.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display

roots_before=$(find / -maxdepth 1 -name '!0*' | wc -l)

# Starts Velnor on a file with its own home folder.
start_at_home() { # home file
  mkdir -p "$1"
  HOME="$1" start_velnor "$2"
}

# Every playlist in $1 names an MP3 file that decodes to sound, and no WAV file is left.
check_set() {
  local dir=$1 playlist named n=0
  for playlist in "$dir"/*.m3u; do
    [ -e "$playlist" ] || fail "no playlist in $dir"
    named=$(tr -d '\r' <"$playlist")
    [[ $named == *.mp3 ]] || fail "$playlist names $named"
    lame --quiet --decode "$dir/$named" "$e2e_dir/decoded.wav" || fail "$named does not decode"
    n=$((n + 1))
  done
  ls "$dir"/*.wav >/dev/null 2>&1 && fail "WAV files left: $(ls "$dir"/*.wav)"
  echo "$n playlists in $dir, each naming an MP3 file that decodes"
}

# ---- read to the end with the recorder on, no folder chosen, no Documents folder yet
home1="$e2e_dir/ann"
printf 'A short text. It has two sentences.\r\n' >"$e2e_dir/short.txt"
start_at_home "$home1" "$e2e_dir/short.txt"
record_in_window
wait_for_speech 'reeding is done' 60
# The file opened from the command line names the recording.
[ -e "$home1/Documents/!00000_short.txt.mp3" ] ||
  fail "the recording is not in the Documents folder, named after short.txt: $(find "$home1" -type f)"
check_set "$home1/Documents"
# Tagged for audiobook players, as velnor-record tags: the book is the document's file name.
tags=$(/usr/bin/python3 -c 'import mutagen, sys; t = mutagen.File(sys.argv[1]).tags; print("|".join(str(t.get(k)) for k in ("TALB", "TIT2", "TRCK", "TCON", "TLAN")))' \
  "$home1/Documents/!00000_short.txt.mp3")
[ "$tags" = "short|short|1/1|Audiobook|eng" ] || fail "the window's recording is tagged $tags"
grep -qx '!00000_short.txt.mp3' "$home1/Documents/short.m3u8" || fail "no book playlist: $(ls "$home1/Documents")"
[ "$(find / -maxdepth 1 -name '!0*' | wc -l)" -eq "$roots_before" ] || fail "files were made in /"
stop_velnor

# ---- Exit in the middle of a recording of many chapters, read at the speaker's pace
home2="$e2e_dir/bob"
for c in $(seq 1 40); do
  printf 'Chapter %d\r\nThis is chapter %d; it has a long first sentence, with commas, and clauses, that goes on for a while. A second sentence follows.\r\n' "$c" "$c"
done >"$e2e_dir/book.txt"
: >"$e2e_dir/speech.log"
VELNOR_AUDIO=silent start_at_home "$home2" "$e2e_dir/book.txt"
record_in_window
wait_for_speech $'\t!00002_Chapter2.wav\t' 90 # the third file is being written
press alt+f
wait_for_speech 'File menu'
xdotool key x # the open menu has the keyboard
wait_for_speech 'Quitting now'
answer y
wait_for_speech 'Goodbye' 60
wait_until 5 sh -c '! kill -0 "$1" 2>/dev/null' - "$velnor_pid" || fail "Velnor still runs 5 s after the goodbye"
wait "$velnor_pid" || fail "Velnor exited with an error"
tail -n 1 "$e2e_dir/speech.log" | grep -q $'\tVel Nor is ending. Goodbye.$' ||
  fail "spoken after the goodbye: $(sed -n '/Goodbye/,$p' "$e2e_dir/speech.log")"
grep -q 'stopping reeding' "$e2e_dir/speech.log" && fail "the reading was stopped as by F5"
[ -f "$home2/Documents/!00002_Chapter2.mp3" ] || fail "the file being written was not finished: $(ls "$home2/Documents")"
[ -f "$home2/Documents/!00010_Chapter10.m3u" ] && fail "the reading went on to the end"
check_set "$home2/Documents"
echo "ok"

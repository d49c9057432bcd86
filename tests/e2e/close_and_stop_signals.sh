#!/usr/bin/env bash
# How the window program ends besides Exit. Closing the window as a window manager does: with
# unsaved edits it asks as Exit does (No keeps everything, Yes ends); with none it ends at once.
# SIGTERM and SIGHUP during an MP3 recording end it as closing does: the file being written
# and every conversion are finished, so every playlist names an MP3 file that decodes.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
export HOME="$e2e_dir"

close_window() {
  local win
  win=$(xdotool search --onlyvisible --name '^Velnor$' | head -1)
  [ -n "$win" ] || fail "no Velnor window to close"
  /usr/bin/python3 "$here/wm_close.py" "$win"
}

ended_within() { # seconds
  for _ in $(seq $(($1 * 20))); do kill -0 "$velnor_pid" 2>/dev/null || return 0; sleep 0.05; done
  return 1
}

printf 'First line.\r\nSecond line.\r\n' >"$e2e_dir/note.txt"
cp "$e2e_dir/note.txt" "$e2e_dir/note.orig"

# ---- no edits: the window closes at once, without a question
: >"$e2e_dir/speech.log"
start_velnor "$e2e_dir/note.txt"
press Down
wait_for_speech $'\tSecond line\\.$'
close_window
ended_within 5 || fail "closing an unedited document did not end Velnor"
grep -q 'Quitting now' "$e2e_dir/speech.log" && fail "closing without edits asked"

# ---- an edit: the close asks; No keeps the window and the edit, Yes ends
: >"$e2e_dir/speech.log"
start_velnor "$e2e_dir/note.txt"
press End
xdotool type --delay 60 ' more'
press ctrl+Return
hear '^First line\. more$' # the edit is in
close_window
hear 'Quitting now'
answer n
hear 'Not Quitting yet'
kill -0 "$velnor_pid" || fail "No to the close question ended Velnor"
press ctrl+Return
hear '^First line\. more$'
close_window
hear 'Quitting now'
answer y
ended_within 10 || fail "Yes to the close question did not end Velnor"
cmp "$e2e_dir/note.orig" "$e2e_dir/note.txt" || fail "closing wrote the file"

# ---- SIGTERM and SIGHUP in the middle of an MP3 recording
for c in $(seq 1 30); do
  printf 'Chapter %d\r\nThis is chapter %d; it has a long first sentence, with commas, and clauses, that goes on for a while. A second sentence follows.\r\n' "$c" "$c"
done >"$e2e_dir/book.txt"
for signal in TERM HUP; do
  export HOME="$e2e_dir/home-$signal"
  mkdir -p "$HOME"
  : >"$e2e_dir/speech.log"
  start_velnor "$e2e_dir/book.txt"
  record_in_window
  wait_for_speech $'\t!00002_Chapter2.wav\t' 90
  kill -"$signal" "$velnor_pid"
  ended_within 60 || fail "SIG$signal did not end Velnor"
  wait "$velnor_pid" || fail "Velnor ended by SIG$signal exited with an error"
  dir="$HOME/Documents"
  [ -f "$dir/!00002_Chapter2.mp3" ] || fail "SIG$signal: the file being written was not finished: $(ls "$dir")"
  ls "$dir"/*.wav >/dev/null 2>&1 && fail "SIG$signal: WAV files left: $(ls "$dir"/*.wav)"
  for playlist in "$dir"/*.m3u; do
    named=$(tr -d '\r' <"$playlist")
    lame --quiet --decode "$dir/$named" "$e2e_dir/decoded.wav" || fail "SIG$signal: $named does not decode"
  done
  echo "SIG$signal: $(ls "$dir"/*.m3u | wc -l) playlists, each naming an MP3 file that decodes"
done
echo "ok"

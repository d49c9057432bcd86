#!/usr/bin/env bash
# F5 in the real program reads a short text aloud piece by piece with the real engine, and
# stops by itself at the end. F5 again while "starting to read" is still being said stops
# there: the stop cuts the announcement short and no piece is read.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server
record_sink "$e2e_dir/sink.wav"
printf 'The first sentence. The second one follows;\r\nand the last line ends here.\r\n' >"$e2e_dir/short.txt"

VELNOR_AUDIO=device start_velnor "$e2e_dir/short.txt"
press F5
wait_for_speech $'\tstopping reeding now.$' 60

texts=$(cut -f6 "$e2e_dir/speech.log" | grep -v '^ *$' | sed 's/^ *//') # breaths are blanks
expected=$'starting to reed now.\nThe first sentence.\nThe second one follows;\nand the last line ends here.\nstopping reeding now.'
got=$(grep -A4 -x 'starting to reed now.' <<<"$texts" || true)
[ "$got" = "$expected" ] || fail "read in this order:"$'\n'"$got"
kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
rms=$(rms_of "$e2e_dir/sink.wav")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the reading was not heard (RMS $rms)"
echo "read aloud in order (sink RMS $rms)"

# Again, and F5 once more while the start is being announced (about 0.9 s of speech).
mark
press F5
hear '^starting to reed now\.$'
started=$e2e_mark
press F5
hear '^stopping reeding now\.$'
# Whatever the stop left to say is said before the next key's answer.
press alt+f
hear '^File menu\. new is active\.$'
second=$(sed -n "${started},$((e2e_mark - 1))p" "$e2e_dir/speech.log")
xdotool key Escape
[ "$(cut -f6 <<<"$second" | grep -v '^ *$')" = $'starting to reed now.\nstopping reeding now.' ] ||
  fail "F5 during the start announcement did not stop before the first piece:"$'\n'"$second"
# The stop came while the announcement was still being heard, not after it.
gap=$(awk -F'\t' 'NR == 1 { a = $1 } NR == 2 { print $1 - a }' <<<"$second")
[ "$gap" -lt 800 ] || fail "the stop waited ${gap} ms for the start announcement to end"
echo "F5 during the start announcement stopped it after ${gap} ms"

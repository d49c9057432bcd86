#!/usr/bin/env bash
# F5 in the real program reads a short text aloud piece by piece with the real engine, and
# stops by itself at the end.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server
record_sink "$e2e_dir/sink.wav"
printf 'The first sentence. The second one follows;\r\nand the last line ends here.\r\n' >"$e2e_dir/short.txt"

VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$e2e_dir/short.txt" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)
wait_for_speech $'\tFile is loaded$'
sleep 0.3
press F5
wait_for_speech $'\tstopping reeding now.$' 60

texts=$(cut -f6 "$e2e_dir/speech.log" | grep -v '^ *$' | sed 's/^ *//') # breaths are blanks
expected=$'starting too reed now.\nThe first sentence.\nThe second one follows;\nand the last line ends here.\nstopping reeding now.'
got=$(grep -A4 -x 'starting too reed now.' <<<"$texts" || true)
[ "$got" = "$expected" ] || fail "read in this order:"$'\n'"$got"
kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
rms=$(rms_of "$e2e_dir/sink.wav")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the reading was not heard (RMS $rms)"
echo "read aloud in order (sink RMS $rms)"

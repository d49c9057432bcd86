#!/usr/bin/env bash
# The built program on a virtual display with a real sound server: the welcome is spoken in
# the engine's default voice and really sounds; File > Exit answered with Y ends it.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server
record_sink "$e2e_dir/sink.wav"

VELNOR_AUDIO=device start_velnor
welcome=$(grep -m1 $'\tWelcome to Vel Nor' "$e2e_dir/speech.log")
IFS=$'\t' read -r ms name rate flags output text <<<"$welcome"
[ "$name" = default ] || fail "welcome spoken by '$name', not the engine default"
[ "$rate" = 3 ] || fail "welcome at rate $rate"
[ "$flags" = 3 ] || fail "welcome with flags $flags"
[ "$output" = speaker ] || fail "welcome went to $output"
grep -q -i "silent" "$e2e_dir/velnor.err" && fail "the sound server was not used"
wait_for_sound "$e2e_dir/sink.wav" 1.5 # the welcome plays into the sink

press alt+f
hear '^File menu'
press x
hear 'quit from Vel Nor'
answer y
wait_until 10 sh -c '! kill -0 "$1" 2>/dev/null' - "$velnor_pid" || fail "Velnor still runs 10 s after Exit was confirmed"
wait "$velnor_pid" || fail "Velnor exited with an error"
grep -q 'Goodbye' "$e2e_dir/speech.log" || fail "no goodbye"

kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
rms=$(rms_of "$e2e_dir/sink.wav")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the sink recorded silence (RMS $rms)"
echo "welcome heard (sink RMS $rms), exit confirmed"

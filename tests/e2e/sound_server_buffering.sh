#!/usr/bin/env bash
# While Velnor reads aloud, its stream holds at most 25 ms of buffering at the sound server,
# so a key echo is not kept waiting behind it; the reading is heard. Only the playback thread
# and the sound server's client thread run at a real-time priority (both where it is granted,
# as to root), never the window's thread.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server
for i in $(seq 6); do
  printf 'Sentence %d runs on for quite a while and then it comes to a quiet end. ' "$i"
done >"$e2e_dir/long.txt"
printf '\r\n' >>"$e2e_dir/long.txt"

VELNOR_AUDIO=device start_velnor "$e2e_dir/long.txt"
press F5
hear 'starting to reed now\.$'
record_sink "$e2e_dir/sink.wav"
hear '^ *Sentence +1 ' # the reading has begun
wait_for_sound "$e2e_dir/sink.wav" 1
pactl list sink-inputs >"$e2e_dir/inputs.txt"
ps -L -o tid=,cls=,comm= -p "$velnor_pid" >"$e2e_dir/threads.txt"
kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true

grep -q 'application.name = "Velnor"' "$e2e_dir/inputs.txt" || fail "no stream of Velnor's at the sound server"
buffered=$(awk '/Buffer Latency:/ { print $3; exit }' "$e2e_dir/inputs.txt")
[ "$buffered" -le 25000 ] || fail "the stream holds $buffered µs of buffering at the sound server"
window_class=$(awk -v pid="$velnor_pid" '$1 == pid { print $2 }' "$e2e_dir/threads.txt")
[ "$window_class" = TS ] || fail "the window's thread runs at scheduling class $window_class"
real_time=$(awk '$2 == "RR" || $2 == "FF"' "$e2e_dir/threads.txt" | wc -l)
expected=0
if chrt -r 1 true 2>/dev/null; then expected=2; fi # real-time priority is granted here
[ "$real_time" -eq "$expected" ] || fail "$real_time threads at a real-time priority, not $expected: $(cat "$e2e_dir/threads.txt")"
rms=$(rms_of "$e2e_dir/sink.wav")
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || fail "the reading was not heard (RMS $rms)"
echo "buffering at the sound server: $buffered µs while reading (sink RMS $rms); $real_time real-time threads"

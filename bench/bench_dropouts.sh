#!/usr/bin/env bash
# Dropouts in a long Read To Me on a busy machine, and the stream's buffering at the sound
# server. The null sink's monitor is recorded and scanned for silences that cut speech off
# mid-sound (eSpeak's own pauses start after the sound has died away). First the scan proves
# itself on a reading frozen for a moment, then Velnor reads with its own latency and with the
# sound server's usual 45 ms (PULSE_LATENCY_MSEC), alternately, ROUNDS times each.
# Usage: bench/bench_dropouts.sh build/velnor [ROUNDS]
set -euo pipefail
velnor=$(realpath "$1")
rounds=${2:-3}
. "$(dirname "$0")/../tests/e2e/lib.sh"

# Cuts in a recording (scanned at 22050 Hz mono): silent runs of 4 to 180 ms (|sample| <= 3,
# allowing for the server's resampling) whose last millisecond before was louder than 1500.
# Each sentence of the texts is one utterance with a breath of over 200 ms before it, and no
# pause of eSpeak's inside a sentence starts that abruptly.
count_cuts() {
  sox "$1" -t raw -e signed -b 16 -c 1 -r 22050 - | od -An -td2 -v -w2 | awk '
    function abs(v) { return v < 0 ? -v : v }
    { x = abs($1)
      if (x <= 3) {
        if (run == 0) { peak = 0; for (i = 0; i < 22; i++) if (ring[i] > peak) peak = ring[i] }
        run++; next }
      if (run >= 88 && run < 3969 && heard && peak > 1500) { cuts++; printf "cut of %d ms at %.2f s\n", run * 1000 / 22050, NR / 22050 > "/dev/stderr" }
      run = 0; heard = 1; ring[NR % 22] = x }
    END { print cuts + 0 }'
}

# Reads the text file $1 aloud, recording the sink into $3 from the start of the reading;
# $2: a command run while it reads.
read_aloud() {
  : >"$e2e_dir/speech.log"
  env ${latency_wish:+PULSE_LATENCY_MSEC=$latency_wish} VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$1" 2>"$e2e_dir/velnor.err" &
  velnor_pid=$!
  e2e_pids+=($velnor_pid)
  wait_for_speech $'\tFile is loaded$'
  sleep 0.3
  press F5
  wait_for_speech 'starting too reed now\.$'
  record_sink "$3"
  [ -n "${2:-}" ] && eval "$2"
  wait_for_speech $'\tstopping reeding now.$' 90
  sleep 0.5
  kill "$velnor_pid"; wait "$velnor_pid" 2>/dev/null || true
}

start_display
start_sound_server

# A busy machine: as many spinning processes as there are cores.
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  e2e_pids+=($!)
done

# About half a minute of reading, a sentence at a time.
for i in $(seq 12); do
  printf 'Sentence %d runs on for quite a while and then it comes to a quiet end. ' "$i"
done >"$e2e_dir/long.txt"
printf '\r\n' >>"$e2e_dir/long.txt"

# The scan itself: a reading frozen for a moment mid-sentence has a dropout.
printf 'A sentence that goes on and on and on while the program is frozen for a moment.\r\n' >"$e2e_dir/frozen.txt"
latency_wish=
read_aloud "$e2e_dir/frozen.txt" 'sleep 2.5; kill -STOP $velnor_pid; sleep 0.06; kill -CONT $velnor_pid' "$e2e_dir/frozen.wav"
kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
frozen=$(count_cuts "$e2e_dir/frozen.wav" 2>/dev/null)
[ "$frozen" -ge 1 ] || fail "the scan missed the dropout of a frozen reading"
echo "the scan finds $frozen dropout(s) in a reading frozen for 60 ms"

for round in $(seq "$rounds"); do
  for latency_wish in "" 45; do
    read_aloud "$e2e_dir/long.txt" 'sleep 3; pactl list sink-inputs >"$e2e_dir/inputs.txt"' "$e2e_dir/busy.wav"
    kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
    buffered=$(awk '/Buffer Latency:/ { print $3; exit }' "$e2e_dir/inputs.txt")
    minutes=$(sox --i -D "$e2e_dir/busy.wav" | awk '{ print $1 / 60 }')
    cuts=$(count_cuts "$e2e_dir/busy.wav" 2>/dev/null)
    printf 'round %d  latency wish %-7s buffering at the server %6s us  dropouts %3d in %.2f min\n' \
      "$round" "${latency_wish:-velnor}" "${buffered:-none}" "$cuts" "$minutes"
  done
done

#!/usr/bin/env bash
# Dropouts in a long Read To Me on a busy machine, and the stream's buffering at the sound
# server. The null sink's monitor is recorded and scanned for silences that cut speech off
# mid-sound (eSpeak's own pauses start after the sound has died away). First the scan proves
# itself on a reading frozen for a moment, then Velnor reads with its own latency and with the
# sound server's usual 45 ms (PULSE_LATENCY_MSEC), alternately, ROUNDS times each.
# A watchdog on every core at a real-time priority above everything else (stall_watch) notes
# when a core stalled (a virtual machine's core taken away by its host for 100 ms, say); a
# dropout next to such a stall is counted apart, since no buffering a desktop program asks for
# rides that out.
# Usage: bench/bench_dropouts.sh build/velnor [ROUNDS]
set -euo pipefail
velnor=$(realpath "$1")
rounds=${2:-3}
watch=$(dirname "$velnor")/bench/stall_watch
[ -x "$watch" ] || { echo "needs $watch (cmake --build build --target stall_watch)" >&2; exit 1; }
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

# Records the sink into $1 as record_sink does, and sets recording_start to the moment (in
# seconds since boot) of its first sample: a recorder asked for short fragments writes them
# as they come, so the file's length at a moment tells when it began.
record_aligned() {
  parec -d velnor_null.monitor --latency-msec=20 --file-format=wav "$1" &
  e2e_recorder=$!
  e2e_pids+=($e2e_recorder)
  local size=0 now
  for _ in $(seq 200); do
    size=$(stat -c %s "$1" 2>/dev/null || echo 0)
    [ "$size" -gt 8864 ] && break
    sleep 0.01
  done
  now=$(cut -d' ' -f1 /proc/uptime)
  recording_start=$(awk -v now="$now" -v size="$size" 'BEGIN { printf "%.3f", now - (size - 44) / 44100 }')
}

# Of the cuts the scan listed in $1 ("cut of N ms at T s") in a recording begun at $2 (seconds
# since boot): "IN_STALLS OTHERS", those next to the end of a stall of a core and the rest. The
# recording's start is known to a few tenths of a second (the stalls' ends came 0.1 to 0.35 s
# after the cuts in trial runs), hence the window.
sort_cuts() {
  awk -v start="$2" 'FILENAME == ARGV[1] { stall[++n] = $1; next }
    /^cut of/ { t = start + $6; hit = 0
      for (i = 1; i <= n; i++) if (stall[i] > t - 0.3 && stall[i] < t + 0.6) hit = 1
      if (hit) machine++; else ours++ }
    END { printf "%d %d\n", machine + 0, ours + 0 }' "$e2e_dir/stalls.txt" "$1"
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
  wait_for_speech 'starting to reed now\.$'
  record_aligned "$3"
  [ -n "${2:-}" ] && eval "$2"
  wait_for_speech $'\tstopping reeding now.$' 90
  sleep 0.5
  kill "$velnor_pid"; wait "$velnor_pid" 2>/dev/null || true
}

start_display
start_sound_server
"$watch" >"$e2e_dir/stalls.txt" 2>"$e2e_dir/watch.err" &
e2e_pids+=($!)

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

# The scan itself: a reading frozen five times for a moment while the sentence is spoken has
# dropouts (a freeze that falls into a pause between words makes none).
printf 'A sentence that goes on and on and on and on while the program is frozen for a moment now and then.\r\n' >"$e2e_dir/frozen.txt"
latency_wish=
read_aloud "$e2e_dir/frozen.txt" "wait_for_speech 'A sentence that goes on'; sleep 0.3
  for _ in 1 2 3 4 5; do kill -STOP \$velnor_pid; sleep 0.1; kill -CONT \$velnor_pid; sleep 0.4; done" "$e2e_dir/frozen.wav"
kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
frozen=$(count_cuts "$e2e_dir/frozen.wav" 2>/dev/null)
[ "$frozen" -ge 1 ] || fail "the scan missed the dropouts of a reading frozen five times"
echo "the scan finds $frozen dropout(s) in a reading frozen five times for 100 ms"
echo "the watchdog: $(cat "$e2e_dir/watch.err")"

: >"$e2e_dir/totals.txt"
for round in $(seq "$rounds"); do
  for latency_wish in "" 45; do
    read_aloud "$e2e_dir/long.txt" 'sleep 3; pactl list sink-inputs >"$e2e_dir/inputs.txt"' "$e2e_dir/busy.wav"
    kill "$e2e_recorder"; wait "$e2e_recorder" 2>/dev/null || true
    buffered=$(awk '/Buffer Latency:/ { print $3; exit }' "$e2e_dir/inputs.txt")
    minutes=$(sox --i -D "$e2e_dir/busy.wav" | awk '{ print $1 / 60 }')
    cuts=$(count_cuts "$e2e_dir/busy.wav" 2>"$e2e_dir/cuts.txt")
    read -r in_stalls others < <(sort_cuts "$e2e_dir/cuts.txt" "$recording_start")
    stalls=$(awk -v a="$recording_start" -v b="$(cut -d' ' -f1 /proc/uptime)" '$1 >= a && $1 <= b' "$e2e_dir/stalls.txt" | wc -l)
    printf 'round %d  latency wish %-7s buffering at the server %6s us  dropouts %3d in %.2f min: %d at a stalled core (%d core stalls), %d others\n' \
      "$round" "${latency_wish:-velnor}" "${buffered:-none}" "$cuts" "$minutes" "$in_stalls" "$stalls" "$others"
    echo "${latency_wish:-velnor} $cuts $in_stalls $others $minutes" >>"$e2e_dir/totals.txt"
  done
done
awk '{ d[$1] += $2; s[$1] += $3; o[$1] += $4; m[$1] += $5 }
  END { for (k in d) printf "latency wish %-7s in all: %d dropouts in %.1f min, %d of them at a stalled core, %d others\n", k, d[k], m[k], s[k], o[k] }' \
  "$e2e_dir/totals.txt"

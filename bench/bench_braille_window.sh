#!/usr/bin/env bash
# Key press to braille display updated, in the real program: Velnor on Xvfb with a real BRLTTY
# and its Virtual driver, a 40-cell display played on the driver's socket. Each round presses
# Down with xdotool and times the moment the display receives the next line; the figure
# includes starting xdotool, the X server, Qt, Velnor, BrlAPI, BRLTTY and the driver's socket.
# Usage: bench/bench_braille_window.sh build/velnor [KEYS]
set -euo pipefail
velnor=$(realpath "$1")
keys=${2:-100}
here=$(cd "$(dirname "$0")/../tests/e2e" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"
start_display
. "$here/braille_lib.sh"
start_brltty
shows '^[Nn]o screen$'

lines=""
for i in $(seq $((keys + 1))); do lines+="line number $i\r\n"; done
start_on "$lines"
shows '^line number 1$'
focus_window '^Velnor$'
: >"$brl/times"
for i in $(seq 2 $((keys + 1))); do
  t0=$(date +%s.%N)
  xdotool key Down
  for _ in $(seq 400); do grep -q $'\t'"line number $i *\$" "$brl/visual.times" && break; sleep 0.005; done
  t1=$(grep -m1 $'\t'"line number $i *\$" "$brl/visual.times" | cut -f1)
  [ -n "$t1" ] || fail "line $i never reached the display"
  echo "$t0 $t1" >>"$brl/times"
done
stop_velnor
awk '{ print ($2 - $1) * 1000 }' "$brl/times" | sort -n | awk '
  { v[NR] = $1 }
  END { printf "key to braille display, %d keys: median %.1f ms, 90th percentile %.1f ms, max %.1f ms\n",
        NR, v[int((NR + 1) / 2)], v[int(NR * 0.9)], v[NR] }'

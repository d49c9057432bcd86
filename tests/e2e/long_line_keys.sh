#!/usr/bin/env bash
# Keys on a line of 100,000 words, pressed faster than the line can be shown: Down, End, x,
# Down with 100 ms and with 20 ms between them; each is applied in the order pressed, so the x
# ends the long line, and the saved file holds it there and nothing else changed.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
start_sound_server
mkdir -p "$HOME/Documents"
file="$HOME/Documents/long.txt"
/usr/bin/python3 -c "
import sys
words = ' '.join('word%d' % (i % 1000) for i in range(100000))
open(sys.argv[1], 'w', newline='').write('short line\r\n' + words + '\r\nlast line\r\n')
" "$file"

for delay in 100 20; do
  cp "$file" "$e2e_dir/before"
  : >"$e2e_dir/speech.log"
  VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$file" 2>"$e2e_dir/velnor.err" &
  pid=$!
  e2e_pids+=($pid)
  wait_for_speech $'\tFile is loaded$'
  sleep 0.5
  focus_window '^Velnor$'
  xdotool key --delay "$delay" Down End x Down
  wait_for_speech $'\tlast line$'
  sleep 0.5
  press ctrl+s
  wait_for_speech 'Overwrite existing file\?'
  sleep 0.5
  press_in_box y
  wait_for_speech 'already exists'
  sleep 0.5
  before_inode=$(stat -c %i "$file")
  press_in_box y
  for _ in $(seq 200); do [ "$(stat -c %i "$file")" != "$before_inode" ] && break; sleep 0.05; done
  /usr/bin/python3 - "$e2e_dir/before" "$file" <<'PY' || fail "keys at ${delay} ms were not applied in order"
import sys
before = open(sys.argv[1], 'rb').read().split(b'\r\n')
after = open(sys.argv[2], 'rb').read().split(b'\r\n')
expected = list(before)
expected[1] = before[1] + b'x'
if after != expected:
    for i, (a, b) in enumerate(zip(after, expected)):
        if a != b:
            print('line %d: ...%r, expected ...%r' % (i + 1, a[-40:], b[-40:]), file=sys.stderr)
    sys.exit(1)
PY
  cp "$e2e_dir/before" "$file"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "keys ${delay} ms apart: applied in order"
done

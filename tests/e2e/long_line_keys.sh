#!/usr/bin/env bash
# Keys on a line of 100,000 words, pressed faster than the line can be shown: Down, End, x,
# Down with 100 ms and with 20 ms between them; each is applied in the order pressed, so the x
# ends the long line, and the saved file holds it there and nothing else changed.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
export HOME="$e2e_dir"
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
  start_velnor "$file"
  xdotool key --delay "$delay" Down End x Down
  hear '^last line$'
  press ctrl+s
  hear 'Overwrite existing file\?'
  answer y
  hear 'already exists'
  before_inode=$(stat -c %i "$file")
  answer y
  wait_until 10 sh -c '[ "$(stat -c %i "$1")" != "$2" ]' - "$file" "$before_inode" || fail "keys at ${delay} ms: the file was not saved"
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
  stop_velnor
  echo "keys ${delay} ms apart: applied in order"
done

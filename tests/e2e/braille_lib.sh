# A private BRLTTY with its Virtual driver, and a braille display played on its socket
# (braille_display.py): start, plug, read what the display shows, press its keys. Needs lib.sh
# first, and $here as the folder of these scripts.
command -v brltty >/dev/null || fail "brltty is not installed (scripts/deps --test)"

# A private BRLTTY: its own API socket number, pid file, folders and no screen driver, in
# the foreground, never the system's.
api=$((300 + $$ % 600))
while [ -e "/var/lib/BrlAPI/$api" ]; do api=$((api + 1)); done
brl="$e2e_dir/brl"
mkdir -p "$brl/updatable" "$brl/writable"
mkfifo "$brl/keys"
export BRLAPI_HOST=":$api"
start_brltty() {
  rm -f "$brl/vr.sock" "$brl/visual"
  brltty -n -e -l info,server -b vr -d "server:$brl/vr.sock" -x no -s no -A "auth=none,host=:$api" \
    -f /dev/null -F "$brl/prefs" -P "$brl/pid" -U "$brl/updatable" -W "$brl/writable" \
    >>"$brl/brltty.log" 2>&1 &
  brltty_pid=$!
  e2e_pids+=($brltty_pid)
  for _ in $(seq 100); do [ -S "$brl/vr.sock" ] && break; sleep 0.05; done
  plug_display 40
}
# A display of $1 cells plugged into the running driver.
plug_display() {
  /usr/bin/python3 "$here/braille_display.py" "$brl/vr.sock" "$brl" "$1" 2>>"$brl/display.err" &
  player_pid=$!
  e2e_pids+=($player_pid)
}
stop_brltty() {
  kill "$brltty_pid" "$player_pid" 2>/dev/null || true
  wait "$brltty_pid" "$player_pid" 2>/dev/null || true
}
# Opened here for reading and writing, the keys pipe stays open between keys.
exec 7<>"$brl/keys"

# Waits up to 10 s for the display's text (trailing blanks dropped) to match the regex $1.
shows() {
  local _ now
  for _ in $(seq 200); do
    now=$(sed 's/ *$//' "$brl/visual" 2>/dev/null || true)
    [[ "$now" =~ $1 ]] && return 0
    sleep 0.05
  done
  { echo "--- the display's changes"; cat "$brl/visual.log"; echo "--- brltty"; tail -20 "$brl/brltty.log"; } >&2
  fail "the display shows '$now', not '$1'"
}
# Waits for the display to show exactly the text $1 (trailing blanks aside).
shows_text() { shows "^$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g; s/ *$//')\$"; }
# The dots of cell $1 (1-based) on the display.
cell() { cut -d'|' -f"$1" "$brl/braille"; }
display_key() { echo "$1" >&7; }

#!/usr/bin/env bash
# velnor-record stopped mid-run by SIGTERM, by Ctrl+C (SIGINT to its whole process group, as a
# terminal sends it) or by two SIGTERMs in a row: it ends by that signal, says what it
# finished, leaves no encoder running, and every playlist names a complete sound file: an
# MP3 file that lame finished (its Xing/Info tag is written last) or a WAV file whose header
# sox reads, never a WAV file beside its MP3 file.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

# Sixty chapters of eight sentences: long enough to be stopped in the middle.
for c in $(seq 60); do
  echo "Chapter $c"
  for s in $(seq 8); do echo "This is sentence $s of chapter $c, which goes on for a while so that it takes some time."; done
done > "$work/book.txt"

check_set() { # label folder
  local label=$1 dir=$2 m3u sound base
  pgrep -f "$dir/" >/dev/null && fail "$label: a process still works on $dir: $(pgrep -af "$dir/")"
  ls "$dir"/*.m3u >/dev/null 2>&1 || fail "$label: no playlist at all"
  for m3u in "$dir"/*.m3u; do
    sound="$dir/$(tr -d '\r' < "$m3u")"
    [ -f "$sound" ] || fail "$label: $(basename "$m3u") names a missing file"
    case $sound in
      *.mp3)
        head -c 4096 "$sound" | grep -aq 'Xing\|Info' || fail "$label: $(basename "$sound") was not finished by lame"
        lame --quiet --decode "$sound" "$work/decoded.wav" || fail "$label: $(basename "$sound") does not decode" ;;
      *.wav)
        soxi -D "$sound" >/dev/null || fail "$label: sox cannot read $(basename "$sound")" ;;
      *) fail "$label: $(basename "$m3u") names $sound" ;;
    esac
  done
  for sound in "$dir"/*.mp3 "$dir"/*.wav; do
    [ -e "$sound" ] || continue
    base=${sound%.*}
    [ -f "$base.m3u" ] || fail "$label: $(basename "$sound") has no playlist"
    [[ $sound == *.wav && -e $base.mp3 ]] && fail "$label: $(basename "$sound") stands beside its MP3 file"
    grep -qxF "  $(basename "$sound")" "$work/out" || fail "$label: $(basename "$sound") not listed on standard output"
  done
  return 0
}

# label, signal, whom (process or group), how many times, the exit status expected
while read -r label signal whom times expected; do
  dir="$work/$label"
  setsid "$record" "$work/book.txt" --to "$dir" >"$work/out" 2>"$work/err" &
  pid=$!
  # Stop it once a few chapters are MP3 files, while later ones are being made.
  for _ in $(seq 600); do
    [ "$(ls "$dir"/*.mp3 2>/dev/null | wc -l)" -ge 3 ] && break
    kill -0 "$pid" 2>/dev/null || fail "$label: velnor-record ended before it could be stopped"
    sleep 0.1
  done
  target=$pid
  [ "$whom" = group ] && target=-$(ps -o pgid= -p "$pid" | tr -d ' ')
  for _ in $(seq "$times"); do kill "-$signal" -- "$target"; sleep 0.05; done
  rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq "$expected" ] || fail "$label: exit status $rc, not $expected"
  grep -q "stopped by SIG$signal at line" "$work/err" || fail "$label: the stop is not told"
  grep -q "finished: .* file(s), !00001_Chapter1.mp3 to " "$work/err" || fail "$label: what was finished is not told"
  # The file the stop cut short is named; a stop that came as a chapter's file was being
  # closed at the next heading cut none.
  if ! grep -q "is complete but ends where reading stopped" "$work/err"; then
    at=$(sed -n 's/.*stopped by SIG[A-Z]* at line \([0-9]*\) of.*/\1/p' "$work/err")
    sed -n "$((at - 1))p" "$work/book.txt" | grep -q '^Chapter ' ||
      fail "$label: stopped at line $at, within a chapter, and the cut file is not named"
  fi
  check_set "$label" "$dir"
  count=$(ls "$dir"/*.m3u | wc -l)
  [ "$count" -lt 61 ] || fail "$label: not stopped mid-run ($count files)"
  if [ "$times" -eq 1 ]; then
    # One signal lets the conversions finish: every file became an MP3 file.
    ls "$dir"/*.wav >/dev/null 2>&1 && fail "$label: WAV files left after one signal: $(ls "$dir"/*.wav)"
  fi
done <<'CASES'
term TERM process 1 143
ctrl-c INT group 1 130
term-twice TERM process 2 143
CASES
echo "ok"

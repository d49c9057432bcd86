#!/usr/bin/env bash
# velnor-record makes one MP3 file per chapter with its playlist; every MP3 file decodes to
# real speech and no WAV file is left.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

"$record" "$work/scripture.txt" --to "$work/set" --verse-filter --rate 5 >"$work/out" 2>"$work/err" ||
  fail "velnor-record exited with $?"

cd "$work/set"
expected='!00001_Genesis1 !00002_Genesis2 !00003_Exodus1'
for base in $expected; do
  [ -f "$base.mp3" ] || fail "missing $base.mp3 (have: $(ls))"
  [ "$(cat "$base.m3u")" = "$base.mp3"$'\r' ] || fail "playlist $base.m3u holds '$(cat "$base.m3u")'"
  grep -qxF "  $base.mp3" "$work/out" || fail "$base.mp3 not listed on standard output"
done
[ "$(ls | wc -l)" -eq 7 ] || fail "unexpected files: $(ls)"
[ -f scripture.m3u8 ] || fail "no book playlist: $(ls)"
ls ./*.wav >/dev/null 2>&1 && fail "WAV files left: $(ls ./*.wav)"
grep -qx "Folder: $work/set" "$work/out" || fail "folder not named: $(cat "$work/out")"
# Standard error is a file here: no progress bar, one summary line.
[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q "^velnor-record: recorded scripture.txt into 3 MP3 file(s) in $work/set (" "$work/err" ||
  fail "standard error is not one summary line"
grep -q $'\r\|\[#' "$work/err" && fail "a progress bar went to a file"

for base in '!00001_Genesis1' '!00002_Genesis2' '!00003_Exodus1'; do
  lame --quiet --decode "$base.mp3" "$work/$base.wav" || fail "$base.mp3 does not decode"
  read -r seconds rms < <(sound_stats "$work/$base.wav")
  awk -v s="$seconds" -v r="$rms" 'BEGIN { exit !(s > 2 && r > 0.01) }' ||
    fail "$base.mp3 is too short or silent: $seconds s, RMS $rms"
done
# The text begins with its first chapter: no file of blanks alone before it.
ls '!00000_'* >/dev/null 2>&1 && fail "a file without speech was kept: $(ls)"

# On a terminal the bar is drawn, redrawn in place, and ends at 100%.
script -qec "$(printf '%q ' "$record" "$work/scripture.txt" --to "$work/tty" --wave --verse-filter)" /dev/null \
  >"$work/tty.out" 2>&1 || fail "velnor-record on a terminal exited with $?"
grep -aq $'\r\\[#*\\.*\\] *[0-9]*%' "$work/tty.out" && grep -aq '\] 100%' "$work/tty.out" ||
  fail "no progress bar on a terminal: $(cat -v "$work/tty.out")"
echo "ok"

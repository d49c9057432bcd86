#!/usr/bin/env bash
# velnor-record with --wave keeps the WAV files and starts no encoder; an encoder that fails
# leaves its WAV file and is named; a missing file or an unwritable folder is an error.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

fake_lame 0
PATH="$work/bin:$PATH" "$record" "$work/scripture.txt" --to "$work/wave" --wave --verse-filter \
  >"$work/out" 2>"$work/err" || fail "--wave exited with $?"
[ -e "$work/lame-ran" ] && fail "an encoder ran for WAV files: $(cat "$work/lame-ran")"
for base in '!00001_Genesis1' '!00002_Genesis2' '!00003_Exodus1'; do
  [ -f "$work/wave/$base.wav" ] || fail "missing $base.wav"
  [ "$(cat "$work/wave/$base.m3u")" = "$base.wav"$'\r' ] || fail "playlist of $base names $(cat "$work/wave/$base.m3u")"
  read -r seconds rms < <(sound_stats "$work/wave/$base.wav")
  awk -v s="$seconds" -v r="$rms" 'BEGIN { exit !(s > 2 && r > 0.01) }' || fail "$base.wav: $seconds s, RMS $rms"
done
ls "$work/wave"/*.mp3 >/dev/null 2>&1 && fail "MP3 files made in WAV mode"

fake_lame 1
rc=0
PATH="$work/bin:$PATH" "$record" "$work/scripture.txt" --to "$work/failing" --verse-filter >"$work/out" 2>"$work/err" || rc=$?
[ "$rc" -ne 0 ] || fail "a failing encoder was reported as success"
[ -s "$work/lame-ran" ] || fail "the failing encoder never ran"
grep -q "failed on 3 file(s), which stay WAV files" "$work/err" || fail "the failure was not told"
grep -q '!00002_Genesis2.wav' "$work/err" || fail "the failed files are not named"
[ -f "$work/failing/!00002_Genesis2.wav" ] || fail "the WAV file of a failed conversion is gone"
ls "$work/failing"/*.mp3 >/dev/null 2>&1 && fail "a failed conversion left an MP3 file"

rc=0
"$record" "$work/no-such.txt" --to "$work/x" 2>"$work/err" || rc=$?
[ "$rc" -ne 0 ] && grep -q "cannot read the file" "$work/err" || fail "a missing file: rc $rc"
rc=0
"$record" "$work/scripture.txt" --to "$work/scripture.txt/sub" 2>"$work/err" || rc=$?
[ "$rc" -ne 0 ] && grep -q "cannot write into the folder" "$work/err" || fail "an unwritable folder: rc $rc"
echo "ok"

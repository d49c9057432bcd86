#!/usr/bin/env bash
# A chapter that would make a WAV file bigger than the limit goes on in the next numbered file
# of the same chapter, each with its playlist and a header that gives the right length. The
# limit is lowered to about three seconds of sound instead of the WAV format's 4 GiB.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

limit=132300 # three seconds of 16-bit mono at 22050 Hz
"$record" "$work/scripture.txt" --to "$work/whole" --wave --verse-filter >"$work/out" 2>"$work/err" ||
  fail "the unsplit run exited with $?"
# Run from a copy in a folder of its own, from an empty working folder: nothing may be written
# but into --to (no index or temporary file that runs side by side would share).
mkdir "$work/prog" "$work/cwd"
cp "$record" "$work/prog/"
touch "$work/before"
(cd "$work/cwd" && VELNOR_MAX_WAV_BYTES=$limit "$work/prog/velnor-record" "$work/scripture.txt" --to "$work/split" \
  --wave --verse-filter >"$work/out" 2>"$work/err") || fail "the split run exited with $?"
written=$(find "$work/prog" "$work/cwd" -mindepth 1 -newer "$work/before")
[ -z "$written" ] || fail "written outside --to: $written"

# Every file: a playlist naming it, a header that matches the file's size, listed as made.
cd "$work/split"
numbers=()
for wav in ./*.wav; do
  base=$(basename "$wav" .wav)
  numbers+=("${base:1:5}")
  [ "$(cat "$base.m3u")" = "$base.wav"$'\r' ] || fail "playlist $base.m3u holds '$(cat "$base.m3u")'"
  soxi -s "$wav" >/dev/null || fail "sox cannot read $base.wav"
  wav_whole "$wav" || fail "$base.wav: its header does not match its size"
  grep -qxF "  $base.wav" "$work/out" || fail "$base.wav not listed on standard output"
done
# Numbered 1, 2, 3, ... without a gap, in the order they were made (0 was the breath before the
# first chapter, not kept).
for i in "${!numbers[@]}"; do
  [ "$((10#${numbers[$i]}))" -eq "$((i + 1))" ] || fail "files numbered ${numbers[*]}"
done

# Per chapter: several files, none much past the limit, together as long as the unsplit one.
for chapter in Genesis1 Genesis2 Exodus1; do
  parts=(./!?????_"$chapter".wav)
  [ "${#parts[@]}" -ge 2 ] || fail "$chapter was not split: $(ls)"
  total=0
  for i in "${!parts[@]}"; do
    size=$(stat -c %s "${parts[$i]}")
    [ "$size" -lt $((limit + 22050 * 2 * 15)) ] || fail "${parts[$i]} has $size bytes"
    [ "$i" -lt $((${#parts[@]} - 1)) ] && { [ "$size" -ge "$limit" ] || fail "${parts[$i]} was closed at $size bytes, before it was full"; }
    total=$(awk -v t="$total" -v d="$(soxi -D "${parts[$i]}")" 'BEGIN { print t + d }')
  done
  whole=$(soxi -D "$work/whole/"!?????_"$chapter".wav)
  # Each closed file ends with two short blanks; no sentence may be lost or doubled.
  awk -v t="$total" -v w="$whole" -v n="${#parts[@]}" 'BEGIN { exit !(t >= w - 0.5 && t <= w + n * 1.5) }' ||
    fail "$chapter: $total s in ${#parts[@]} files, $whole s unsplit"
done
echo "ok"

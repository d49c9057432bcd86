#!/usr/bin/env bash
# A book held on one line (no line end at all) is recorded a sentence at a time, its last
# sentence included; a sentence too long for what is left of a sound file goes on in the next
# numbered file within the sentence, and no sound is lost. The size at which a file goes on is
# lowered to three seconds of sound instead of the WAV format's 4 GiB.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
cd "$work"

long="The long sentence"
for i in $(seq 1 70); do long+=" goes on and on"; done # over 1,000 characters, no comma
printf 'First comes one short sentence. %s. Then another short one! And the very last sentence here.' "$long" >book.txt
"$record" book.txt --to whole --wave >out 2>err || fail "the unsplit run exited with $?"
VELNOR_SPEECH_LOG="$work/log" VELNOR_MAX_WAV_BYTES=132300 "$record" book.txt --to split --wave >out 2>err ||
  fail "the split run exited with $?"

# Recorded a sentence at a time, the last one last.
recorded=$(awk -F'\t' '$5 ~ /\.wav$/ && $6 !~ /^ *$/ {print $5 "\t" $6}' log)
for sentence in "First comes one short sentence." "Then another short one!"; do
  grep -qF "$sentence" <<<"$recorded" || fail "'$sentence' was not recorded on its own: $recorded"
done
[ "$(tail -n 1 <<<"$recorded" | cut -f2)" = "And the very last sentence here." ] ||
  fail "the last sentence is not the last thing recorded: $(tail -n 3 <<<"$recorded")"
# The long sentence, in parts, went into more than one file.
files=$(grep -F "goes on and on" <<<"$recorded" | cut -f1 | sort -u | wc -l)
[ "$files" -ge 2 ] || fail "the long sentence stayed in one file: $recorded"

# Every file whole; together as long as the unsplit recording (two short blanks per file).
cd split
total=0
n=0
for wav in ./*.wav; do
  soxi -s "$wav" >/dev/null || fail "sox cannot read $wav"
  wav_whole "$wav" || fail "$wav: its header does not match its size"
  total=$(awk -v t="$total" -v d="$(soxi -D "$wav")" 'BEGIN { print t + d }')
  n=$((n + 1))
done
whole=$(soxi -D "$work/whole/"*.wav)
awk -v t="$total" -v w="$whole" -v n="$n" 'BEGIN { exit !(t >= w - 0.5 && t <= w + n * 1.5) }' ||
  fail "$total s in $n files, $whole s unsplit"
echo "$n files, $total s, unsplit $whole s"
echo "ok"

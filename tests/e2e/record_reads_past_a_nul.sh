#!/usr/bin/env bash
# velnor-record on a text with a NUL byte in line 3 reads the whole text: the lines after the
# NUL are spoken into the recording, which is as long as the same text with a space there.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

make_text() { # the byte in line 3
  for i in $(seq 1 40); do
    if [ "$i" -eq 3 ]; then printf 'Line three before the byte%bafter the byte.\r\n' "$1"
    else printf 'Line %s of a text that goes on.\r\n' "$i"; fi
  done
}
make_text '\0' > "$work/nul.txt"
make_text ' ' > "$work/space.txt"
[ "$(tr -cd '\0' < "$work/nul.txt" | wc -c)" -eq 1 ] || fail "the fixture holds no NUL"

seconds_of() { # folder
  local total=0 f
  for f in "$1"/*.wav; do total=$(awk -v t="$total" -v s="$(sound_stats "$f" | cut -d' ' -f1)" 'BEGIN { print t + s }'); done
  echo "$total"
}
for name in nul space; do
  VELNOR_SPEECH_LOG="$work/$name.log" "$record" "$work/$name.txt" --to "$work/$name" --wave --rate 10 \
    >"$work/out" 2>"$work/err" || fail "$name.txt: exit $?"
done
grep -q 'after the byte' "$work/nul.log" || fail "the rest of line 3 was not read"
grep -E -q $'\tLine +4 +0 +of' "$work/nul.log" || fail "the last line was not read" # digits are read one by one
with=$(seconds_of "$work/nul")
without=$(seconds_of "$work/space")
awk -v a="$with" -v b="$without" 'BEGIN { exit !(a > 0.97 * b && a < 1.03 * b) }' ||
  fail "recorded $with s with the NUL, $without s with a space"
echo "recorded $with s with the NUL, $without s with a space"

#!/usr/bin/env bash
# Two velnor-record runs into the same folder at once never share a file number: every sound
# file of both books is there under a number of its own, and each playlist names its file.
# The runs race for the numbers, so a few rounds are made.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
cd "$work"
cp scripture.txt a.txt
cp scripture.txt b.txt # the same chapters, so the same chapter names
for round in $(seq 1 8); do
  rm -rf shared
  mkdir shared
  "$record" a.txt --to shared --wave --verse-filter >out.a 2>err.a &
  first=$!
  "$record" b.txt --to shared --wave --verse-filter >out.b 2>err.b || fail "round $round: b.txt exited with $?"
  wait $first || { cp err.a err; fail "round $round: a.txt exited with $?"; }
  cd shared
  wavs=(./*.wav)
  [ ${#wavs[@]} -eq 6 ] || fail "round $round: ${#wavs[@]} sound files, not 3 of each book: $(ls)"
  numbers=$(printf '%s\n' "${wavs[@]}" | cut -c3-8 | sort -u | wc -l)
  [ "$numbers" -eq 6 ] || fail "round $round: two files share a number: $(ls)"
  for run in a b; do
    while IFS= read -r name; do
      [ -s "$name" ] || fail "round $round: $run listed $name, which is missing or empty"
      case $name in *.m3u) [ "$(tr -d '\r' <"$name")" = "${name%.m3u}.wav" ] || fail "round $round: $name names $(cat "$name")" ;; esac
    done < <(grep '^  ' ../out.$run | sed 's/^  //')
  done
  cd ..
done
echo "ok"

#!/usr/bin/env bash
# velnor-record on a disk that fills up names the file it could not write, exits with an
# error and lists only whole files, in WAV and in MP3 mode; a run it refuses (an empty text,
# no encoder) leaves no folder behind.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
record=$(realpath "$record")

# ---- refusals create nothing
: >"$work/empty.txt"
"$record" "$work/empty.txt" --to "$work/refused/set" --wave >"$work/out" 2>"$work/err" &&
  fail "an empty text was recorded"
[ -e "$work/refused" ] && fail "refusing an empty text made $(find "$work/refused")"
mkdir "$work/nobin"
PATH="$work/nobin" "$record" "$work/scripture.txt" --to "$work/refused/set" >"$work/out" 2>"$work/err" &&
  fail "recorded MP3 files without an encoder"
grep -q "lame" "$work/err" || fail "the missing encoder was not named"
[ -e "$work/refused" ] && fail "refusing without an encoder made $(find "$work/refused")"

# ---- a small disk
disk="$work/disk"
small_disk "$disk" 1m

# Ten chapters of a few seconds each: far more than 1 MB of WAV.
for c in $(seq 1 10); do
  printf 'Chapter %d\r\nThis is chapter %d, and it holds a sentence of some length, so that it takes a while to say.\r\nA second sentence follows it here.\r\n' "$c" "$c"
done >"$work/book.txt"

for mode in wave mp3; do
  rm -rf "${disk:?}"/*
  args=("$work/book.txt" --to "$disk/$mode" --rate 0)
  [ $mode = wave ] && args+=(--wave)
  status=0
  "$record" "${args[@]}" >"$work/out" 2>"$work/err" || status=$?
  [ $status -ne 0 ] || fail "$mode: exit 0 on a full disk"
  grep -q "cannot write the sound file $disk/$mode/!000" "$work/err" || fail "$mode: the failing file is not named"
  cd "$disk/$mode"
  listed=$(grep '^  ' "$work/out" | sed 's/^  //')
  [ -n "$listed" ] || fail "$mode: nothing listed, though the first files fit"
  while IFS= read -r name; do
    [ -s "$name" ] || fail "$mode: $name is listed but empty or missing"
    case $name in
    *.wav)
      wav_whole "$name" || fail "$mode: $name: its header does not match its size"
      ;;
    *.mp3) lame --quiet --decode "$name" "$work/decoded.wav" || fail "$mode: $name does not decode" ;;
    *.m3u)
      named=$(tr -d '\r' <"$name")
      grep -qxF "$named" <<<"$listed" || fail "$mode: $name names $named, which is not listed"
      ;;
    esac
  done <<<"$listed"
  for playlist in ./*.m3u; do
    [ -e "$playlist" ] || continue
    named=$(tr -d '\r' <"$playlist")
    [ -s "$named" ] || fail "$mode: $playlist names the missing or empty $named"
  done
  cd "$work"
  echo "$mode: exit $status, $(grep -c '^  ' "$work/out") whole files listed"
done
echo "ok"

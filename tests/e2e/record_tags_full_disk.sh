#!/usr/bin/env bash
# A disk that is full while the tags are written: velnor-record names the file it could not
# tag, exits with an error, and every file a playlist names is still whole, with the tags it
# had; no copy made for tagging is left behind.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
record=$(realpath "$record")

disk="$work/disk"
small_disk "$disk" 16m

# Three chapters of some twenty seconds: MP3 files of tens of kilobytes each.
for c in 1 2 3; do
  printf 'Chapter %d\n' "$c"
  for s in $(seq 6); do printf 'This is sentence %d of chapter %d, which goes on for a while so that it takes some time to say.\n' "$s" "$c"; done
done >"$work/book.txt"
"$record" "$work/book.txt" --to "$disk/set" --rate 0 >"$work/out" 2>"$work/err" || fail "the first run exited with $?"
before=$(cd "$disk/set" && md5sum ./*.mp3)

# The disk filled up but for a few kilobytes: the tags of the kept files are written again at
# the end of a resumed run, and no copy of a file fits.
avail=$(df --output=avail -k "$disk" | tail -1)
dd if=/dev/zero of="$disk/filler" bs=1k count=$((avail - 24)) status=none 2>/dev/null || true
status=0
"$record" "$work/book.txt" --to "$disk/set" --rate 0 --resume >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "exit 0 though no tag could be written"
grep -q "cannot write the sound file $disk/set/!00001_Chapter1.mp3; the disk may be full" "$work/err" ||
  fail "the file that could not be tagged is not named"
cd "$disk/set"
ls -A | grep -q '^\.velnor-tagging' && fail "a copy made for tagging was left: $(ls -A)"
[ "$(md5sum ./*.mp3)" = "$before" ] || fail "the files changed though no tag could be written"
for list in ./*.m3u ./*.m3u8; do
  [ -e "$list" ] || continue
  while IFS= read -r named; do
    named=${named%$'\r'}
    case $named in '#'* | '') continue ;; esac
    lame --quiet --decode "$named" "$work/decoded.wav" || fail "$list names $named, which does not decode"
  done <"$list"
done
album=$(/usr/bin/python3 -c 'import mutagen, sys; print(mutagen.File(sys.argv[1]).tags["TALB"])' '!00002_Chapter2.mp3')
[ "$album" = "book" ] || fail "the tags of the first run are gone: album $album"
cd "$work"
echo "ok"

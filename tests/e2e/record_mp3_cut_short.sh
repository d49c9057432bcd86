#!/usr/bin/env bash
# LAME exits 0 even when its last write failed on a full disk. velnor-record trusts an MP3
# file only when it is whole: on a disk just too small for the last bytes of the MP3 file the
# WAV file stays, its playlist names it, the file is named and the exit is not 0; with
# room for the whole MP3 file (and the copy of it its tags are written into) the same book
# becomes its MP3 file, its sound lame's own.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
record=$(realpath "$record")

for i in $(seq 1 12); do
  printf 'This is sentence %d of a book without chapters, long enough to fill a few pages of MP3.\r\n' "$i"
done >"$work/book.txt"
"$record" "$work/book.txt" --to "$work/wave" --wave --rate 0 >"$work/out" 2>"$work/err" || fail "the WAV run exited with $?"
wav="$work/wave/!00000_book.txt.wav"
[ -s "$wav" ] || fail "no WAV file: $(ls "$work/wave")"
# The recorder's own arguments at the default quality.
lame --quiet -mm -q1 -v -b0 -F -B32 "$wav" "$work/whole.mp3" || fail "lame failed on the WAV file"
page=4096
pages() { echo $((($1 + page - 1) / page)); }
wav_pages=$(pages "$(stat -c %s "$wav")")
mp3_pages=$(pages "$(stat -c %s "$work/whole.mp3")")
[ "$mp3_pages" -ge 2 ] || fail "the MP3 file is too small to cut: $(stat -c %s "$work/whole.mp3") bytes"

disk="$work/disk"

# The WAV file, the playlist's page, and all of the MP3 file but its last page; then all of it.
# Room for the WAV file and an MP3 file one page short of whole; then room for the whole MP3
# file and the copy of it that its tags are written into before it replaces the file.
for spare in 0 $((mp3_pages + 2)); do
  size=$(((wav_pages + 1 + mp3_pages - 1 + spare) * page))
  small_disk "$disk" "$size"
  status=0
  "$record" "$work/book.txt" --to "$disk/set" --rate 0 >"$work/out" 2>"$work/err" || status=$?
  cd "$disk/set"
  if [ $spare = 0 ]; then
    [ $status -ne 0 ] || fail "exit 0 with an MP3 file cut short ($(ls -l))"
    grep -q '!00000_book.txt.wav' "$work/err" || fail "the file that stayed WAV is not named"
    [ ! -e '!00000_book.txt.mp3' ] || fail "the cut-short MP3 file was left"
    [ "$(sox "$wav" -t raw - | md5sum)" = "$(sox '!00000_book.txt.wav' -t raw - | md5sum)" ] ||
      fail "the WAV file was not kept whole"
    [ "$(tr -d '\r' <'!00000_book.txt.m3u')" = '!00000_book.txt.wav' ] || fail "the playlist names $(cat '!00000_book.txt.m3u')"
  else
    [ $status -eq 0 ] || fail "exit $status with room for the whole MP3 file"
    [ ! -e '!00000_book.txt.wav' ] || fail "the WAV file stayed beside a whole MP3 file"
    # Its sound is lame's own; the ID3v2 tag in front of it is ours.
    cp '!00000_book.txt.mp3' "$work/untagged.mp3"
    /usr/bin/python3 -c 'import mutagen.id3, sys; mutagen.id3.delete(sys.argv[1])' "$work/untagged.mp3"
    cmp -s "$work/whole.mp3" "$work/untagged.mp3" || fail "the MP3 file differs from lame's own"
  fi
  cd "$work"
  umount "$disk"
  echo "$size bytes of disk: exit $status"
done
echo "ok"

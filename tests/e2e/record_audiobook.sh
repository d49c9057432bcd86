#!/usr/bin/env bash
# What velnor-record makes lands in an audiobook player as a book, read back with readers of
# its own (mutagen, ffprobe): ID3v2 tags on every MP3 file (album, chapter title, n/N, artist,
# genre, language), a RIFF INFO list in WAV files, the book playlist with the files' lengths,
# no file of breaths alone, books named as books with --one-file-per-book, an existing set
# never mixed with a new one, --resume after a kill or a stop giving what an uninterrupted run
# gives.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
py=/usr/bin/python3 # Debian's, which has mutagen

# Tags of each MP3 file in a folder, one line a file in name order: name|album|title|track|artist|genre|language
mp3_tags() {
  $py - "$1" <<'PY'
import glob, os, sys
import mutagen
for path in sorted(glob.glob(os.path.join(sys.argv[1], '*.mp3'))):
    t = mutagen.File(path).tags
    print('|'.join([os.path.basename(path)] + [str(t.get(k, '')) for k in ('TALB', 'TIT2', 'TRCK', 'TPE1', 'TCON', 'TLAN')]))
PY
}

# The book playlist checked against the folder: #EXTM3U, then per file its title and its
# length within a second of what ffprobe measures, in the order given; the file names only.
check_book_playlist() { # playlist, then the files' names in order
  local list=$1 i=0 name seconds measured
  shift
  [ "$(head -1 "$list")" = "#EXTM3U" ] || fail "$list does not begin with #EXTM3U"
  [ "$(grep -vc '^#' "$list")" -eq $# ] || fail "$list names $(grep -vc '^#' "$list") files, not $#: $(cat "$list")"
  for name in "$@"; do
    i=$((i + 1))
    [ "$(grep -v '^#' "$list" | sed -n "${i}p")" = "$name" ] || fail "$list: file $i is not $name: $(cat "$list")"
    seconds=$(grep '^#EXTINF:' "$list" | sed -n "${i}p" | sed 's/^#EXTINF:\([0-9]*\),.*/\1/')
    measured=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$(dirname "$list")/$name")
    awk -v s="$seconds" -v m="$measured" 'BEGIN { d = s - m; exit !(d < 1 && d > -1) }' ||
      fail "$list gives $name $seconds s, ffprobe measures $measured s"
  done
}

# ---- a three-chapter text: the heading lines are the titles
cat > "$work/story.txt" <<'TEXT'
Chapter 1. The Start
It began on a quiet morning, long before anyone in the village was awake.
Chapter 2. The Storm
Rain fell for three days, and the river rose over its banks.
Chapter 3. The End
When the water went down, the fields were green again.
TEXT
"$record" "$work/story.txt" --to "$work/story" --author "Jane Doe" >"$work/out" 2>"$work/err" || fail "story: exit $?"
expected="!00001_Chapter1.mp3|story|Chapter 1. The Start|1/3|Jane Doe|Audiobook|eng
!00002_Chapter2.mp3|story|Chapter 2. The Storm|2/3|Jane Doe|Audiobook|eng
!00003_Chapter3.mp3|story|Chapter 3. The End|3/3|Jane Doe|Audiobook|eng"
[ "$(mp3_tags "$work/story")" = "$expected" ] || fail "story's tags: $(mp3_tags "$work/story")"
# The text begins with its first heading: no file of breaths before it, and no playlist of one.
ls "$work/story" | grep -q '^!00000' && fail "a file without speech was kept: $(ls "$work/story")"
check_book_playlist "$work/story/story.m3u8" '!00001_Chapter1.mp3' '!00002_Chapter2.mp3' '!00003_Chapter3.mp3'
grep '^#EXTINF' "$work/story/story.m3u8" | sed 's/^#EXTINF:[0-9]*,//' | tr '\n' '|' | grep -qx 'Chapter 1. The Start|Chapter 2. The Storm|Chapter 3. The End|' ||
  fail "story.m3u8 titles: $(cat "$work/story/story.m3u8")"
grep -qxF '  story.m3u8' "$work/out" || fail "the book playlist is not listed"
# The ID3v2 tag as ffprobe reads it, the way players' libraries do.
ffprobe -v error -show_format '-of' flat "$work/story/!00002_Chapter2.mp3" | grep -q 'format.tags.track="2/3"' ||
  fail "ffprobe reads no track 2/3"

# ---- two scripture books from the KJV text: the books' full names; --title names the book
bible -f Ge1:1-Ge2:3 Exo1:1-Exo1:4 > "$work/kjv.txt"
"$record" "$work/kjv.txt" --to "$work/kjv" --verse-filter --title "The Bible" >"$work/out" 2>"$work/err" || fail "kjv: exit $?"
expected="!00001_Ge1.mp3|The Bible|Genesis 1|1/3||Audiobook|eng
!00002_Ge2.mp3|The Bible|Genesis 2|2/3||Audiobook|eng
!00003_Exo1.mp3|The Bible|Exodus 1|3/3||Audiobook|eng"
[ "$(mp3_tags "$work/kjv")" = "$expected" ] || fail "kjv's tags: $(mp3_tags "$work/kjv")"
check_book_playlist "$work/kjv/The Bible.m3u8" '!00001_Ge1.mp3' '!00002_Ge2.mp3' '!00003_Exo1.mp3'

# One file per book: named and titled after the book.
"$record" "$work/kjv.txt" --to "$work/books" --verse-filter --one-file-per-book >"$work/out" 2>"$work/err" ||
  fail "one file per book: exit $?"
expected="!00001_Genesis.mp3|kjv|Genesis|1/2||Audiobook|eng
!00002_Exodus.mp3|kjv|Exodus|2/2||Audiobook|eng"
[ "$(mp3_tags "$work/books")" = "$expected" ] || fail "one file per book: $(mp3_tags "$work/books")"

# WAV files: the same title, album and track in their RIFF INFO list.
"$record" "$work/kjv.txt" --to "$work/wave" --verse-filter --wave >"$work/out" 2>"$work/err" || fail "wave: exit $?"
info=$(ffprobe -v error -show_entries format_tags=title,album,track -of csv=p=0 "$work/wave/!00002_Ge2.wav")
[ "$info" = "Genesis 2,kjv,2/3" ] || fail "the WAV file's INFO list reads $info"
check_book_playlist "$work/wave/kjv.m3u8" '!00001_Ge1.wav' '!00002_Ge2.wav' '!00003_Exo1.wav'

# ---- an existing set is never mixed with a new one
before=$(ls "$work/kjv" | md5sum)
status=0
"$record" "$work/kjv.txt" --to "$work/kjv" --verse-filter --title "The Bible" >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "a second run into a finished set exited 0"
grep -q "already holds 4 file(s) of The Bible: .*The Bible.m3u8" "$work/err" || fail "what is there is not said"
grep -q -- "--resume" "$work/err" || fail "--resume is not offered"
[ "$(ls "$work/kjv" | md5sum)" = "$before" ] || fail "the refused run changed the folder"
# A book in one file cannot go on with the set: told so, not offered --resume.
status=0
"$record" "$work/kjv.txt" --to "$work/kjv" --verse-filter --title "The Bible" --format m4b >"$work/out" 2>"$work/err" ||
  status=$?
[ $status -ne 0 ] || fail "a book in one file into a set of that book exited 0"
grep -q "already holds 4 file(s) of The Bible" "$work/err" || fail "m4b: what is there is not said"
grep -q "m4b makes the book anew in one file and cannot go on with that recording" "$work/err" ||
  fail "m4b: not told that the book format cannot go on with the set"
if grep -q -- "give --resume" "$work/err"; then fail "m4b: --resume offered, which --format m4b refuses"; fi
[ "$(ls "$work/kjv" | md5sum)" = "$before" ] || fail "the refused m4b run changed the folder"

# ---- resume: killed mid-book, then --resume, gives what an uninterrupted run gives
for c in $(seq 1 12); do
  printf 'Chapter %d\n' "$c"
  for s in 1 2 3 4; do printf 'This is sentence %d of chapter %d, which goes on for a while so that the chapter takes some time.\n' "$s" "$c"; done
done > "$work/long.txt"
"$record" "$work/long.txt" --to "$work/whole" --rate 0 >"$work/out" 2>"$work/err" || fail "whole: exit $?"
# Starts recording long.txt into $1 in the background (its pid in $pid) and returns once $2
# MP3 files are there.
record_until() { # folder files
  "$record" "$work/long.txt" --to "$1" --rate 0 >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 600); do
    [ "$(ls "$1"/*.mp3 2>/dev/null | wc -l)" -ge "$2" ] && break
    sleep 0.05
  done
}
# Fails unless the folder $1 holds what the uninterrupted run made: files, tags, book playlist.
same_as_whole() { # folder what
  [ "$(ls -A "$1")" = "$(ls -A "$work/whole")" ] || fail "$2: $(ls -A "$1"); whole: $(ls -A "$work/whole")"
  [ "$(mp3_tags "$1")" = "$(mp3_tags "$work/whole")" ] || fail "$2, tags differ: $(mp3_tags "$1")"
  diff <(sed 's/^#EXTINF:[0-9]*,/#EXTINF:,/' "$1/long.m3u8") <(sed 's/^#EXTINF:[0-9]*,/#EXTINF:,/' "$work/whole/long.m3u8") ||
    fail "$2, book playlist differs"
  check_book_playlist "$1/long.m3u8" $(grep -v '^#' "$work/whole/long.m3u8")
}
record_until "$work/cut" 4
kill -KILL "$pid"
wait "$pid" 2>/dev/null || true
made=$(ls "$work/cut"/*.mp3 | wc -l)
[ "$made" -lt 12 ] || fail "velnor-record finished before it was killed"
status=0
"$record" "$work/long.txt" --to "$work/cut" --rate 0 >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "a run into an interrupted set went on without --resume"
"$record" "$work/long.txt" --to "$work/cut" --rate 0 --resume >"$work/out" 2>"$work/err" || fail "resume: exit $?"
same_as_whole "$work/cut" "resumed set"
for f in "$work/cut"/*.mp3; do
  lame --quiet --decode "$f" "$work/decoded.wav" || fail "$(basename "$f") does not decode after resuming"
done

# ---- resume after a stop (SIGTERM): the file the stop cut short is made again, not kept
record_until "$work/stopped" 3
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ $status -eq 143 ] || fail "stopped: exit $status, not 143"
cut=$(sed -n 's/^velnor-record: \(.*\) is complete but ends where reading stopped$/\1/p' "$work/err")
# The file the stop cut short says so in its tags, for a resume to see, and no other file does.
# A stop that lands as a chapter's file is being closed cuts none.
marked=$($py - "$work/stopped" <<'PY'
import glob, os, sys, mutagen
for p in sorted(glob.glob(os.path.join(sys.argv[1], '*.mp3'))):
    if any('ends where reading stopped' in str(f) for f in mutagen.File(p).tags.getall('COMM')):
        print(os.path.basename(p))
PY
)
[ "$marked" = "$cut" ] || fail "the file named as cut short ('$cut') is not the one tagged so ('$marked')"
"$record" "$work/long.txt" --to "$work/stopped" --rate 0 --resume >"$work/out" 2>"$work/err" || fail "resume after a stop: exit $?"
same_as_whole "$work/stopped" "resumed after a stop"
$py - "$work/stopped" <<'PY' || fail "a file still says it ends where reading stopped after the resume"
import glob, os, sys, mutagen
sys.exit(1 if any(mutagen.File(p).tags.getall('COMM') for p in glob.glob(os.path.join(sys.argv[1], '*.mp3'))) else 0)
PY

echo "ok"

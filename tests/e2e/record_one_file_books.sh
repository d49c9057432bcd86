#!/usr/bin/env bash
# velnor-record --format m4b and --format mp3-book make one file per book, read back as players
# read them (ffprobe, mutagen, eyeD3): the chapters' count, titles and starts, each start within
# 50 ms of the first sound of its heading in the decoded audio, the tags and the cover, chapters
# encoded side by side and joined unheard, a stop that finishes the book; and the
# bad inputs: a cover that is not an image, a book already there, a disk that fills while the
# M4B is written.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
record=$(realpath "$record")
py=/usr/bin/python3 # the system's, which has mutagen

# A three-chapter story with an opening before the first heading.
printf '%s\r\n' "The Lighthouse Keeper" "This story was told on a cold night." \
  "Chapter 1. The Lamp" "The lamp burned all night. The keeper watched it." \
  "Chapter 2. The Storm" "Then the storm came over the sea." \
  "Chapter 3. Morning" "In the morning the sea was calm again." >"$work/story.txt"
# Two books of the King James Bible: a verse of Genesis 49, then Genesis 50 and Exodus 1.
bible -f Gen49:33-Gen50:2 Exo1:1-Exo1:2 >"$work/kjv.txt"
ffmpeg -loglevel error -f lavfi -i color=blue:s=32x48 -frames:v 1 "$work/cover.png"
ffmpeg -loglevel error -f lavfi -i color=red:s=40x30 -frames:v 1 "$work/cover.jpg"

# Chapters as "start<TAB>end<TAB>title" lines, by ffprobe.
chapters() {
  ffprobe -v error -show_chapters -of json "$1" | "$py" -c '
import json, sys
for c in json.load(sys.stdin)["chapters"]:
    print("%s\t%s\t%s" % (c["start_time"], c["end_time"], c["tags"].get("title", "")))'
}
# A format tag by ffprobe.
tag() { ffprobe -v error -show_entries "format_tags=$2" -of default=nw=1:nk=1 "$1"; }

# Each chapter's first sound: the decoded audio, from 0.25 s before the mark (inside the breath
# before the heading) on, must first rise above the breath's silence within 50 ms of the mark.
marks_on_headings() { # book
  ffmpeg -v error -y -i "$1" -f s16le -ac 1 -ar 22050 "$work/decoded.raw"
  chapters "$1" | "$py" -c '
import array, sys
rate = 22050
pcm = array.array("h", open(sys.argv[1], "rb").read())
def onset(t):
    i = max(0, int((t - 0.25) * rate))
    w = int(0.005 * rate)
    while i + w <= len(pcm):
        if sum(s * s for s in pcm[i:i + w]) / w > 300 ** 2:
            return i / rate
        i += w
    return None
bad = []
for line in sys.stdin:
    start, end, title = line.rstrip("\n").split("\t")
    t = float(start)
    heard = onset(t)
    if heard is None or abs(heard - t) > 0.05:
        bad.append("%s: mark at %.3f s, first sound at %s s" % (title, t, heard))
if bad:
    print("\n".join(bad)); sys.exit(1)' "$work/decoded.raw" || fail "$1: a chapter mark is not where its heading begins"
}

# ---- M4B: the story, with author and PNG cover
"$record" "$work/story.txt" --to "$work/m4b" --format m4b --author "Ann Writer" --cover "$work/cover.png" \
  --rate 0 >"$work/out" 2>"$work/err" || fail "m4b: exit $?"
book="$work/m4b/story.m4b"
[ "$(ls "$work/m4b")" = story.m4b ] || fail "m4b: the folder holds $(ls "$work/m4b")"
grep -qxF "  story.m4b" "$work/out" || fail "m4b: the book is not listed"
got=$(chapters "$book" | cut -f3)
expected=$'story\nChapter 1. The Lamp\nChapter 2. The Storm\nChapter 3. Morning'
[ "$got" = "$expected" ] || fail "m4b chapters: $got"
chapters "$book" | awk -F'\t' 'NR == 1 && $1 != 0 { exit 1 } NR > 1 && $1 != end { exit 1 } { end = $2 }' ||
  fail "m4b: chapters do not follow each other from 0: $(chapters "$book")"
for pair in album=story title=story artist="Ann Writer" genre=Audiobook; do
  [ "$(tag "$book" "${pair%%=*}")" = "${pair#*=}" ] || fail "m4b: ${pair%%=*} is '$(tag "$book" "${pair%%=*}")'"
done
audio=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,channels,bit_rate:stream_tags=language \
  -of default=nw=1 "$book" | sort | tr '\n' ' ')
[[ $audio =~ ^TAG:language=eng\ bit_rate=([0-9]+)\ channels=1\ codec_name=aac\ $ ]] &&
  [ "${BASH_REMATCH[1]}" -le 64000 ] || fail "m4b audio: $audio"
ffprobe -v error -show_entries stream=codec_name,width,height:stream_disposition=attached_pic -of csv=p=0 "$book" |
  grep -qx 'png,32,48,1' || fail "m4b: no PNG cover"
# mutagen reads the book as an iTunes audiobook does: the same tags and the cover.
"$py" -c '
import sys, mutagen.mp4 as m
f = m.MP4(sys.argv[1])
assert f.tags["\xa9alb"] == ["story"] and f.tags["\xa9ART"] == ["Ann Writer"], f.tags
assert f.tags["\xa9gen"] == ["Audiobook"] and f.tags["covr"][0].imageformat == m.MP4Cover.FORMAT_PNG' "$book" || fail "m4b: mutagen reads other tags"
marks_on_headings "$book"

# ---- chapters long enough to be encoded side by side, each by an encoder of its own, and joined
# in the silence before the next heading: the joins are neither heard nor move a mark
for c in 1 2 3; do
  printf 'Chapter %d\r\n' "$c"
  for s in 1 2 3 4 5 6 7 8; do
    printf 'Sentence %d of chapter %d goes on for a while, so that the chapter takes more than half a minute to say.\r\n' "$s" "$c"
  done
done >"$work/long.txt"
"$record" "$work/long.txt" --to "$work/long" --format m4b --rate 0 >"$work/out" 2>"$work/err" || fail "long m4b: exit $?"
book="$work/long/long.m4b"
[ "$(chapters "$book" | cut -f3)" = $'Chapter 1\nChapter 2\nChapter 3' ] || fail "long m4b chapters: $(chapters "$book")"
awk -v d="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$book")" 'BEGIN { exit !(d > 90) }' ||
  fail "long m4b: too short to be encoded in parts"
marks_on_headings "$book"

# ---- MP3 book: two books of scripture, JPEG cover, a title of its own
"$record" "$work/kjv.txt" --to "$work/mp3" --format mp3-book --verse-filter --title "Genesis and Exodus" \
  --cover "$work/cover.jpg" --rate 0 >"$work/out" 2>"$work/err" || fail "mp3-book: exit $?"
book="$work/mp3/Genesis and Exodus.mp3"
[ "$(ls "$work/mp3")" = "Genesis and Exodus.mp3" ] || fail "mp3-book: the folder holds $(ls "$work/mp3")"
got=$(chapters "$book" | cut -f3)
[ "$got" = $'Genesis and Exodus\nGenesis 50\nExodus 1' ] || fail "mp3-book chapters: $got"
"$py" -c '
import sys, mutagen.id3 as id3
t = id3.ID3(sys.argv[1])
toc = t.getall("CTOC")
assert len(toc) == 1 and toc[0].flags & id3.CTOCFlags.TOP_LEVEL and toc[0].flags & id3.CTOCFlags.ORDERED, toc
chaps = {c.element_id: c for c in t.getall("CHAP")}
order = toc[0].child_element_ids
assert [str(chaps[i].sub_frames["TIT2"]) for i in order] == ["Genesis and Exodus", "Genesis 50", "Exodus 1"], order
starts = [chaps[i].start_time for i in order]
assert starts[0] == 0 and starts == sorted(starts), starts
assert str(t["TALB"]) == "Genesis and Exodus" and str(t["TIT2"]) == "Genesis and Exodus"
assert str(t["TCON"]) == "Audiobook" and str(t["TLAN"]) == "eng"
assert t.getall("APIC")[0].mime == "image/jpeg"' "$book" || fail "mp3-book: mutagen reads other ID3v2 frames"
shown=$(eyeD3 --no-color "$book" 2>&1) || fail "mp3-book: eyeD3 cannot read it: $shown"
grep -q "^album: Genesis and Exodus" <<<"$shown" && grep -q "FRONT_COVER Image.*image/jpeg" <<<"$shown" ||
  fail "mp3-book: eyeD3 shows $shown"
marks_on_headings "$book"

# ---- bad input: nothing is recorded, nothing is left
printf 'not an image\n' >"$work/cover.txt"
for cover in "$work/cover.txt" "$work/no-such-cover.png"; do
  status=0
  "$record" "$work/story.txt" --to "$work/bad" --format m4b --cover "$cover" >"$work/out" 2>"$work/err" || status=$?
  [ $status -ne 0 ] || fail "a cover $cover was taken"
  grep -qF "$cover" "$work/err" || fail "the bad cover is not named"
  [ -e "$work/bad" ] && fail "refusing the cover made $(find "$work/bad")"
done
status=0
"$record" "$work/story.txt" --to "$work/m4b" --format m4b >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] && grep -qF "$work/m4b/story.m4b is already there" "$work/err" || fail "a book already there was replaced"

# ---- Ctrl+C mid-book: reading stops, and the book is finished with what was read, its chapters
# up to there
for c in $(seq 60); do
  printf 'Chapter %d\r\n' "$c"
  for s in $(seq 8); do printf 'This is sentence %d of chapter %d, which goes on for a while so that it takes some time.\r\n' "$s" "$c"; done
done >"$work/sixty.txt"
setsid "$record" "$work/sixty.txt" --to "$work/stopped" --format m4b >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 600); do
  [ "$(stat -c %s "$work/stopped/sixty.m4b.part" 2>/dev/null || echo 0)" -gt 100000 ] && break
  kill -0 "$pid" 2>/dev/null || fail "stop: velnor-record ended before it could be stopped"
  sleep 0.1
done
kill -INT -- "-$(ps -o pgid= -p "$pid" | tr -d ' ')"
rc=0
wait "$pid" || rc=$?
[ $rc -eq 130 ] || fail "stop: exit status $rc, not 130"
grep -q "sixty.m4b is complete but ends where reading stopped" "$work/err" || fail "stop: the book is not named"
[ "$(ls "$work/stopped")" = sixty.m4b ] || fail "stop: the folder holds $(ls "$work/stopped")"
marked=$(chapters "$work/stopped/sixty.m4b" | wc -l)
[ "$marked" -ge 2 ] && [ "$marked" -lt 60 ] || fail "stop: $marked chapters"
ffmpeg -v error -i "$work/stopped/sixty.m4b" -f null - || fail "stop: the book does not decode"

# ---- a disk that fills while the M4B is written
disk="$work/disk"
small_disk "$disk" 64k
for c in 1 2 3 4 5 6; do
  printf 'Chapter %d\r\nThis chapter holds a sentence of some length, so that it takes a while to say it all.\r\n' "$c"
done >"$work/long.txt"
status=0
"$record" "$work/long.txt" --to "$disk/book" --format m4b --rate 0 >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "full disk: exit 0"
grep -qF "cannot write the book $disk/book/long.m4b" "$work/err" || fail "full disk: the book is not named"
[ -z "$(ls -A "$disk/book")" ] || fail "full disk: left behind: $(ls -A "$disk/book")"

# ---- a disk that fills while the MP3 book's tag (a large cover) is written: the sound fits,
# the tag does not; nothing is left, and the run fails naming the book
printf 'Chapter 1\r\nShort.\r\n' >"$work/short.txt"
{ printf '\xff\xd8\xff\xe0'; head -c 60000 /dev/zero; } >"$work/big.jpg"
status=0
"$record" "$work/short.txt" --to "$disk/mp3book" --format mp3-book --cover "$work/big.jpg" --rate 0 \
  >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "full disk while tagging: exit 0 ($(ls -lA "$disk/mp3book"))"
grep -qF "cannot write the book $disk/mp3book/short.mp3" "$work/err" || fail "full disk while tagging: the book is not named"
[ -z "$(ls -A "$disk/mp3book")" ] || fail "full disk while tagging: left behind: $(ls -A "$disk/mp3book")"
echo "ok"

#!/usr/bin/env bash
# A folder of books recorded with GNU parallel, two at a time, as the README shows: each book's
# run makes its own complete file set beside it, the runs overlap in time, nothing else appears
# in the folder, and a book that cannot be read fails its own job only.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

books=$work/books
mkdir -p "$books"
cp "$work/scripture.txt" "$books/First Book.txt"
cat > "$books/second.txt" <<'TEXT'
Ruth 1:1 Now it came to pass in the days when the judges ruled, that there was a famine in the land.
Ruth 1:2 And the name of the man was Elimelech, and the name of his wife Naomi.
Ruth 2:1 And Naomi had a kinsman of her husband's, a mighty man of wealth.
Ruth 2:2 And Ruth the Moabitess said unto Naomi, Let me now go to the field.
TEXT

rc=0
(cd "$books" && parallel -j2 --joblog "$work/jobs" "$record" {} --wave --verse-filter \
  ::: "First Book.txt" second.txt missing.txt >"$work/out" 2>"$work/err") || rc=$?
[ "$rc" -eq 1 ] || fail "parallel exited with $rc; one job (the missing book) should have failed"
grep -q "cannot read the file missing.txt" "$work/err" || fail "the missing book was not told"

# joblog columns: Seq Host Starttime JobRuntime Send Receive Exitval Signal Command
read -r start1 run1 < <(awk -F'\t' '$9 ~ /First Book/ && $7 == 0 {print $3, $4}' "$work/jobs")
read -r start2 run2 < <(awk -F'\t' '$9 ~ /second/ && $7 == 0 {print $3, $4}' "$work/jobs")
[ -n "${start1:-}" ] && [ -n "${start2:-}" ] || fail "a book's job failed: $(cat "$work/jobs")"
awk -v a="$start1" -v ra="$run1" -v b="$start2" -v rb="$run2" 'BEGIN { exit !(a < b + rb && b < a + ra) }' ||
  fail "the two books were not recorded at the same time: $(cat "$work/jobs")"

# The folder holds exactly the set: one sound file and playlist for every chapter, each chapter
# really spoken, and the book playlist (the breath before the first chapter is not kept).
check_set() { # folder, book playlist, chapters' base names
  local folder=$1 book=$2 base seconds rms expected
  shift 2
  expected=$( (for base in "$@"; do printf '%s\n' "$base.m3u" "$base.wav"; done; echo "$book") | sort)
  [ "$(ls -A "$folder" | sort)" = "$expected" ] || fail "$folder holds $(ls -A "$folder" | tr '\n' ' ')"
  for base in "$@"; do
    [ "$(cat "$folder/$base.m3u")" = "$base.wav"$'\r' ] || fail "playlist of $base names $(cat "$folder/$base.m3u")"
    read -r seconds rms < <(sound_stats "$folder/$base.wav")
    awk -v s="$seconds" -v r="$rms" 'BEGIN { exit !(s > 1 && r > 0.01) }' || fail "$base.wav: $seconds s, RMS $rms"
  done
}
check_set "$books/MP3First Book.txt" 'First Book.m3u8' '!00001_Genesis1' '!00002_Genesis2' '!00003_Exodus1'
check_set "$books/MP3second.txt" 'second.m3u8' '!00001_Ruth1' '!00002_Ruth2'
[ "$(ls -A "$books" | sort | tr '\n' '|')" = "First Book.txt|MP3First Book.txt|MP3second.txt|second.txt|" ] ||
  fail "the books folder holds more than the books and their sets: $(ls -A "$books")"
echo "two books recorded together: $(ls "$books/MP3First Book.txt" | wc -l) and $(ls "$books/MP3second.txt" | wc -l) files"

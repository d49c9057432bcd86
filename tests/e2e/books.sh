#!/usr/bin/env bash
# Real books that Debian ships (debian-history: the same book as EPUB, PDF and HTML). In the
# real window: an EPUB opened through Ctrl+O and the spoken browser is announced as a text file
# is, Read To Me reads the first chapter's title first, and Ctrl+S offers the book's name with
# .txt beside it and leaves the book as it was. velnor-record makes one file per entry of the
# book's own table of contents, each named after its heading, from the EPUB and from the PDF,
# and refuses a file that only claims to be a book.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
record=$(cd "$(dirname "$velnor")" && pwd)/velnor-record
docs=/usr/share/doc/debian-history/docs
[ -f "$docs/project-history.en.epub" ] || fail "the debian-history package is not installed"

# --- the window -----------------------------------------------------------------------------
start_display
export HOME="$e2e_dir"
mkdir -p "$HOME/Documents"
book="$HOME/Documents/history.epub"
cp "$docs/project-history.en.epub" "$book"

start_velnor
m=$(speech_lines)
press ctrl+o
hear 'browse My Documents|Browsing my documents'
press m Down # M goes to My Documents; the first Down's answer comes after it
hear 'Files are below'
press Down
hear '^history\.epub$'
press Return
hear 'Hit Enter to Open'
answer Return
hear '^File is loaded$'
loaded=$(tail -n +"$((m + 1))" "$e2e_dir/speech.log" | cut -f6 | grep -E -x -A1 'Opening file' || true)
[ "$loaded" = $'Opening file\nFile is loaded' ] || fail "the load was not announced as a text file's: $loaded"
echo "the EPUB was opened with real keys, announced as a text file's load"

m=$(speech_lines)
press F5
wait_after "$m" $'\tstarting to reed now.$'
wait_until 10 sh -c '[ "$(tail -n +"$(($2 + 1))" "$1" | cut -f6 | grep -v "^ *$" | wc -l)" -ge 2 ]' - "$e2e_dir/speech.log" "$m" ||
  fail "Read To Me read nothing"
press F5
wait_after "$m" $'\tstopping reeding now.$'
first=$(tail -n +"$((m + 1))" "$e2e_dir/speech.log" | cut -f6 | grep -v '^ *$' | sed -n 2p)
title=$(unzip -p "$book" OEBPS/toc.ncx | grep -o '<text>[^<]*</text>' | sed -n 2p | sed 's/<[^>]*>//g')
[ "$first" = "$title" ] || fail "Read To Me began with '$first', not the first chapter's title '$title'"
echo "Read To Me read the first chapter's title first: $first"

mark
press ctrl+s
hear 'to Save your file within the .*Documents directory'
answer Return
wait_until 10 test -s "$HOME/Documents/history.txt" || fail "Ctrl+S did not save the offered history.txt: $(ls "$HOME/Documents")"
cmp -s "$book" "$docs/project-history.en.epub" || fail "the book itself was written"
[ "$(head -1 "$HOME/Documents/history.txt")" = "$title" ] || fail "history.txt begins with $(head -1 "$HOME/Documents/history.txt")"
echo "Ctrl+S saved the lines as history.txt beside the book, the book untouched"

# --- velnor-record --------------------------------------------------------------------------
work="$e2e_dir/record"
mkdir -p "$work"
ncx_entries=$(unzip -p "$docs/project-history.en.epub" OEBPS/toc.ncx | grep -o '<navPoint' | wc -l)
# The PDF's own table of contents as printed: numbered titles ending in their page numbers.
pdf_entries=$(pdftotext -layout "$docs/project-history.en.pdf" - | sed -n '/^Contents/,/Abstract/p' |
  grep -cE '^\s*([0-9]+(\.[0-9]+)*|[A-Z](\.[0-9]+)*)\s+\S.*\s[0-9]+$')
# The PDF's front matter (copyright, contents) comes before its first chapter: a file of its own,
# named after the book's file.
for kind in epub:$ncx_entries pdf:$((pdf_entries + 1)); do
  ext=${kind%%:*} expected=${kind##*:}
  "$record" "$docs/project-history.en.$ext" --wave --rate 10 --to "$work/$ext" >"$work/out" 2>"$work/err" ||
    fail "velnor-record on the $ext exited with $?: $(cat "$work/err")"
  made=$(ls "$work/$ext" | grep -c '\.wav$')
  [ "$made" -eq "$expected" ] || fail "the $ext made $made files for $expected table of contents entries: $(ls "$work/$ext")"
  for wav in "$work/$ext"/*.wav; do
    [ "$(soxi -s "$wav")" -gt 0 ] || fail "$(basename "$wav") holds no sound"
  done
  echo "$ext: $made titled files for $expected entries, from $(ls "$work/$ext" | grep wav | head -2 | tr '\n' ' ')"
done
ls "$work/epub" | grep -qx '!00001_Chapter1IntroductionWha.wav' || fail "the files are not named after their headings: $(ls "$work/epub")"
ls "$work/pdf" | grep -qx '!00000_project-history.en.pdf.wav' || fail "the PDF's front matter: $(ls "$work/pdf")"
ls "$work/pdf" | grep -qx '!00001_Chapter1IntroductionWhat\?.wav' || fail "the PDF's files are not named after their headings: $(ls "$work/pdf")"

# A file that claims to be a book and is not: one sentence, a nonzero exit, nothing made.
printf 'only text\n' >"$work/fake.epub"
if "$record" "$work/fake.epub" --wave --to "$work/fake" >"$work/out" 2>"$work/err"; then
  fail "velnor-record recorded a fake EPUB"
fi
grep -q 'This file is named as an EPUB book, but it is not one, and Velnor cannot read it.' "$work/err" ||
  fail "velnor-record said: $(cat "$work/err")"
[ ! -e "$work/fake" ] || fail "velnor-record made $work/fake for a fake EPUB"
echo "a fake EPUB: refused in one sentence, exit nonzero, nothing made"

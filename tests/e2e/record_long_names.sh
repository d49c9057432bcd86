#!/usr/bin/env bash
# Names velnor-record makes up from a book's name are cut to what the file system takes in
# one name, between two UTF-8 characters; a folder it was told to make but cannot is refused,
# and the folders made on the way there are gone again.
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"
cd "$work"

# ---- a folder name too long: refused, and its outer folders are not left behind
long=$(printf 'L%.0s' $(seq 300))
status=0
"$record" scripture.txt --to "newA/newB/$long" --wave >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] || fail "a folder name of 300 bytes was accepted"
grep -q "cannot write into the folder" "$work/err" || fail "the refusal does not say why"
[ ! -e newA ] || fail "the refused run left $(find newA)"

# ---- books with long names, in two-byte letters
name_ok() { # every name under folder fits and is whole UTF-8
  find "$1" -print0 | while IFS= read -r -d '' path; do
    base=$(basename "$path")
    [ "$(printf %s "$base" | wc -c)" -le 255 ] || fail "a name of $(printf %s "$base" | wc -c) bytes: $base"
    printf %s "$base" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || fail "a name cut inside a character: $base"
  done
}
e=$(printf '\303\251')
book() { # letter count: the name "b", count two-byte letters, ".txt"
  local n=b
  for _ in $(seq "$1"); do n+=$e; done
  printf '%s.txt' "$n"
}
for letters in 120 124; do # 245 bytes (its sound files must be cut), 253 (its folder too)
  name=$(book $letters)
  { echo "A foreword before the first chapter."; cat scripture.txt; } >"$name" # so the first file is named after the book
  args=("$name" --verse-filter)
  [ $letters = 124 ] && args+=(--wave)
  status=0
  "$record" "${args[@]}" >"$work/out" 2>"$work/err" || status=$?
  [ $status -eq 0 ] || fail "a book named with $(printf %s "$name" | wc -c) bytes: exit $status"
  folder=$(sed -n 's/^Folder: //p' "$work/out")
  [ -d "$folder" ] || fail "no folder $folder"
  name_ok "$folder"
  made=$(grep -c '^  ' "$work/out")
  [ "$made" -eq 9 ] || fail "$made files listed, not 4 sound files with their playlists and the book's: $(cat "$work/out")"
  first=$(grep '^  !00000_' "$work/out" | grep -v m3u | sed 's/^  //')
  [ -s "$folder/$first" ] || fail "the first sound file $first is missing or empty"
  [ "$(tr -d '\r' <"$folder/${first%.*}.m3u")" = "$first" ] || fail "the first playlist does not name $first"
  echo "$(printf %s "$name" | wc -c)-byte name: $(printf %s "$(basename "$folder")" | wc -c)-byte folder, ${#first} characters in $first"
done
echo "ok"

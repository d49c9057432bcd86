#!/usr/bin/env bash
# Books read in their own language: Debian's history as French and as Russian EPUB, opened in
# the real window. Read To Me reads their text with the voice of the language the book names
# (the speech log's voice field says Mary/fr, Mary/ru), and Velnor's own words stay English.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"
docs=/usr/share/doc/debian-history/docs
[ -r "$docs/project-history.fr.epub" ] || fail "debian-history is not installed (scripts/deps --test)"

start_display
export HOME="$e2e_dir"
for lang in fr ru; do
  start_velnor "$docs/project-history.$lang.epub"
  win_keys F5
  hear '^starting to reed now\.$'
  # Three pieces of the book, then the reading is stopped.
  wait_until 15 sh -c '[ "$(tail -n +"$(($2 + 1))" "$1" | awk -F"\t" -v v="Mary/$3" "\$2 == v" | wc -l)" -ge 3 ]' \
    - "$e2e_dir/speech.log" "$e2e_mark" "$lang" || true # checked below, with the log
  win_keys F5
  hear '^stopping reeding now\.$'
  log=$(cat "$e2e_dir/speech.log")
  book=$(awk -F'\t' -v v="Mary/$lang" '$2 == v' <<<"$log")
  [ "$(wc -l <<<"$book")" -ge 3 ] || fail "$lang: the book was not read in its language:"$'\n'"$log"
  own=$(grep -E $'\t(starting to reed now\\.|stopping reeding now\\.|File is loaded)$' <<<"$log" | cut -f2 | sort -u)
  [ "$own" = Mary ] || fail "$lang: Velnor's own words were not read in English: $own"
  stop_velnor
  echo "ok $lang: $(head -1 <<<"$book" | cut -f6 | cut -c1-60)"
done

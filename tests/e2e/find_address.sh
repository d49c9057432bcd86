#!/usr/bin/env bash
# A real scripture text opened from the command line: Find Address (Ctrl+A) with a padded
# "gen1:3" lands on that verse's line, not on a later line that mentions it mid-line.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
export HOME="$e2e_dir"
cp "$here/../fixtures/scripture.txt" "$e2e_dir/scripture.txt"

start_velnor "$e2e_dir/scripture.txt"
press ctrl+a
hear 'Please enter address to find'
box_up
answer_input_box '  gen1:3 '
hear $'^Thank you.$'
press ctrl+Return
hear 'God said, Let there be light'
line=$(sed -n "${e2e_mark}p" "$e2e_dir/speech.log" | cut -f6)
case "$line" in
  *"compare"*) fail "landed on the line that mentions gen1:3: $line" ;;
  "Gen 1 : 3  And God said, Let there be light: and there was light.") ;; # digits are read one by one
  *) fail "unexpected line spoken: $line" ;;
esac
grep -q $'\tPreparing first use.$' "$e2e_dir/speech.log" || fail "the index was not prepared"
echo "Find Address landed on: $line"

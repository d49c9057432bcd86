#!/usr/bin/env bash
# A real scripture text opened from the command line: Find Address (Ctrl+A) with a padded
# "gen1:3" lands on that verse's line, not on a later line that mentions it mid-line.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
start_sound_server
cp "$here/../fixtures/scripture.txt" "$e2e_dir/scripture.txt"

VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$e2e_dir/scripture.txt" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)

wait_for_speech $'\tFile is loaded$'
press ctrl+a
wait_for_speech 'Please enter address to find'
sleep 0.3
answer_input_box '  gen1:3 '
wait_for_speech $'\tThank you.$'
sleep 0.3
press ctrl+Return
wait_for_speech 'God said, Let there be light'
line=$(tail -n 1 "$e2e_dir/speech.log" | cut -f6)
case "$line" in
  *"compare"*) fail "landed on the line that mentions gen1:3: $line" ;;
  "Gen 1 : 3  And God said, Let there be light: and there was light.") ;; # digits are read one by one
  *) fail "unexpected line spoken: $line" ;;
esac
grep -q $'\tPreparing first use.$' "$e2e_dir/speech.log" || fail "the index was not prepared"
echo "Find Address landed on: $line"

#!/usr/bin/env bash
# Speech > Select Main Voice > Sam by keyboard: the confirmation is spoken by the engine voice
# whose description names Sam, as the speech log shows.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
export HOME="$e2e_dir"

start_velnor
press alt+s
wait_for_speech 'Speech menu, Speed Up Voice'
press n
wait_for_speech $'\tMike$'
press m
wait_for_speech 'Main voice is now Sam.'
line=$(grep -m1 'Main voice is now Sam.' "$e2e_dir/speech.log")
IFS=$'\t' read -r ms name rate flags output text <<<"$line"
[ "$name" = Sam ] || fail "the confirmation was spoken by '$name'"
mark
press ctrl+Return
hear '^$' # the empty line
last=$(sed -n "${e2e_mark}p" "$e2e_dir/speech.log" | cut -f2)
[ "$last" = Sam ] || fail "the main voice afterwards is '$last'"
echo "main voice is Sam"

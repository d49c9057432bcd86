#!/usr/bin/env bash
# Speech > Select Main Voice > Sam by keyboard: the confirmation is spoken by the engine voice
# whose description names Sam, as the speech log shows.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server

VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)
wait_for_speech $'\tWelcome to Vel Nor'
sleep 0.5
press alt+s
wait_for_speech 'Speech menu, Speed Up Voice'
press n
wait_for_speech $'\tMike$'
press m
wait_for_speech 'Main voice is now Sam.'
line=$(grep -m1 'Main voice is now Sam.' "$e2e_dir/speech.log")
IFS=$'\t' read -r ms name rate flags output text <<<"$line"
[ "$name" = Sam ] || fail "the confirmation was spoken by '$name'"
press ctrl+Return
sleep 0.5
last=$(tail -n 1 "$e2e_dir/speech.log" | cut -f2)
[ "$last" = Sam ] || fail "the main voice afterwards is '$last'"
echo "main voice is Sam"

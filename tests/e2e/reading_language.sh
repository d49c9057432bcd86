#!/usr/bin/env bash
# The document's language in the window: Speech > Reading Language asks with the input box and
# confirms aloud, an empty answer keeps the language and an unknown one is refused; a line of
# English and Russian is read in both voices, and Automatic Language Switching turns that off.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
start_sound_server

printf 'First line.\nHello Привет мир\n' >"$e2e_dir/mixed.txt"
VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" "$e2e_dir/mixed.txt" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)
wait_for_speech $'\tWelcome to Vel Nor'
sleep 1

# A mixed line: the English in the English voice, then the Russian in the Russian voice.
press Down
wait_for_speech $'\tMary/ru\t.*\tПривет мир$'
grep -qE $'\tMary\t.*\tHello$' "$e2e_dir/speech.log" || fail "the English half was not read in English"

# Switching off: the Russian goes to the English voice with the rest.
press alt+s
wait_for_speech 'Speech menu, Speed Up Voice'
press Up
wait_for_speech $'\tAutomatic Language Switching$'
press Return
wait_for_speech 'automatic language switching is off'
sleep 0.5
press Up Down
wait_for_speech $'\tMary\t.*\tHello Привет мир$'

# The menu item and its answers.
ask_language() {
  press alt+s
  wait_for_speech 'Speech menu, Speed Up Voice'
  sleep 0.3
  press g
  wait_for_speech 'Which language is the document read in'
  sleep 0.5
  answer_input_box "$1"
}
ask_language French
wait_for_speech 'Reading language: French\.'
ask_language ""
for i in $(seq 100); do
  [ "$(grep -c 'Reading language: French\.' "$e2e_dir/speech.log")" -ge 2 ] && break
  sleep 0.1
done
[ "$(grep -c 'Reading language: French\.' "$e2e_dir/speech.log")" -ge 2 ] || fail "an empty answer did not keep French"
ask_language zzyzx
wait_for_speech 'I do not know the language zzyzx. The reading language stays French\.'
sleep 0.5
press Up
wait_for_speech $'\tMary/fr\t.*\tFirst line\.$'
echo "reading language heard and used"

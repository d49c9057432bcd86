#!/usr/bin/env bash
# The document's language in the window: Speech > Reading Language asks with the input box and
# confirms aloud, an empty answer keeps the language and an unknown one is refused; a line of
# English and Russian is read in both voices, and Automatic Language Switching turns that off.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

start_display
export HOME="$e2e_dir"

printf 'First line.\nHello Привет мир\n' >"$e2e_dir/mixed.txt"
start_velnor "$e2e_dir/mixed.txt"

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
press Up Down
wait_for_speech $'\tMary\t.*\tHello Привет мир$'

# The menu item and its answers.
ask_language() {
  mark
  press alt+s
  hear 'Speech menu, Speed Up Voice'
  press g
  hear 'Which language is the document read in'
  box_up
  answer_input_box "$1"
}
ask_language French
hear 'Reading language: French\.'
ask_language ""
hear 'Reading language: French\.' # an empty answer keeps it
ask_language zzyzx
hear 'I do not know the language zzyzx. The reading language stays French\.'
press Up
hear $'^First line\.$'
grep -qE $'\tMary/fr\t.*\tFirst line\.$' "$e2e_dir/speech.log" || fail "the line was not read in French"
echo "reading language heard and used"

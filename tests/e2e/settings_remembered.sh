#!/usr/bin/env bash
# Settings outlive the run: the rate set with F12 is the rate of the next run's welcome; a
# damaged settings file gives the defaults and one line on standard error, never a failed
# start; --defaults starts from the defaults and still opens the file after it.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display
conf="$e2e_dir/.config/velnor/velnor.conf"

# The rate column of the welcome's line in the speech log.
welcome_rate() { grep -m1 $'\tWelcome to' "$e2e_dir/speech.log" | cut -f3; }

start_on 'one\r\ntwo\r\n'
[ "$(welcome_rate)" = 3 ] || fail "the first run's welcome was at rate $(welcome_rate), not the default 3"
win_keys F12; hear '^speeding up voice$'
win_keys F12; hear '^speeding up voice$'
win_keys F11; hear '^slowing down voice$'
win_keys F12; hear '^speeding up voice$'
stop_velnor
[ -f "$conf" ] || fail "no settings file was written"
grep -q '^rate=5$' "$conf" || fail "the settings file does not hold rate 5: $(cat "$conf")"

start_on 'one\r\ntwo\r\n'
[ "$(welcome_rate)" = 5 ] || fail "the next run's welcome was at rate $(welcome_rate), not the remembered 5"
win_keys Down; hear '^two$'
line_rate=$(tail -n 1 "$e2e_dir/speech.log" | cut -f3)
[ "$line_rate" = 5 ] || fail "the line was read at rate $line_rate, not 5"
[ -s "$e2e_dir/velnor.err" ] && grep -q settings "$e2e_dir/velnor.err" && fail "a good settings file was complained about"
stop_velnor

# A damaged file: the defaults, one line on standard error, and the program works.
printf '\377\376[[[speech\nrate=\001\002\n' >"$conf"
start_on 'one\r\ntwo\r\n'
[ "$(welcome_rate)" = 3 ] || fail "with a damaged file the welcome was at rate $(welcome_rate), not the default 3"
[ "$(grep -c 'settings' "$e2e_dir/velnor.err")" = 1 ] || fail "not one line about the damaged settings: $(cat "$e2e_dir/velnor.err")"
grep -q "velnor: the settings file $conf is damaged; starting from the default settings." "$e2e_dir/velnor.err" ||
  fail "the line does not say which file and what was done: $(cat "$e2e_dir/velnor.err")"
win_keys Down; hear '^two$'
stop_velnor

# --defaults: a remembered rate of 8 is not used, and the file after the option is opened.
printf 'format=1\n[speech]\nrate=8\n' >"$conf"
start_velnor --defaults "$e2e_dir/Documents/doc.txt"
[ "$(welcome_rate)" = 3 ] || fail "--defaults started at rate $(welcome_rate), not 3"
stop_velnor
grep -q '^rate=8$' "$conf" || fail "--defaults changed the settings file though nothing was changed"
echo "settings remembered: ok"

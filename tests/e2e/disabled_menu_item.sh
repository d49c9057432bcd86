#!/usr/bin/env bash
# After a recording has finished, Start Stop is disabled: Alt+R highlights it all the same and
# says it is unavailable, Enter on it does nothing (the Verse Filter below it is not toggled and
# no reading starts), and Down reaches the Verse Filter, which Enter then toggles.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display
start_on 'A short text. It has two sentences.\r\n'
record_in_window
hear 'reeding is done' 60

win_keys alt+r
hear '^reed to me menu, Start Stop is unavailable\.$'
hear '^Start Stop unavailable'
keys Return
# Down's answer comes after Enter was handled: nothing may have been said between them.
keys Down
not_said_before 'Verse|reeding|Leaving Menu' '^Verse Filter On'
keys Return
hear '^Verse Filter is on'
stop_velnor
echo "ok"

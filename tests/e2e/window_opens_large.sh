#!/usr/bin/env bash
# The window opens over most of the screen, centred (Xvfb's 1024 x 768, no window manager).
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
VELNOR_AUDIO=instant VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" 2>"$e2e_dir/velnor.err" &
e2e_pids+=($!)
wait_for_speech $'\tWelcome to Vel Nor'
sleep 0.5
win=$(xdotool search --onlyvisible --classname velnor | tail -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
[ $((WIDTH * 100 / screen_width)) -ge 85 ] && [ $((HEIGHT * 100 / screen_height)) -ge 80 ] ||
  fail "the window is ${WIDTH} x ${HEIGHT} on a ${screen_width} x ${screen_height} screen"
left_gap=$X right_gap=$((screen_width - X - WIDTH))
[ "$left_gap" -ge 0 ] && [ "$right_gap" -ge 0 ] && [ $((left_gap - right_gap)) -le 4 ] && [ $((right_gap - left_gap)) -le 4 ] ||
  fail "the window is not centred: at $X,$Y, ${WIDTH} x ${HEIGHT}"
echo "ok: ${WIDTH} x ${HEIGHT} at $X,$Y on ${screen_width} x ${screen_height}"

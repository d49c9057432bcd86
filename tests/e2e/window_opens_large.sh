#!/usr/bin/env bash
# The window opens over most of the screen, centred (Xvfb's 1024 x 768, no window manager).
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

start_display
export HOME="$e2e_dir"
start_velnor
eval "$(xdotool getwindowgeometry --shell "$velnor_window")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry)
[ $((WIDTH * 100 / screen_width)) -ge 85 ] && [ $((HEIGHT * 100 / screen_height)) -ge 80 ] ||
  fail "the window is ${WIDTH} x ${HEIGHT} on a ${screen_width} x ${screen_height} screen"
left_gap=$X right_gap=$((screen_width - X - WIDTH))
[ "$left_gap" -ge 0 ] && [ "$right_gap" -ge 0 ] && [ $((left_gap - right_gap)) -le 4 ] && [ $((right_gap - left_gap)) -le 4 ] ||
  fail "the window is not centred: at $X,$Y, ${WIDTH} x ${HEIGHT}"
echo "ok: ${WIDTH} x ${HEIGHT} at $X,$Y on ${screen_width} x ${screen_height}"

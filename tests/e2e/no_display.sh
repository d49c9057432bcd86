#!/usr/bin/env bash
# velnor where no window can be shown (a console, an ssh session): one line on standard error
# saying so and status 1, not a toolkit abort. -v and --version answer there too, and -v is a
# file's name when such a file exists.
set -euo pipefail
velnor=$(cd "$(dirname "$1")" && pwd)/$(basename "$1") # the runs start in another folder
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# Runs velnor with no display in the folder $e2e_dir with the environment changes $1 (env
# words) and the arguments after it; sets status, out and err.
run_without_display() {
  local settings=$1
  shift
  status=0
  (cd "$e2e_dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings \
    VELNOR_AUDIO=silent timeout 20 "$velnor" "$@") >"$e2e_dir/out" 2>"$e2e_dir/err" || status=$?
  out=$(cat "$e2e_dir/out")
  err=$(cat "$e2e_dir/err")
}

for settings in "" "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=wayland" "DISPLAY="; do
  for args in "" "story.txt"; do
    run_without_display "$settings" $args
    [ "$status" -eq 1 ] || fail "[$settings] velnor $args exited with $status"$'\n'"$err"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "[$settings] more than one line on standard error:"$'\n'"$err"
    [[ $err == "velnor: no display"* ]] || fail "[$settings] standard error says: $err"
    [ -z "$out" ] || fail "[$settings] standard output says: $out"
  done
done
echo "ok: no display, one line and status 1"

version=$("$velnor" --version)
[[ $version == "velnor "* ]] || fail "--version says '$version'"
run_without_display "" -v
[ "$status" -eq 0 ] && [ "$out" = "$version" ] || fail "-v: status $status, says '$out' '$err'"
echo "ok: -v is the version"

touch "$e2e_dir/-v"
run_without_display "" -v
[ "$status" -eq 1 ] && [[ $err == "velnor: no display"* ]] || fail "a file called -v was taken for the option: $out"
echo "ok: a file called -v is a file"

# A platform that needs no display still starts without one (the window tests run so).
: >"$e2e_dir/speech.log"
(cd "$e2e_dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen VELNOR_AUDIO=instant \
  VELNOR_SPEECH_LOG="$e2e_dir/speech.log" "$velnor" 2>"$e2e_dir/velnor.err") &
e2e_pids+=($!)
wait_for_speech $'\tWelcome to Vel Nor'
echo "ok: the offscreen platform starts without a display"

#!/usr/bin/env bash
# With the real Orca screen reader running (on a private session bus, AT-SPI bus and
# speech-dispatcher whose only voice writes each text into a file), Velnor keeps it out of
# its window: Orca says nothing while Velnor has the focus, Velnor says everything itself, and
# Alt+F opens its menu every time. VELNOR_SCREEN_READER=share lets Orca in, and Orca speaking
# there shows its file really receives what it says.
set -euo pipefail
velnor=$1
. "$(dirname "$0")/lib.sh"

orca_file="$e2e_dir/orca-said.txt"

start_session_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$e2e_dir/session-bus" >"$e2e_dir/dbus.log" 2>&1 &
  e2e_pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/session-bus"
  for _ in $(seq 200); do
    dbus-send --session --dest=org.freedesktop.DBus --print-reply / org.freedesktop.DBus.GetId >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "the session bus did not start"
}

# The accessibility bus and its registry, with accessibility switched on as a desktop does for
# a screen-reader user.
start_accessibility_bus() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$e2e_dir/at-spi.log" 2>&1 &
  e2e_pids+=($!)
  for _ in $(seq 200); do
    a11y_address=$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$a11y_address" ] && break
    sleep 0.05
  done
  [ -n "${a11y_address:-}" ] || fail "the AT-SPI bus did not start"
  # The registry, started here so that it answers before the first program asks it.
  AT_SPI_BUS_ADDRESS="$a11y_address" /usr/libexec/at-spi2-registryd >"$e2e_dir/registryd.log" 2>&1 &
  e2e_pids+=($!)
  for _ in $(seq 200); do
    dbus-send --bus="$a11y_address" --dest=org.a11y.atspi.Registry --print-reply --reply-timeout=500 \
      /org/a11y/atspi/registry org.a11y.atspi.Registry.GetRegisteredEvents >/dev/null 2>&1 && break
    sleep 0.05
  done
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null || fail "accessibility could not be enabled"
}

# speech-dispatcher whose one output module appends every text to $orca_file.
start_speech_dispatcher() {
  mkdir -p "$e2e_dir/speechd/modules"
  cat >"$e2e_dir/speechd/speechd.conf" <<CONF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
LanguageDefaultModule "en" "file"
CONF
  cat >"$e2e_dir/speechd/modules/file.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $orca_file"
AddVoice "en" "MALE1" "file"
GenericLanguage "en" "en" "utf-8"
CONF
  speech-dispatcher -s -t 0 -C "$e2e_dir/speechd" -m /usr/lib/speech-dispatcher-modules -c unix_socket \
    -S "$e2e_dir/speechd.sock" -L "$e2e_dir" >"$e2e_dir/speechd.out" 2>&1 &
  e2e_pids+=($!)
  export SPEECHD_ADDRESS="unix_socket:$e2e_dir/speechd.sock"
  wait_until 10 test -S "$e2e_dir/speechd.sock" || fail "speech-dispatcher did not start"
}

# Waits up to $2 seconds for a line matching $1 in the file $3.
wait_in_file() {
  wait_until "$2" grep -E -q "$1" "$3" 2>/dev/null || fail "nothing matching '$1' in $(basename "$3") within $2 s"
}

orca_lines() { [ -f "$orca_file" ] && wc -l <"$orca_file" || echo 0; }

# True when the process $1 has a connection on the accessibility bus: Qt's bridge is on.
on_accessibility_bus() {
  local name pid
  for name in $(dbus-send --bus="$a11y_address" --dest=org.freedesktop.DBus --print-reply \
      /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
    pid=$(dbus-send --bus="$a11y_address" --dest=org.freedesktop.DBus --print-reply=literal \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | awk '{print $2}')
    [ "$pid" = "$1" ] && return 0
  done
  return 1
}

# Starts Velnor with the speech log $1 and the screen-reader setting $2; sets started_pid and
# started_window.
start_with() {
  velnor_log=$1 VELNOR_SCREEN_READER=$2 start_velnor
  started_pid=$velnor_pid started_window=$velnor_window
}

keys_to() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; xdotool key --delay 80 "$@"; }

# True while a menu of the process $1 is open (a popup is an override-redirect window).
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}

menu_closed() { ! menu_open "$1"; }

# Opens the File menu with Alt+F $3 times, alternately as one chord and at a person's pace
# (Alt held, F pressed and let go, Alt let go late), and counts the menus still open 0.8 s on.
alt_f_tries() {
  local pid=$1 window=$2 tries=$3 i open=0
  for i in $(seq "$tries"); do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    if [ $((i % 2)) -eq 1 ]; then
      xdotool key alt+f
    else
      xdotool keydown alt; sleep 0.15; xdotool keydown f; sleep 0.08; xdotool keyup f; sleep 0.12; xdotool keyup alt
    fi
    sleep 0.8
    if menu_open "$pid"; then open=$((open + 1)); else echo "Alt+F try $i: no menu open" >&2; fi
    xdotool key Escape
    wait_until 2 menu_closed "$pid" || true
    if menu_open "$pid"; then
      xdotool key Escape
      wait_until 2 menu_closed "$pid" || true
    fi
  done
  echo "$open"
}

export XDG_CONFIG_HOME="$e2e_dir/config" XDG_DATA_HOME="$e2e_dir/data" XDG_CACHE_HOME="$e2e_dir/cache"
start_display
start_sound_server # also gives this run its own HOME, so Orca's settings stay in it
start_session_bus
start_accessibility_bus
start_speech_dispatcher

# No screen reader: nothing changes, Qt's bridge joins the accessibility bus.
start_with "$e2e_dir/plain.log" ""
plain_pid=$started_pid
wait_until 10 on_accessibility_bus "$plain_pid" || fail "without a screen reader Velnor did not join the accessibility bus"
# A key's answer comes after whatever the start had to say.
keys_to "$started_window" ctrl+Return
wait_in_file $'\t$' 15 "$e2e_dir/plain.log"
grep -q 'stays quiet' "$e2e_dir/plain.log" && fail "told of a screen reader that does not run"
kill "$plain_pid"; wait "$plain_pid" 2>/dev/null || true

orca >"$e2e_dir/orca.out" 2>&1 &
e2e_pids+=($!)
wait_in_file 'Screen reader on' 30 "$orca_file"

# Orca running: Velnor keeps it out and says so after the welcome.
start_with "$e2e_dir/speech.log" ""
quiet_pid=$started_pid quiet_window=$started_window
wait_for_speech $'\tYour screen reader stays quiet inside Vel Nor, and speaks again in other windows\\.$' 15
welcome_line=$(grep -n $'\tWelcome to' "$e2e_dir/speech.log" | cut -d: -f1)
note_line=$(grep -n 'stays quiet' "$e2e_dir/speech.log" | cut -d: -f1)
[ "$note_line" -gt "$welcome_line" ] || fail "the note came before the welcome"

# The same program with the bridge on, as a window Orca does read.
start_with "$e2e_dir/share.log" share
share_pid=$started_pid share_window=$started_window
wait_until 10 on_accessibility_bus "$share_pid" || fail "VELNOR_SCREEN_READER=share kept Velnor off the accessibility bus"
grep -q 'stays quiet' "$e2e_dir/share.log" && fail "share mode told of a quiet screen reader"
on_accessibility_bus "$quiet_pid" && fail "with Orca running Velnor joined the accessibility bus"

# The focus comes to the shared window once it is on the bus, so that Orca follows it there.
xdotool windowfocus --sync "$quiet_window"
before=$(orca_lines)
keys_to "$share_window" a b c space
wait_until 15 sh -c '[ "$(wc -l <"$1")" -gt "$2" ]' - "$orca_file" "$before" ||
  fail "Orca said nothing in a window it reads: its speech file does not work"
wait_in_file $'\tabc$' 15 "$e2e_dir/share.log"
echo "Orca in the shared window: $(tail -n +$((before + 1)) "$orca_file" | tr '\n' '|')"

# Inside the quiet Velnor: type, move, open and leave a menu. Orca must say nothing of it: all
# it says until a key typed in the shared window afterwards is echoed is about the focus going
# from one window to the other.
before=$(orca_lines)
xdotool windowfocus --sync "$quiet_window"
keys_to "$quiet_window" h e l l o space w o r l d space Left Left Right ctrl+Return
wait_for_speech $'\tworld$'
wait_for_speech $'\thello world ?$' 15
keys_to "$quiet_window" alt+f
wait_for_speech $'\tFile menu\\. new is active\\.$'
keys_to "$quiet_window" Down Escape
wait_for_speech $'\tLeaving Menu$'

quiet_open=$(alt_f_tries "$quiet_pid" "$quiet_window" 8)
after=$(orca_lines)
for _ in 1 2 3; do
  keys_to "$share_window" q
  wait_until 5 sh -c 'tail -n +"$(($2 + 1))" "$1" | grep -E -q "^q ?$"' - "$orca_file" "$after" && break
done
said=$(tail -n +$((before + 1)) "$orca_file" | sed -E '/^q ?$/,$d')
[ "$(orca_lines)" -gt "$after" ] || fail "Orca did not echo the key typed in the shared window"
if grep -v -E -q '^$|^((Velnor )?frame|text|abc)\.? ?$' <<<"$said"; then
  fail "Orca spoke while Velnor had the focus: $(tr '\n' '|' <<<"$said")"
fi
[ "$quiet_open" = 8 ] || fail "Alt+F left the menu open in $quiet_open of 8 tries"
menus_said=$(grep -c $'\tFile menu\\. new is active\\.$' "$e2e_dir/speech.log")
[ "$menus_said" -ge 9 ] || fail "the File menu was announced $menus_said times for 9 openings"
for word in hello space world; do
  grep -q $'\t'"$word"'$' "$e2e_dir/speech.log" || fail "Velnor did not say '$word'"
done

# Sharing: Alt+F still opens the menu every time, with Orca's round trip for each key.
share_open=$(alt_f_tries "$share_pid" "$share_window" 8)
[ "$share_open" = 8 ] || fail "in share mode Alt+F left the menu open in $share_open of 8 tries"

echo "Orca silent in Velnor ($((after - before)) new lines), menus open $quiet_open/8 quiet and $share_open/8 shared"

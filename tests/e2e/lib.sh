# Shared set-up for end-to-end runs: a private virtual display, a private PulseAudio with a
# null sink whose monitor can be recorded, and helpers to wait on the speech log.

e2e_dir=$(mktemp -d /tmp/velnor-e2e.XXXXXX)
# Each run's remembered settings are its own, never the user's nor another test's.
export XDG_CONFIG_HOME="$e2e_dir/.config"
e2e_pids=()
e2e_cleanup() {
  for p in "${e2e_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$e2e_dir"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$e2e_dir/speech.log" ] && { echo "--- speech log" >&2; cat "$e2e_dir/speech.log" >&2; }; [ -f "$e2e_dir/velnor.err" ] && { echo "--- velnor stderr" >&2; cat "$e2e_dir/velnor.err" >&2; }; exit 1; }

start_display() {
  local n
  for n in $(seq 100 180); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    e2e_pids+=($!)
    export DISPLAY=":$n"
    for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && return 0; sleep 0.05; done
  done
  fail "no virtual display could be started"
}

start_sound_server() {
  export XDG_RUNTIME_DIR="$e2e_dir" PULSE_RUNTIME_PATH="$e2e_dir" HOME="$e2e_dir"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=velnor_null" \
    --load="module-native-protocol-unix socket=$e2e_dir/native auth-anonymous=1" \
    --log-target=stderr >"$e2e_dir/pulse.log" 2>&1 &
  e2e_pids+=($!)
  export PULSE_SERVER="unix:$e2e_dir/native"
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.05; done
  fail "PulseAudio did not start"
}

# Records what the null sink plays into $1 until stopped.
record_sink() {
  parec -d velnor_null.monitor --file-format=wav "$1" &
  e2e_recorder=$!
  e2e_pids+=($e2e_recorder)
}

# Waits up to $2 seconds for a speech-log line matching the extended regex $1.
wait_for_speech() {
  local pattern=$1 limit=${2:-15} i
  for i in $(seq $((limit * 20))); do
    grep -E -q "$pattern" "$e2e_dir/speech.log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "nothing matching '$pattern' was spoken within ${limit}s"
}

# How many lines the speech log holds now, for wait_after.
speech_lines() { wc -l <"$e2e_dir/speech.log"; }

# Waits up to $3 seconds for a line matching the extended regex $2 spoken after line $1 of the
# speech log.
wait_after() { # line pattern [seconds]
  local i
  for i in $(seq $((${3:-15} * 20))); do
    tail -n +"$(($1 + 1))" "$e2e_dir/speech.log" | grep -E -q "$2" && return 0
    sleep 0.05
  done
  fail "nothing matching '$2' was spoken after line $1 within ${3:-15}s"
}

# Focuses the window whose title matches the regex $1, else the program's main window (its
# title is emptied by the first menu use); there is no window manager to do it.
focus_window() {
  local win
  win=$( { xdotool search --onlyvisible --name "$1" || xdotool search --onlyvisible --classname velnor; } 2>/dev/null | tail -1) || true
  [ -n "$win" ] && xdotool windowfocus --sync "$win" 2>/dev/null || true
}

# Sends keys to the Velnor window (xdotool key syntax).
press() {
  focus_window '^Velnor$'
  xdotool key --delay 60 "$@"
}

# Sends keys to the newest window (the question or input box in front), not the main window.
press_in_box() {
  focus_window '^a title no window has$'
  xdotool key --delay 60 "$@"
}

# MP3 menu > Recorder On Off, then F5 and the recorder's question and notice: an MP3
# recording of the document from the current line.
record_in_window() {
  press alt+3
  wait_for_speech 'Recorder On Off'
  press Return
  wait_for_speech 'Read to me Recorder is on'
  sleep 0.3
  press F5
  wait_for_speech 'Begin creating'
  sleep 0.3
  press y
  wait_for_speech 'file set now'
  sleep 0.3
  press Return
}

# Types text into the input box and confirms it with Enter.
answer_input_box() {
  focus_window '^Input Box$'
  xdotool type --delay 40 "$1"
  xdotool key Return
}

# RMS amplitude of a WAV file, through sox.
rms_of() { sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }

# Shared set-up for end-to-end runs: a private virtual display, a private PulseAudio with a
# null sink whose monitor can be recorded, and helpers to wait on the speech log. Each run has
# a display, a sound server and a home of its own, so runs go side by side.

e2e_dir=$(mktemp -d /tmp/velnor-e2e.XXXXXX)
# Each run's remembered settings are its own, never the user's nor another test's.
export XDG_CONFIG_HOME="$e2e_dir/.config"
e2e_pids=()
e2e_cleanup() {
  local i
  # The last started first: programs before the display and sound server they use.
  for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do kill "${e2e_pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # E2E_KEEP=FOLDER keeps the run's logs and files there, to look at after the run.
  [ -n "${E2E_KEEP:-}" ] && { rm -rf "$E2E_KEEP"; cp -a "$e2e_dir" "$E2E_KEEP" 2>/dev/null || true; }
  rm -rf "$e2e_dir"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$e2e_dir/speech.log" ] && { echo "--- speech log" >&2; cat "$e2e_dir/speech.log" >&2; }; [ -f "$e2e_dir/velnor.err" ] && { echo "--- velnor stderr" >&2; cat "$e2e_dir/velnor.err" >&2; }; exit 1; }
# A run that cannot be made here is reported as skipped (CTest's SKIP_RETURN_CODE), never passed.
skip() { echo "SKIP: $*"; exit 77; }

# Waits up to $2 seconds (10 by default) for the command $3... to succeed, polling.
wait_until() { # seconds command...
  local limit=$1 _
  shift
  for _ in $(seq $((limit * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}

# A display of its own: Xvfb chooses a free number and writes it once it takes connections.
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$e2e_dir/display" >/dev/null 2>&1 &
  e2e_pids+=($!)
  wait_until 30 grep -q '^[0-9]' "$e2e_dir/display" || fail "no virtual display could be started"
  export DISPLAY=":$(head -1 "$e2e_dir/display")"
}

start_sound_server() {
  export XDG_RUNTIME_DIR="$e2e_dir" PULSE_RUNTIME_PATH="$e2e_dir" HOME="$e2e_dir"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=velnor_null" \
    --load="module-native-protocol-unix socket=$e2e_dir/native auth-anonymous=1" \
    --log-target=stderr >"$e2e_dir/pulse.log" 2>&1 &
  e2e_pids+=($!)
  export PULSE_SERVER="unix:$e2e_dir/native"
  wait_until 10 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
}

# Records what the null sink plays into $1 until stopped; returns once the recording runs.
record_sink() {
  parec -d velnor_null.monitor --file-format=wav "$1" &
  e2e_recorder=$!
  e2e_pids+=($e2e_recorder)
  wait_until 10 sh -c 'pactl list short source-outputs | grep -q .' || fail "the sink's monitor is not recorded"
}

# Starts Velnor with the arguments given (a file to open, or none) and waits until it has loaded
# the file (or, with none, said its welcome) and its window is on screen; velnor_pid and
# velnor_window name it, and the mark is after what it has said. Its speech goes to
# $velnor_log (the run's speech log unless set), its sound to $VELNOR_AUDIO (the instant sink
# unless set: only runs that listen to the sound or the speaker's pace need another), its
# standard error to velnor.err; it runs $velnor in the folder $velnor_cwd (the current one
# unless set).
start_velnor() {
  local log=${velnor_log:-$e2e_dir/speech.log} ready=$'\tFile is loaded$'
  [ $# -eq 0 ] && ready=$'\tWelcome to Vel Nor'
  [ -f "$log" ] || : >"$log"
  local from
  from=$(wc -l <"$log")
  (cd "${velnor_cwd:-.}" && VELNOR_AUDIO=${VELNOR_AUDIO:-instant} VELNOR_SPEECH_LOG="$log" exec "$velnor" "$@") \
    2>>"$e2e_dir/velnor.err" &
  velnor_pid=$!
  e2e_pids+=($velnor_pid)
  e2e_boxes="" e2e_box="" # the X server gives a new client the window numbers of one gone
  wait_until 30 sh -c 'tail -n +"$(($2 + 1))" "$1" | grep -E -q "$3"' - "$log" "$from" "$ready" ||
    fail "Velnor did not get to '$ready' within 30 s"
  velnor_window=$(xdotool search --all --sync --onlyvisible --pid "$velnor_pid" --name '^Velnor$' 2>/dev/null | head -1)
  [ -n "$velnor_window" ] || fail "Velnor's window did not come up"
  xdotool windowfocus --sync "$velnor_window" 2>/dev/null || true
  [ "$log" = "$e2e_dir/speech.log" ] && mark
  return 0
}

stop_velnor() {
  kill "$velnor_pid" 2>/dev/null || true
  wait "$velnor_pid" 2>/dev/null || true
}

# Waits up to $2 seconds for a speech-log line matching the extended regex $1.
wait_for_speech() {
  wait_until "${2:-15}" grep -E -q "$1" "$e2e_dir/speech.log" 2>/dev/null ||
    fail "nothing matching '$1' was spoken within ${2:-15}s"
}

# How many lines the speech log holds now, for wait_after.
speech_lines() { wc -l <"$e2e_dir/speech.log"; }

# Waits up to $3 seconds for a line matching the extended regex $2 spoken after line $1 of the
# speech log.
wait_after() { # line pattern [seconds]
  wait_until "${3:-15}" sh -c 'tail -n +"$(($2 + 1))" "$1" | grep -E -q "$3"' - "$e2e_dir/speech.log" "$1" "$2" ||
    fail "nothing matching '$2' was spoken after line $1 within ${3:-15}s"
}

# The mark: a place in the speech log. Speech after it is what the steps since then made
# Velnor say.
mark() { e2e_mark=$(wc -l <"$e2e_dir/speech.log"); }
said_since_mark() { tail -n +"$((e2e_mark + 1))" "$e2e_dir/speech.log" | cut -f6; }

# Waits up to $2 seconds for a line matching the regex $1 spoken after the mark, then moves
# the mark past it.
hear() {
  local pattern=$1 limit=${2:-15} _ n
  for _ in $(seq $((limit * 20))); do
    n=$(said_since_mark | grep -a -n -E -m1 -- "$pattern" | cut -d: -f1 || true)
    if [ -n "$n" ]; then
      e2e_mark=$((e2e_mark + n))
      return 0
    fi
    sleep 0.05
  done
  fail "nothing matching '$pattern' was spoken within ${limit}s"
}

# What must not be said: waits for the sentinel $2, an utterance that must come after (a key
# pressed after the steps checked), then fails if anything said between the mark and it
# matches $1. A slow run cannot pass by looking too early.
not_said_before() { # forbidden sentinel [seconds]
  local from=$e2e_mark between
  hear "$2" "${3:-15}"
  between=$(head -n "$((e2e_mark - 1))" "$e2e_dir/speech.log" | tail -n +"$((from + 1))" | cut -f6)
  if grep -a -E -q -- "$1" <<<"$between"; then
    fail "said before '$2': $(grep -E -- "$1" <<<"$between" | tr '\n' '|')"
  fi
  return 0
}

# Fails if anything matching $1 was said after the mark, once a later answer shows that every
# key before was handled: the File menu, opened and left again.
nothing_said() { # forbidden
  press alt+f
  not_said_before "$1" '^File menu\. new is active\.$'
  xdotool key Escape
  hear '^Leaving Menu$'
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

# Waits until a question or input box that was not on screen before is up (the question is in
# the speech log a moment before its box is shown: a user hears it out first), and makes it
# the box that press_in_box sends keys to. Every box is a new window.
box_up() {
  wait_until 10 new_box || fail "no question box came up"
}
e2e_boxes=""
new_box() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$velnor_pid" 2>/dev/null); do
    case " ${velnor_window:-} $e2e_boxes " in *" $w "*) continue ;; esac
    e2e_boxes+=" $w"
    e2e_box=$w
    return 0
  done
  return 1
}

# Sends keys to the box in front (the one box_up saw come up, else the newest window), not the
# main window.
press_in_box() {
  if [ -z "${e2e_box:-}" ] || ! xdotool windowfocus --sync "$e2e_box" 2>/dev/null; then
    focus_window '^a title no window has$'
  fi
  xdotool key --delay 60 "$@"
}

# Answers the question that is coming up with keys, once its box is on screen.
answer() { box_up; press_in_box "$@"; }

# MP3 menu > Recorder On Off, then F5 and the recorder's question and notice: an MP3
# recording of the document from the current line.
record_in_window() {
  press alt+3
  wait_for_speech 'Recorder On Off'
  press Return
  wait_for_speech 'Read to me Recorder is on'
  press F5
  wait_for_speech 'Begin creating'
  answer y
  wait_for_speech 'file set now'
  answer Return
}

# Types text into the input box and confirms it with Enter.
answer_input_box() {
  focus_window '^Input Box$'
  xdotool type --delay 40 "$1"
  xdotool key Return
}

# True once the sink's recording $1 (16-bit, as parec writes it) holds at least $2 seconds of
# sound louder than silence.
sink_holds_sound() { # wav seconds
  /usr/bin/python3 - "$1" "$2" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read()[44:]
samples = array.array('h', data[:len(data) // 2 * 2])
loud = sum(1 for s in samples if abs(s) > 300)
sys.exit(0 if loud >= float(sys.argv[2]) * 44100 * 2 else 1)
PY
}
# Waits up to 30 s until the sink has played $2 seconds of sound into its recording $1.
wait_for_sound() { # wav seconds
  wait_until 30 sink_holds_sound "$1" "$2" || fail "the sink did not play $2 s of sound"
}

# RMS amplitude of a WAV file, through sox.
rms_of() { sox "$1" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }

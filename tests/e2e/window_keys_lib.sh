# Shared steps for the scripts that drive the real window's keys: a document in the
# Documents folder, the program started on it, keys sent by xdotool, and the document saved
# back through File Save (the spoken browser) so that the file on disk can be compared.

# Starts Velnor on the document whose lines (printf format) are $1; silent audio keeps the
# speaker's pace without a sound server.
start_on() {
  export HOME="$e2e_dir"
  rm -rf "$e2e_dir/Documents"
  mkdir -p "$e2e_dir/Documents"
  printf "$1" >"$e2e_dir/Documents/doc.txt"
  start_velnor "$e2e_dir/Documents/doc.txt"
}

# Starts Velnor with the arguments given (a file to open last) and waits until it is loaded.
start_velnor() {
  : >"$e2e_dir/speech.log"
  VELNOR_AUDIO=${VELNOR_AUDIO:-instant} VELNOR_SPEECH_LOG="$e2e_dir/speech.log" \
    "$velnor" "$@" 2>"$e2e_dir/velnor.err" &
  velnor_pid=$!
  e2e_pids+=($velnor_pid)
  wait_for_speech $'\tFile is loaded$'
  sleep 0.3
  focus_window '^Velnor$'
  mark
}

stop_velnor() {
  kill "$velnor_pid" 2>/dev/null || true
  wait "$velnor_pid" 2>/dev/null || true
}

# Speech after the mark: what the steps since then made Velnor say.
mark() { e2e_mark=$(wc -l <"$e2e_dir/speech.log"); }
said_since_mark() { tail -n +"$((e2e_mark + 1))" "$e2e_dir/speech.log" | cut -f6; }

# Waits up to $2 seconds for a line matching the regex $1 spoken after the mark, then moves
# the mark past it.
hear() {
  local pattern=$1 limit=${2:-15} i n
  for i in $(seq $((limit * 20))); do
    n=$(said_since_mark | grep -n -E -m1 -- "$pattern" | cut -d: -f1 || true)
    if [ -n "$n" ]; then
      e2e_mark=$((e2e_mark + n))
      return 0
    fi
    sleep 0.05
  done
  fail "nothing matching '$pattern' was spoken within ${limit}s"
}

# Keys to whatever has the keyboard (a question box that has just opened, the menu).
keys() { xdotool key --delay 80 "$@"; }
# Keys to the main window, focused first (there is no window manager to give it back).
win_keys() { focus_window '^Velnor$'; xdotool key --delay 80 "$@"; }
# A quick tap: the release follows at once, so it may reach another window than the press.
# Waits until a question box is on screen (a second visible window of Velnor's). The question
# is in the speech log a moment before its box is shown; a user hears it out first.
box_up() {
  local _
  for _ in $(seq 200); do
    [ "$(xdotool search --onlyvisible --classname velnor 2>/dev/null | wc -l)" -ge 2 ] && return 0
    sleep 0.05
  done
  fail "no question box came up"
}
# A quick tap answering the question on screen: the press goes to the box, the release often
# after it has closed.
tap() { box_up; xdotool keydown "$1" keyup "$1"; }
type_text() { focus_window '^Velnor$'; xdotool type --delay 80 "$1"; }

# Puts $1 on the X clipboard (xclip stays to serve it).
set_clipboard() { printf '%s' "$1" | xclip -selection "${2:-clipboard}" 2>/dev/null; sleep 0.2; }

# File Save of a document opened from the command line: it is the document's file, so Save
# writes it after the two overwrite questions, both answered Yes.
save_document() {
  win_keys ctrl+s
  hear 'Overwrite existing file\?'
  tap y;       hear '^Yes\.$'
  hear 'already exists'
  tap y;       hear '^Yes\.$'
}

saved() { cat "$e2e_dir/Documents/doc.txt"; }

# Fails the row $1 unless the saved document is exactly the lines (printf format) $2. The file
# is written a moment after the last answer is spoken, so it is given up to 10 seconds.
expect_saved() {
  local want got
  want=$(printf "$2" | od -c)
  for _ in $(seq 200); do
    got=$(saved | od -c)
    [ "$want" = "$got" ] && return 0
    sleep 0.05
  done
  [ "$want" = "$got" ] || fail "$1: saved"$'\n'"$(saved | cat -A | cut -c1-200)"$'\n'"expected"$'\n'"$(printf "$2" | cat -A)"
}

# Runs the rows "name|document|saved" (printf formats): each starts Velnor on the document,
# runs the function of that name, saves and compares the file.
run_rows() {
  local row name document expected
  for row in "$@"; do
    IFS='|' read -r name document expected <<<"$row"
    start_on "$document"
    "$name"
    sleep 0.3
    grep -q 'mass batch' "$e2e_dir/speech.log" && fail "$name: a menu took the typed letters"
    save_document
    expect_saved "$name" "$expected"
    stop_velnor
    echo "ok ${name#row_}"
  done
}

# Holds Shift down over $1 Right keys, then lets it go.
paint_right() {
  focus_window '^Velnor$'
  xdotool keydown shift
  for _ in $(seq "$1"); do xdotool key --delay 80 Right; done
  xdotool keyup shift
}

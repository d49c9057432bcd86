# Shared steps for the scripts that drive the real window's keys: a document in the
# Documents folder, the program started on it, keys sent by xdotool, and the document saved
# back through File Save (the spoken browser) so that the file on disk can be compared.

# Starts Velnor on the document whose lines (printf format) are $1, with a speech log of its
# own.
start_on() {
  export HOME="$e2e_dir"
  rm -rf "$e2e_dir/Documents"
  mkdir -p "$e2e_dir/Documents"
  printf "$1" >"$e2e_dir/Documents/doc.txt"
  : >"$e2e_dir/speech.log"
  start_velnor "$e2e_dir/Documents/doc.txt"
}

# Keys to whatever has the keyboard (a question box that has just opened, the menu).
keys() { xdotool key --delay 80 "$@"; }
# Keys to the main window, focused first (there is no window manager to give it back).
win_keys() { focus_window '^Velnor$'; xdotool key --delay 80 "$@"; }
# A quick tap answering the question on screen: the press goes to the box, the release often
# after it has closed.
tap() { box_up; xdotool keydown "$1" keyup "$1"; }
type_text() { focus_window '^Velnor$'; xdotool type --delay 80 "$1"; }

# Puts $1 on the X clipboard (xclip stays to serve it).
set_clipboard() {
  printf '%s' "$1" | xclip -selection "${2:-clipboard}" 2>/dev/null
  wait_until 5 sh -c '[ "$(xclip -o -selection "$2" 2>/dev/null)" = "$1" ]' - "$1" "${2:-clipboard}" ||
    fail "the clipboard does not hold $1"
}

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
  printf "$2" >"$e2e_dir/expected"
  wait_until 10 cmp -s "$e2e_dir/expected" "$e2e_dir/Documents/doc.txt" ||
    fail "$1: saved"$'\n'"$(saved | cat -A | cut -c1-200)"$'\n'"expected"$'\n'"$(printf "$2" | cat -A)"
}

# Runs the rows "name|document|saved" (printf formats): each starts Velnor on the document,
# runs the function of that name, saves and compares the file.
run_rows() {
  local row name document expected
  for row in "$@"; do
    IFS='|' read -r name document expected <<<"$row"
    start_on "$document"
    "$name"
    save_document # its question comes after every key before it was handled
    grep -q 'mass batch' "$e2e_dir/speech.log" && fail "$name: a menu took the typed letters"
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

#!/usr/bin/env bash
# What a user with low vision sees, measured on screenshots of the real window: the window, a
# menu, a question, an input box, a help page and the file browser all in large print (text
# rows at least 24 pixels from ascender to descender) with a contrast of at least 7 : 1; the
# current line in a bright frame, its neighbours dimmer but still at least 4.5 : 1; a caret at
# least 4 pixels wide that stands out (3 : 1 or more) from the text, the block and the
# background. The screenshots are kept in $VELNOR_LOOK_SHOTS when that is set.
set -euo pipefail
velnor=$1
probe=$2/tests/velnor_look_probe
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shots=${VELNOR_LOOK_SHOTS:-$e2e_dir/shots}
mkdir -p "$shots"

start_display
export HOME="$e2e_dir"
printf '%s\n' 'In the beginning God created the heaven and the earth.' \
  'And the earth was without form, and void; and darkness was upon the deep.' \
  'And God said, Let there be light: and there was light.' >"$HOME/Genesis.txt"
printf 'apple\n' >"$HOME/Apple pie.txt"
start_velnor "$HOME/Genesis.txt"
main=$velnor_window

# A screenshot once the screen has settled: two taken 0.1 s apart are the same.
shot() {
  local last="" now _
  for _ in $(seq 40); do
    "$probe" shot "$shots/$1.png" || fail "no screenshot"
    now=$(md5sum <"$shots/$1.png")
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.1
  done
  fail "the screen did not settle for the $1 screenshot"
}
# The newest window of the program's (a menu or box), or the main window when none is open.
newest_window() { xdotool search --onlyvisible --classname velnor | sort -n | tail -1; }
# Sets rect to the newest window (a menu or box) as X Y W H, $2 pixels inside its edges.
newest() {
  local w
  w=$(newest_window)
  [ "$w" != "$main" ] || fail "no $1 is open"
  eval "$(xdotool getwindowgeometry --shell "$w")"
  rect=("$((X + $2))" "$((Y + $2))" "$((WIDTH - 2 * $2))" "$((HEIGHT - 2 * $2))")
}
eval "$(xdotool getwindowgeometry --shell "$main")"
window=("$X" "$Y" "$WIDTH" "$HEIGHT")
read -r x y w h <<<"${window[*]}"

# Every row of text in $1 (a probe "text" listing) is large and in high contrast; $2 names it.
check_text() {
  local rows=$1 what=$2
  grep -q '^ *row ' <<<"$rows" || fail "no text found in the $what"
  awk -v what="$what" '
    $1 == "row" {
      for (i = 2; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      if (f["contrast"] < 7) { print "text " f["text"] " on " f["background"] " in the " what ": contrast " f["contrast"]; bad = 1 }
      if (f["ink"] < 18) { print "a row of the " what " is " f["ink"] " pixels high"; bad = 1 }
      if (f["ink"] > tallest) tallest = f["ink"]
    }
    END {
      if (tallest < 24) { print "text in the " what " at most " tallest " pixels high"; bad = 1 }
      exit bad
    }' <<<"$rows" || fail "$(printf '%s\n' "$rows")"
}
field() { grep -o "$1=[^ ]*" | head -1 | cut -d= -f2; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

# --- the window: the menu bar, the current line framed brightly, the neighbours dimmer.
press Down
wait_for_speech 'And the earth'
press Home
shot window
boxes=$("$probe" boxes "$shots/window.png" "${window[@]}")
echo "$boxes"
[ "$(grep -c '^box' <<<"$boxes")" -eq 3 ] || fail "not three line boxes: $boxes"
current=$(grep '^box' <<<"$boxes" | sed -n 2p)
neighbour=$(grep '^box' <<<"$boxes" | sed -n 1p)
[ "$(field thickness <<<"$current")" -ge 4 ] || fail "the current line's frame is thin: $current"
above "$(field frame_contrast <<<"$current")" 7 || fail "the current line's frame is not bright: $current"
[ "$(field frame <<<"$current")" != "$(field frame <<<"$neighbour")" ] || fail "the current line's frame is like its neighbours'"
text_of() { awk -v n="$1" '/^box/ { b++ } b == n && /^ +row/' <<<"$boxes"; }
check_text "$(text_of 2)" "current line"
for n in 1 3; do
  row=$(text_of $n)
  [ -n "$row" ] || fail "no text in line box $n"
  above "$(field contrast <<<"$row")" 4.5 || fail "a neighbour line has contrast below 4.5 : 1: $row"
  above "$(field contrast <<<"$(text_of 2)")" "$(field contrast <<<"$row")" || fail "a neighbour line is not dimmer"
  [ "$(field contrast <<<"$row")" != "$(field contrast <<<"$(text_of 2)")" ] || fail "a neighbour line is as bright as the current one"
done
menubar_bottom=$(($(grep '^box' <<<"$boxes" | head -1 | field top) - 2))
check_text "$("$probe" text "$shots/window.png" "$x" "$y" "$w" $((menubar_bottom - y)))" "menu bar"

# --- the caret: what changes when it moves one character on from the line's start.
press Right
shot caret_moved
caret=$("$probe" caret "$shots/window.png" "$shots/caret_moved.png" "$x" $((y + 1)) $((w / 4)) $((h - 2)))
echo "$caret"
[ "$(field width <<<"$caret")" -ge 4 ] || fail "the caret is narrow: $caret"
press End shift+Home
shot block
block=$("$probe" boxes "$shots/block.png" "${window[@]}" | awk '/^box/ { b++ } b == 2 && /^ +row/')
echo "block: $block"
caret_colour=$(field colour <<<"$caret")
text_colour=$(field text <<<"$(text_of 2)")
for other in "$text_colour" "$(field background <<<"$block")" "$(field text <<<"$block")" \
  "$(field background <<<"$(text_of 2)")"; do
  [ -n "$other" ] || fail "the block was not found: $block"
  above "$("$probe" contrast "$caret_colour" "$other")" 3 || fail "the caret ($caret_colour) does not stand out from $other"
done
press Right

# --- a menu.
press alt+h
wait_for_speech 'Help Instructions'
shot menu
newest menu 4
check_text "$("$probe" text "$shots/menu.png" "${rect[@]}")" "Help menu"
press Escape Escape
wait_for_speech 'Leaving Menu'

# --- a question.
press alt+l
wait_for_speech 'Line menu'
press c
wait_for_speech 'want to clear'
shot question
newest question 4
check_text "$("$probe" text "$shots/question.png" "${rect[@]}")" "question"
press_in_box n
wait_until 5 sh -c '[ "$(xdotool search --onlyvisible --classname velnor | sort -n | tail -1)" = "$1" ]' - "$main" ||
  fail "the question stayed open"

# --- an input box, with its caret.
press ctrl+f
wait_for_speech 'enter text'
xdotool type --delay 40 "light"
shot input
newest "input box" 4
input=("${rect[@]}")
check_text "$("$probe" text "$shots/input.png" "${input[@]}")" "input box"
press_in_box Home
shot input_home
caret=$("$probe" caret "$shots/input_home.png" "$shots/input.png" "${input[@]}" | sed 's/left=/x=/')
echo "input box $caret"
[ "$(field width <<<"$caret")" -ge 4 ] || fail "the input box's caret is narrow: $caret"
above "$("$probe" contrast "$(field colour <<<"$caret")" "$text_colour")" 3 || fail "the input box's caret does not stand out"
press_in_box Escape
wait_until 5 sh -c '[ "$(xdotool search --onlyvisible --classname velnor | sort -n | tail -1)" = "$1" ]' - "$main" ||
  fail "the input box stayed open"

# --- a help page.
press F1
wait_for_speech 'keyboard driven'
shot help
newest "help box" 4
check_text "$("$probe" text "$shots/help.png" "${rect[@]}")" "help box"
for _ in 1 2 3 4 5; do
  page=$(newest_window)
  [ "$page" = "$main" ] && break
  xdotool windowfocus --sync "$page" 2>/dev/null || true
  xdotool key Return
  wait_until 5 sh -c '[ "$(xdotool search --onlyvisible --classname velnor | sort -n | tail -1)" != "$1" ]' - "$page" ||
    fail "Return did not close the help page"
done

# --- the file browser: the folders on the left, the drive and the files on the right.
press ctrl+o
wait_for_speech 'browse My Documents'
shot browser
! "$probe" boxes "$shots/browser.png" "${window[@]}" | grep -q "frame=$(field frame <<<"$current")" ||
  fail "the current line shows between the browser's lists"
check_text "$("$probe" text "$shots/browser.png" $((x + 12)) $((menubar_bottom + 4)) $((w * 43 / 100)) $((y + h - menubar_bottom - 16)))" "folder list"
check_text "$("$probe" text "$shots/browser.png" $((x + w * 47 / 100)) $((menubar_bottom + 4)) $((w * 50 / 100)) $((y + h - menubar_bottom - 16)))" "drive and file lists"
echo "ok: screenshots in $shots"

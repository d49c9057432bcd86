#!/usr/bin/env bash
# Loading from bad disks, with real keys: a file whose disk fails after 1 MiB (a FUSE file
# system) is not opened and the document stays; keys pressed while a slow file loads do nothing
# to either document (Ctrl+S writes nothing, Down stores nothing, typing types nothing); Escape
# stops a load and keeps the document; velnor-record refuses the failing file and makes nothing.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"


# Opens the n-th file of the Documents folder through Ctrl+O and the spoken browser.
open_file() { # n
  local i
  mark
  press ctrl+o
  hear 'browse My Documents|Browsing my documents'
  press m Down # M goes to My Documents; the first Down's answer comes after it
  hear 'Files are below'
  for i in $(seq "$1"); do press Down; hear '\.txt$'; done
  press Return
  hear 'Hit Enter to Open'
  answer Return
}

# Says the current line (Ctrl+Enter) and waits for it.
hear_line() {
  mark
  press ctrl+Return
  hear "$1"
}

# Waits until the slow file is being read past its first bytes: a load is under way.
slow_load_under_way() {
  : >"$e2e_dir/fuse.reads"
  wait_until 15 grep -q '^slow.txt [1-9]' "$e2e_dir/fuse.reads" || fail "the slow file is not being read"
}

start_display
export HOME="$e2e_dir"
mkdir -p "$HOME/Documents" "$e2e_dir/fuse"
/usr/bin/python3 "$here/faulty_fs.py" "$e2e_dir/fuse" >>"$e2e_dir/fuse.reads" 2>"$e2e_dir/fuse.log" &
fuse_pid=$!
trap 'fusermount -u "$e2e_dir/fuse" 2>/dev/null || true; e2e_cleanup' EXIT
wait_until 5 test -f "$e2e_dir/fuse/slow.txt" || fail "the FUSE file system did not start: $(cat "$e2e_dir/fuse.log")"
kill -0 "$fuse_pid"

old="$HOME/Documents/a-old.txt"
printf 'Old line one.\r\nOld line two.\r\n' > "$old"
cp "$old" "$e2e_dir/old.orig"
ln -s "$e2e_dir/fuse/slow.txt" "$HOME/Documents/b-slow.txt"
ln -s "$e2e_dir/fuse/failing.txt" "$HOME/Documents/c-failing.txt"

start_velnor

open_file 1
hear '^File is loaded$'
hear_line '^Old line one\.$'

# Escape while the slow file loads: the old document stays.
open_file 2
hear '^Opening file$'
slow_load_under_way
press Escape
hear 'Loading stopped'
hear_line '^Old line one\.$'
grep -q $'\tFile is loaded$' <(sed -n '/Loading stopped/,$p' "$e2e_dir/speech.log") && fail "the stopped load went on"

# Ctrl+S, Down and typing while it loads: refused and spoken, nothing written or stored.
open_file 2
from=$e2e_mark
hear '^Opening file$'
slow_load_under_way
press ctrl+s
hear '^Still loading'
press Down
hear '^Still loading'
press x
hear '^Still loading'
hear '^File is loaded$' 30
tail -n +"$from" "$e2e_dir/speech.log" | grep -q 'Overwrite' && fail "Ctrl+S during the load asked to save"
cmp "$e2e_dir/old.orig" "$old" || fail "the previous file was written during the load"
hear_line '^Line +1 +\. slow slow'
press Down
hear '^Line +2 +\. slow slow'

# The failing disk: said aloud, the document stays the slow file's.
open_file 3
hear 'could not read all of .*c-failing\.txt: .*\. The file was not opened\.'
hear_line '^Line +2 +\. slow slow'

# velnor-record: nonzero, and no folder or sound file made.
record="$(dirname "$velnor")/velnor-record"
set +e
"$record" "$e2e_dir/fuse/failing.txt" --to "$e2e_dir/out" --wave >"$e2e_dir/record.out" 2>"$e2e_dir/record.err"
status=$?
set -e
[ "$status" -ne 0 ] || fail "velnor-record recorded a file it could not read: $(cat "$e2e_dir/record.out")"
grep -q 'could not read all of' "$e2e_dir/record.err" || fail "velnor-record did not say why: $(cat "$e2e_dir/record.err")"
[ ! -e "$e2e_dir/out" ] || fail "velnor-record made $(ls -R "$e2e_dir/out")"
# A program, and random bytes behind a UTF-16 mark: not text, so nothing is recorded.
printf '\377\376' >"$e2e_dir/noise.txt"
head -c 300000 /dev/urandom >>"$e2e_dir/noise.txt"
for input in /bin/true "$e2e_dir/noise.txt"; do
  set +e
  "$record" "$input" --to "$e2e_dir/out" --wave >"$e2e_dir/record.out" 2>"$e2e_dir/record.err"
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "velnor-record recorded $input, which is not text"
  grep -q 'does not look like text' "$e2e_dir/record.err" || fail "velnor-record did not say why: $(cat "$e2e_dir/record.err")"
  [ ! -e "$e2e_dir/out" ] || fail "velnor-record made $(ls -R "$e2e_dir/out") of $input"
done
echo "read errors and keys during loads: as expected"

#!/usr/bin/env bash
# velnor-record refuses a folder it may not write in, naming it, and makes nothing. Root may
# write anywhere, so as root the run is made as an unprivileged user (made here when missing).
set -euo pipefail
. "$(dirname "$0")/record_lib.sh"

# The user's own copy of the program and the text, in a folder it may read.
mine=$(mktemp -d /tmp/velnor-unprivileged.XXXXXX)
chmod 755 "$mine"
trap 'rm -rf "$mine"; record_cleanup' EXIT
cp "$record" "$mine/velnor-record"
cp "$work/scripture.txt" "$mine/book.txt"
mkdir -m 555 "$mine/locked"
runner=()
if [ "$(id -u)" -eq 0 ]; then
  user=velnor-e2e
  id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" ||
    fail "no unprivileged user could be made"
  mkdir -m 700 "$mine/home"
  chown "$user:" "$mine/home"
  runner=(setpriv --reuid="$user" --regid="$user" --clear-groups env HOME="$mine/home")
fi
"${runner[@]}" touch "$mine/locked/probe" 2>/dev/null && fail "the locked folder can be written in: the run tests nothing"

status=0
"${runner[@]}" "$mine/velnor-record" "$mine/book.txt" --to "$mine/locked/set" >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "recording into an unwritable folder exited with $status"
grep -q "cannot write into the folder $mine/locked/set" "$work/err" || fail "the folder is not named: $(cat "$work/err")"
[ -z "$(ls -A "$mine/locked")" ] || fail "something was made: $(ls -A "$mine/locked")"
echo "ok (as $("${runner[@]}" id -un))"

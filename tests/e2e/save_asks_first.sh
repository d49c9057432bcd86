#!/usr/bin/env bash
# Another program rewrites the file while Velnor has it open with an edit: Save (Ctrl+S on
# the file opened from the command line) asks before writing over it. No keeps the other program's
# bytes on disk and the edit in Velnor; the next Save, answered Yes, writes the edit.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display
start_on 'one\ntwo\n'
win_keys End; type_text X
win_keys Down; hear '^two$'
printf 'their text\n' >"$e2e_dir/Documents/doc.txt"

save_document
hear 'doc\.txt has changed on disk since'
tap n; hear '^No\.$'

# Save again: the same questions, this time Yes. The first of them comes after the answer No
# was acted on, so the file must still be the other program's.
win_keys ctrl+s; hear 'Overwrite existing file\?'
[ "$(saved)" = "their text" ] || fail "No to the question: the file was written: $(saved)"
tap y;       hear '^Yes\.$'
hear 'already exists'
tap y;       hear '^Yes\.$'
hear 'has changed on disk since'
tap y; hear '^Yes\.$'
expect_saved "Yes to the question" 'oneX\ntwo\n'
stop_velnor
echo "ok: asked before writing over the changed file"

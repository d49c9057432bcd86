#!/usr/bin/env bash
# A Windows-1252 file with a typed character it has no byte for (real X keys): Save asks
# before making the file UTF-8. No leaves every byte of the file as it was and keeps the edit;
# the next Save, answered Yes, writes the whole file as UTF-8.
set -euo pipefail
velnor=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
. "$here/window_keys_lib.sh"

start_display
start_on 'caf\xe9\nline two\n'
win_keys Down; hear '^line two$'
win_keys End; type_text 'ā'
win_keys Up; hear '^caf'

save_document
hear 'This file is Windows-1252, and ā needs UTF-8\. Save it as UTF-8\?'
tap n; hear '^No\.$'

# The next Save's first question comes after the answer No was acted on.
win_keys ctrl+s; hear 'Overwrite existing file\?'
[ "$(saved | od -c)" = "$(printf 'caf\xe9\nline two\n' | od -c)" ] || fail "No to the question: the file was written: $(saved | od -c)"
tap y;       hear '^Yes\.$'
hear 'already exists'
tap y;       hear '^Yes\.$'
hear 'needs UTF-8'
tap y;       hear '^Yes\.$'
expect_saved "Yes to the question" 'caf\xc3\xa9\nline two\xc4\x81\n'
stop_velnor
echo "ok: asked before the file became UTF-8"

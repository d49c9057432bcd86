#!/usr/bin/env bash
# Every file of the source tree has a copyright and a licence, and every licence named has its
# text in LICENSES/, as the REUSE tool (Debian's reuse) checks them.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build=${2:?the build tree is the second argument}
source_dir=$(sed -n 's/^Velnor_SOURCE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -d "$source_dir" ] || fail "no source folder in $build/CMakeCache.txt"
reuse --root "$source_dir" lint >"$e2e_dir/reuse.log" 2>&1 || fail "reuse lint: $(cat "$e2e_dir/reuse.log")"
grep -E '^\* (Used licenses|Files with license information):' "$e2e_dir/reuse.log"

#!/usr/bin/env bash
# The README's package commands, run as written in a copy of the source tree that has no build
# folder (what a fresh clone holds, with the work not yet committed): with -DBUILD_TESTING=OFF
# they build velnor and velnor-record and no other program, never look for googletest or
# Google Benchmark, and make one .deb that holds both programs.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build=${2:?the build tree is the second argument}
source_dir=$(sed -n 's/^Velnor_SOURCE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -d "$source_dir" ] || fail "no source folder in $build/CMakeCache.txt"

# The commands between the README's package sentence and the install, without sudo's line.
commands=$(awk '/To make a Debian package/ {found=1} found && /^```sh$/ {inside=1; next}
                inside && /^```$/ {exit} inside && !/^sudo / {print}' "$source_dir/README.md")
[ -n "$commands" ] || fail "no package commands found in README.md"
grep -q -- '-DBUILD_TESTING=OFF' <<<"$commands" || fail "the README's package commands keep the tests: $commands"

# The copy goes beside the source tree where it may (else into the run's folder): at the same
# depth, so that a compiler cache set up for the source tree's build (scripts/test sets one up,
# with the folder above the tree as its base) finds what that build compiled.
parent=$(dirname "$source_dir")
if tree=$(mktemp -d "$parent/.velnor-readme.XXXXXX" 2>/dev/null); then
  trap 'rm -rf "$tree"; e2e_cleanup' EXIT
else
  tree=$e2e_dir/velnor
fi
mkdir -p "$tree"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files, as git sees them; build folders and other ignored files stay out.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf -) 2>/dev/null | tar -C "$tree" -xf -
else
  (cd "$source_dir" && tar --exclude='./build*' -cf - .) | tar -C "$tree" -xf -
fi
[ -f "$tree/CMakeLists.txt" ] || fail "the source tree was not copied"
[ -e "$tree/build" ] && fail "the copied tree already has a build folder"

(cd "$tree" && bash -euo pipefail -c "$commands") >"$e2e_dir/commands.log" 2>&1 ||
  fail "the README's package commands failed: $(tail -30 "$e2e_dir/commands.log")"

# Every program the build made: the two of the package and nothing else.
programs=$(find "$tree/build" -path '*/CMakeFiles' -prune -o -path '*/_CPack_Packages' -prune -o \
  -type f -perm -u+x -print | while read -r f; do
    if [ "$(head -c 4 "$f")" = $'\x7fELF' ]; then basename "$f"; fi
  done | sort | tr '\n' ' ')
[ "$programs" = "velnor velnor-record " ] || fail "the build made other programs than velnor and velnor-record: $programs"
grep -Eiq '^(GTest|GTEST|benchmark)_' "$tree/build/CMakeCache.txt" &&
  fail "the build looked for googletest or Google Benchmark: $(grep -Ei '^(GTest|GTEST|benchmark)_' "$tree/build/CMakeCache.txt")"

debs=("$tree"/build/velnor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in build/: ${debs[*]}"
contents=$(dpkg-deb -c "${debs[0]}" | awk '{print $NF}')
for f in usr/bin/velnor usr/bin/velnor-record; do
  grep -qxF "./$f" <<<"$contents" || fail "$(basename "${debs[0]}") lacks /$f"
done
echo "$(basename "${debs[0]}") made by the README's commands; programs built: $programs"

#!/usr/bin/env bash
# Velnor installed with cmake --install into a fresh prefix: the desktop entry and the
# metadata validate, both manual pages render without a warning, --help and --version answer
# without a display, and, with the prefix read-only, velnor speaks its welcome and opens a file
# named like an option, and velnor-record makes MP3 files through the lame found on PATH. Nothing
# is written into the prefix.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/install_lib.sh"

prefix=$e2e_dir/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for f in bin/velnor bin/velnor-record share/man/man1/velnor.1.gz share/man/man1/velnor-record.1.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
desktop=$(echo "$prefix"/share/applications/*.desktop)
[ -f "$desktop" ] || fail "no desktop entry installed"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
id=$(basename "$desktop" .desktop)
for line in 'Exec=velnor %f' 'MimeType=text/plain;text/markdown;text/html;application/xhtml+xml;application/epub+zip;application/pdf;' 'Terminal=false' "Icon=$id"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
categories=$(sed -n 's/^Categories=//p' "$desktop")
[[ ";$categories" == *";Accessibility;"* && ";$categories" == *";TextEditor;"* ]] || fail "Categories=$categories"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no icon named $id"
metainfo=$prefix/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metadata's release is not $version"

for page in velnor velnor-record; do
  file=$prefix/share/man/man1/$page.1.gz
  warnings=$(zcat "$file" | groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
  text=$(MANWIDTH=80 man -l "$file" 2>"$e2e_dir/man.err") || fail "man -l $page.1 failed: $(cat "$e2e_dir/man.err")"
  [ -s "$e2e_dir/man.err" ] && fail "man -l $page.1 warns: $(cat "$e2e_dir/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION ENVIRONMENT EXAMPLES; do
    grep -q "^$heading" <<<"$text" || fail "$page.1 has no $heading section"
  done
  grep -q "Velnor $version" <<<"$text" || fail "$page.1 does not name version $version"
done
check_info_options "$prefix/bin"

make_read_only "$prefix"
before=$(snapshot "$prefix")

# The whole command line names the file; a word like --version is a file when one exists.
work=$e2e_dir/work
mkdir -p "$work"
printf 'Line one of the file named version.\nLine two.\n' > "$work/--version"
start_display
export HOME="$e2e_dir"
start_installed_velnor "$prefix/bin" "$work" --version
press ctrl+Return # speaks the current line
hear 'Line one of the file named version' 30
stop_velnor

# The installed recorder finds lame on PATH: the real encoder makes whole MP3 files.
printf 'Chapter One. The first chapter.\nChapter Two. The second chapter.\n' > "$work/book.txt"
(cd "$work" && "$prefix/bin/velnor-record" book.txt --rate 10 >"$e2e_dir/record.out" 2>"$e2e_dir/record.err") ||
  fail "the installed velnor-record failed: $(cat "$e2e_dir/record.err")"
mp3s=("$work/MP3book.txt"/*.mp3)
[ ${#mp3s[@]} -ge 2 ] || fail "MP3 files made: ${mp3s[*]}; $(cat "$e2e_dir/record.out")"
for mp3 in "${mp3s[@]}"; do
  file -b "$mp3" | grep -q -i 'MPEG ADTS, layer III' || fail "$mp3 is $(file -b "$mp3")"
done
ls "$work/MP3book.txt"/*.wav >/dev/null 2>&1 && fail "WAV files left beside the MP3 files"

[ "$(snapshot "$prefix")" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(snapshot "$prefix"))"
echo "installed $version: validated, read-only run ok, ${#mp3s[@]} MP3 files"

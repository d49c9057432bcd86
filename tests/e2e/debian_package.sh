#!/usr/bin/env bash
# cpack -G DEB makes velnor_<version>-<revision>_<arch>.deb: its Depends name the libraries the
# binaries need (Qt among them) and lame and espeak-ng-data; it holds both programs (hardened
# and stripped), the desktop entry, the metadata, the icon, the compressed manual pages, the
# copyright file and the changelog; lintian finds no error and no warning in it; its licence
# statements agree; unpacked with dpkg-deb -x into a read-only folder, its velnor answers
# --version and speaks its welcome on Xvfb.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/install_lib.sh"

cpack -G DEB -B "$e2e_dir/package" --config "$build/CPackConfig.cmake" >"$e2e_dir/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -20 "$e2e_dir/cpack.log")"
arch=$(dpkg --print-architecture)
revision=$(sed -n 's/^VELNOR_DEBIAN_REVISION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$revision" ] || fail "no Debian revision in $build/CMakeCache.txt"
deb=$e2e_dir/package/velnor_${version}-${revision}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$e2e_dir/package")"

[ "$(dpkg-deb -f "$deb" Package)" = velnor ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-$revision" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

# Debian's own checker: any error or warning fails (information and pedantic notes do not).
lintian --fail-on error,warning --display-info "$deb" >"$e2e_dir/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v '^N:' "$e2e_dir/lintian.log")"
depends=$(dpkg-deb -f "$deb" Depends)
IFS=',' read -r -a names <<<"$depends"
names=("${names[@]# }")
names=("${names[@]%% *}")
for need in lame espeak-ng-data libqt6widgets6 libqt6gui6 libqt6core6 libespeak-ng1 libpcaudio0 libbrlapi0.8 \
  libtag1v5 libzip4 libxml2 libmd4c0 libpoppler-cpp0v5; do
  printf '%s\n' "${names[@]}" | grep -qxF "$need" || fail "Depends lacks $need: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
desktop=$(grep -m1 '^\./usr/share/applications/.*\.desktop$' <<<"$contents") || fail "the package has no desktop entry"
id=$(basename "$desktop" .desktop)
for f in usr/bin/velnor usr/bin/velnor-record \
  "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  usr/share/man/man1/velnor.1.gz usr/share/man/man1/velnor-record.1.gz \
  usr/share/doc/velnor/copyright usr/share/doc/velnor/changelog.Debian.gz; do
  grep -qxF "./$f" <<<"$contents" || fail "the package lacks /$f"
done

root=$e2e_dir/root
dpkg-deb -x "$deb" "$root"

# Hardened: bound at load time, relocations read-only, fortified calls and stack protection
# present; stripped of symbols and of the compiler's notes. A Debug or sanitizer build (the
# test suite's second run) takes no hardening flags, so only the stripping is checked there.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
hardened=no
[ "$(cached VELNOR_HARDENING)" = ON ] && [ "$(cached VELNOR_SANITIZE)" != ON ] &&
  [ "$(cached CMAKE_BUILD_TYPE)" != Debug ] && hardened=yes
for program in velnor velnor-record; do
  elf=$root/usr/bin/$program
  if [ "$hardened" = yes ]; then
    readelf -d "$elf" | grep -Eq 'BIND_NOW|FLAGS.* NOW' || fail "$program is not linked with -z now"
    readelf -l "$elf" | grep -q GNU_RELRO || fail "$program has no read-only relocations"
    symbols=$(readelf --dyn-syms -W "$elf")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -Eo '__[a-z0-9_]+_chk@' <<<"$symbols" | grep -vq '^__stack_chk_fail@' ||
      fail "$program calls no fortified function"
  fi
  sections=$(readelf -S -W "$elf")
  grep -q ' \.symtab ' <<<"$sections" && fail "$program is not stripped"
  grep -q ' \.comment ' <<<"$sections" && fail "$program keeps its .comment section"
done

# One licence everywhere: the package's copyright file, its metadata, the source's LICENSE,
# README and REUSE statement.
source_dir=$(sed -n 's/^Velnor_SOURCE_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
copyright=$root/usr/share/doc/velnor/copyright
head -1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
[ "$(awk '/^Files: \*$/ {f=1; next} f && /^License:/ {print $2; exit}' "$copyright")" = GPL-3+ ] ||
  fail "the copyright file does not put every file under GPL-3+"
grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to Debian's GPL-3"
grep -qxF '  <project_license>GPL-3.0-or-later</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metadata's project_license is not GPL-3.0-or-later"
cmp -s "$source_dir/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL-3 text"
grep -qxF 'SPDX-License-Identifier: GPL-3.0-or-later' "$source_dir/README.md" || fail "README has no SPDX line"
[ "$(awk '/^Files: \*$/ {f=1; next} f && /^License:/ {print $2; exit}' "$source_dir/.reuse/dep5")" = GPL-3.0-or-later ] ||
  fail ".reuse/dep5 does not put every file under GPL-3.0-or-later"
for page in velnor velnor-record; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 | grep -q "^NAME" || fail "man cannot read $page.1.gz"
done
check_info_options "$root/usr/bin"
make_read_only "$root"
before=$(snapshot "$root")
mkdir -p "$e2e_dir/work"
start_display
export HOME="$e2e_dir"
start_installed_velnor "$root/usr/bin" "$e2e_dir/work"
stop_velnor
[ "$(snapshot "$root")" = "$before" ] || fail "the unpacked package changed: $(diff <(echo "$before") <(snapshot "$root"))"
echo "$(basename "$deb"): Depends: $depends"
echo "lintian: no error or warning ($(grep -c "^[IPXO]:" "$e2e_dir/lintian.log") other tags)"

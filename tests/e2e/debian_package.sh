#!/usr/bin/env bash
# cpack -G DEB makes velnor_<version>_<arch>.deb: its Depends name the libraries the binaries
# need (Qt among them) and lame and espeak-ng-data; it holds both programs, the desktop entry,
# the metadata, the icon and the manual pages; unpacked with dpkg-deb -x into a read-only
# folder, its velnor answers --version and speaks its welcome on Xvfb.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/install_lib.sh"

cpack -G DEB -B "$e2e_dir/package" --config "$build/CPackConfig.cmake" >"$e2e_dir/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -20 "$e2e_dir/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$e2e_dir/package/velnor_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$e2e_dir/package")"

[ "$(dpkg-deb -f "$deb" Package)" = velnor ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
IFS=',' read -r -a names <<<"$depends"
names=("${names[@]# }")
names=("${names[@]%% *}")
for need in lame espeak-ng-data libqt6widgets6 libqt6gui6 libqt6core6 libespeak-ng1 libpcaudio0; do
  printf '%s\n' "${names[@]}" | grep -qxF "$need" || fail "Depends lacks $need: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
desktop=$(grep -m1 '^\./usr/share/applications/.*\.desktop$' <<<"$contents") || fail "the package has no desktop entry"
id=$(basename "$desktop" .desktop)
for f in usr/bin/velnor usr/bin/velnor-record \
  "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
  usr/share/man/man1/velnor.1 usr/share/man/man1/velnor-record.1; do
  grep -qxF "./$f" <<<"$contents" || fail "the package lacks /$f"
done

root=$e2e_dir/root
dpkg-deb -x "$deb" "$root"
check_info_options "$root/usr/bin"
make_read_only "$root"
before=$(snapshot "$root")
mkdir -p "$e2e_dir/work"
start_display
start_sound_server
start_installed_velnor "$root/usr/bin" "$e2e_dir/work"
kill "$velnor_pid"; wait "$velnor_pid" 2>/dev/null || true
[ "$(snapshot "$root")" = "$before" ] || fail "the unpacked package changed: $(diff <(echo "$before") <(snapshot "$root"))"
echo "$(basename "$deb"): Depends: $depends"

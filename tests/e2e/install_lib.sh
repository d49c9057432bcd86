# Shared by the runs of an installed Velnor (cmake --install, the unpacked .deb): the project's
# version from the build tree, the help and version answers, a read-only prefix, and a start
# of the installed program until its welcome is spoken. Needs lib.sh first.

build=${2:?the build tree is the second argument}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# --help and --version of both programs in BIN, with no display: GNU form, the build's version.
check_info_options() {
  local bin=$1 program out
  for program in velnor velnor-record; do
    for option in --help -h; do
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" "$option") || fail "$program $option exited with $?"
      [[ $out == "Usage: $program "* ]] || fail "$program $option does not begin with its usage: ${out%%$'\n'*}"
    done
    for option in --version -v; do
      out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" "$option") || fail "$program $option exited with $?"
      [ "$out" = "$program $version" ] || fail "$program $option says '$out', the build is $version"
    done
  done
}

# Makes DIR read-only: a read-only bind mount when we are root and may mount (root ignores
# file modes), else the modes. Either way, snapshot/unchanged tell whether anything was written.
read_only_mounts=()
make_read_only() {
  if [ "$(id -u)" -eq 0 ] && mount --bind "$1" "$1" 2>/dev/null; then
    read_only_mounts+=("$1")
    mount -o remount,ro,bind "$1" "$1" || fail "could not remount $1 read-only"
    echo "prefix $1: read-only bind mount"
  else
    chmod -R a-w "$1"
    echo "prefix $1: write permission removed"
  fi
}
install_cleanup() {
  local m
  for m in "${read_only_mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" || true; done
  chmod -R u+w "$e2e_dir" 2>/dev/null || true
  e2e_cleanup
}
trap install_cleanup EXIT

snapshot() { find "$1" -printf '%P %s %T@ %m\n' | sort; }

# Starts BIN/velnor from the folder WORK with the remaining arguments and waits until it is
# ready (start_velnor).
start_installed_velnor() {
  local bin=$1 work=$2
  shift 2
  velnor=$bin/velnor velnor_cwd=$work start_velnor "$@"
  kill -0 "$velnor_pid" 2>/dev/null || fail "velnor ended after its welcome"
}

# Shared set-up for the batch recorder's runs: velnor-record next to velnor, a scratch
# folder, a short scripture text of two books and three chapters, and sound checks.

record=$(cd "$(dirname "$1")" && pwd)/velnor-record
[ -x "$record" ] || { echo "FAIL: no velnor-record beside $1" >&2; exit 1; }
work=$(mktemp -d /tmp/velnor-record.XXXXXX)
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && { echo "--- stderr" >&2; cat "$work/err" >&2; }; exit 1; }
# A run that cannot be made here is reported as skipped (CTest's SKIP_RETURN_CODE), never passed.
skip() { echo "SKIP: $*"; exit 77; }

# Mounts a tmpfs of size $2 on the folder $1 (made when missing); the run is skipped where
# mounting is not allowed (not root), and the disk is let go when the run ends.
small_disk() { # folder size
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" 2>/dev/null || skip "a small tmpfs cannot be mounted here (needs root)"
  small_disks+=("$1")
}
small_disks=()
record_cleanup() {
  local d
  cd /
  for d in "${small_disks[@]}"; do umount "$d" 2>/dev/null || true; done
  rm -rf "$work"
}
trap record_cleanup EXIT

cat > "$work/scripture.txt" <<'TEXT'
Genesis 1:1 In the beginning God created the heaven and the earth.
Genesis 1:2 And the earth was without form, and void; and darkness was upon the face of the deep.
Genesis 2:1 Thus the heavens and the earth were finished, and all the host of them.
Genesis 2:2 And on the seventh day God ended his work which he had made.
Exodus 1:1 Now these are the names of the children of Israel, which came into Egypt.
Exodus 1:2 Reuben, Simeon, Levi, and Judah.
TEXT

# An encoder that only notes it was run and fails, placed first on PATH.
fake_lame() { # exit code
  mkdir -p "$work/bin"
  printf '#!/bin/sh\necho "$@" >> "%s/lame-ran"\nexit %s\n' "$work" "$1" > "$work/bin/lame"
  chmod +x "$work/bin/lame"
}

# Seconds of sound and the RMS amplitude of a WAV file, as sox measures them.
sound_stats() { sox "$1" -n stat 2>&1 | awk '/^Length/ {l=$3} /^RMS +amplitude/ {r=$3} END {print l, r}'; }

# True when a WAV file's chunks (the sound, then the INFO list of its tags) fill it exactly and
# its RIFF size is the file's: a file cut short or grown past its header fails.
wav_whole() {
  /usr/bin/python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
ok = data[:4] == b'RIFF' and data[8:12] == b'WAVE' and struct.unpack('<I', data[4:8])[0] == len(data) - 8
at, chunks = 12, []
while ok and at + 8 <= len(data):
    name, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
    chunks.append(name)
    at += 8 + size + size % 2
sys.exit(0 if ok and at == len(data) and b'data' in chunks else 1)
PY
}

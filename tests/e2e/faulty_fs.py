#!/usr/bin/python3
# A read-only file system for end-to-end runs, with two kinds of bad disk:
#   failing.txt  text whose reads past the first MiB fail with an I/O error
#   slow.txt     text that arrives slowly, so that keys can be pressed while it loads
# Each read of slow.txt is written to standard output ("slow.txt OFFSET"), so that a run can
# wait until a load is under way.
# Usage: faulty_fs.py MOUNTPOINT   (stays in the foreground; fusermount -u to end it)
import errno
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


def text_of(size, word):
    line = (word + ' ') * 9 + word + '.\r\n'
    out = bytearray()
    n = 0
    while len(out) < size:
        n += 1
        out += ('Line %d. ' % n).encode() + line.encode()
    return bytes(out[:size])


FILES = {
    'failing.txt': text_of(2928894, 'failing'),
    'slow.txt': text_of(2 * 1024 * 1024, 'slow'),
}
FAIL_AFTER = 1024 * 1024
SLOW_DELAY = 0.04  # seconds a read of slow.txt takes


class FaultyFs(Operations):
    def getattr(self, path, fh=None):
        now = time.time()
        if path == '/':
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_ctime=now, st_mtime=now, st_atime=now)
        name = path.lstrip('/')
        if name not in FILES:
            raise FuseOSError(errno.ENOENT)
        return dict(st_mode=stat.S_IFREG | 0o444, st_nlink=1, st_size=len(FILES[name]),
                    st_ctime=now, st_mtime=now, st_atime=now)

    def readdir(self, path, fh):
        return ['.', '..'] + list(FILES)

    def open(self, path, flags):
        if path.lstrip('/') not in FILES:
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        name = path.lstrip('/')
        data = FILES[name]
        if name == 'failing.txt' and offset + size > FAIL_AFTER:
            if offset >= FAIL_AFTER:
                raise FuseOSError(errno.EIO)
            size = FAIL_AFTER - offset
        if name == 'slow.txt':
            print('slow.txt %d' % offset, flush=True)
            time.sleep(SLOW_DELAY)
        return data[offset:offset + size]


if __name__ == '__main__':
    FUSE(FaultyFs(), sys.argv[1], foreground=True, ro=True, direct_io=True, allow_other=False)

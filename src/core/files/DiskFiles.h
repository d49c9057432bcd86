#pragma once
// A file on disk as the editor saves over it: what tells whether someone else changed it since
// it was opened.

#include <QString>

namespace files {

// Who a file is on disk and how it was when looked at: another program's save changes the
// time, the size or (writing a new file and renaming it over) the inode.
struct DiskStamp {
    qint64 device = -1;
    qint64 inode = -1;
    qint64 size = -1;
    qint64 modifiedNs = -1;

    bool IsValid() const { return inode >= 0; }
    bool operator==(const DiskStamp &) const = default;
};

// The stamp of the file at path, or of an open file; invalid when there is no such file.
DiskStamp StampOf(const QString &path);
DiskStamp StampOfOpenFile(int fd);

} // namespace files

#pragma once
// A file on disk as the editor saves over it: what tells whether someone else changed it since
// it was opened, and a save that leaves the file its owner, group, mode and other names.

#include <QIODevice>
#include <QString>
#include <functional>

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

// Writes what write puts into a device to path; false when any step fails, and then the old
// file is as it was. A new file is written beside the old one and renamed over it once
// complete. Where that would give the file another owner, group or mode, or part it from its
// other hard links, the new bytes go into the file itself instead: room for them is taken
// first, and the old bytes are put back if writing them fails.
bool SaveFile(const QString &path, const std::function<bool(QIODevice &)> &write);

} // namespace files

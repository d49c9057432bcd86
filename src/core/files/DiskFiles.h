#pragma once
// Files on disk by their names' own bytes (see FileNames.h), so that a name that is not UTF-8
// is listed, opened, saved and removed like any other; and a file as the editor saves over it:
// what tells whether someone else changed it since it was opened, and a save that leaves the
// file its owner, group, mode and other names. Every path is a Path, whose bytes each call
// hands to the system as they are.

#include "files/Path.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>

namespace files {

// --- paths as names: no disk is asked ---------------------------------------------------------

// folder + separator + name, with a doubled separator made single (a join onto the root).
Path JoinPath(const Path &folder, const Path &name);
// The folder part of path as QFileInfo::path gives it: "/a" for "/a/b", "/" for "/a", "." for "a".
Path FolderOf(const Path &path);
// The last name of path.
Path LastName(const Path &path);
// path against the current folder, cleaned ("a/../b" is "b"); path itself when it is so already.
Path AbsolutePath(const Path &path);

// --- the disk, by the names' bytes --------------------------------------------------------------

// The current folder; empty when it cannot be told.
Path CurrentFolder();
// Links are followed, as QFileInfo does.
bool Exists(const Path &path);
bool IsFile(const Path &path); // a regular file
bool IsFolder(const Path &path);
bool IsReadable(const Path &path);
qint64 FileSize(const Path &path); // -1 when there is no such file
// The path with every link and "." or ".." resolved; empty when there is no such file.
Path CanonicalPath(const Path &path);
// Opens path into file (which takes over the handle) with the meaning QFile::open gives mode:
// ReadOnly, WriteOnly (emptying the file, or with NewOnly only making a new one), Unbuffered.
bool OpenFile(QFile &file, const Path &path, QIODevice::OpenMode mode);
bool RemoveFile(const Path &path);
// Makes the folder; true when it is there afterwards.
bool MakeFolder(const Path &path);
// Makes the folder with every folder above it that is missing.
bool MakePath(const Path &path);
bool RemoveFolder(const Path &path);

// What FolderEntries lists: the names QDir::entryList gives for Files, for Dirs, each with
// NoDotAndDotDot (hidden names, devices, sockets and broken links left out), or every entry.
enum class Entries { Files, Folders, All };
// The names in folder, as the disk has them, sorted as QDir::Name sorts them; empty when it
// cannot be read.
QList<Path> FolderEntries(const Path &folder, Entries which);

// A file in a folder that Qt's own file classes (QLockFile) cannot reach by its path, because
// the folder's name is not UTF-8: the folder is held open meanwhile, and the file named through
// the handle (/proc/self/fd/N/name). name itself must be plain. Elsewhere the path is as usual.
class ReachablePath {
public:
    ReachablePath(const files::Path &folder, const QString &name);
    ~ReachablePath();
    ReachablePath(const ReachablePath &) = delete;
    ReachablePath &operator=(const ReachablePath &) = delete;
    const QString &Path() const { return path_; }

private:
    int folderFd_ = -1;
    QString path_;
};

// --- saving -----------------------------------------------------------------------------------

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
DiskStamp StampOf(const Path &path);
DiskStamp StampOfOpenFile(int fd);

// Writes what write puts into a device to path; false when any step fails, and then the old
// file is as it was. A new file is written beside the old one and renamed over it once
// complete. Where that would give the file another owner, group or mode, or part it from its
// other hard links, the new bytes go into the file itself instead: room for them is taken
// first, and the old bytes are put back if writing them fails.
bool SaveFile(const Path &path, const std::function<bool(QIODevice &)> &write);

} // namespace files

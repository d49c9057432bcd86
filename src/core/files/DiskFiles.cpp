#include "files/DiskFiles.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

DiskStamp FromStat(const struct stat &st)
{
    return DiskStamp{static_cast<qint64>(st.st_dev), static_cast<qint64>(st.st_ino), static_cast<qint64>(st.st_size),
                     static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// True when a new file put in the old one's place would differ from it in more than its
// bytes. A new file belongs to the one who writes it, in the group of the folder when that
// is set-group-ID and else in the writer's, and the write-then-rename keeps the permission
// bits but not set-user-ID, set-group-ID or sticky.
bool ReplacingChangesFile(const QString &path, const struct stat &st)
{
    if (st.st_nlink > 1 || st.st_uid != geteuid())
        return true;
    if (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        return true;
    const QString folder = QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath();
    struct stat dir {};
    if (stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return false;
    const gid_t newGroup = (dir.st_mode & S_ISGID) ? dir.st_gid : getegid();
    return st.st_gid != newGroup;
}

// Runs a pread or pwrite over all of [data, data + size) from the file's start, again where a
// call did only part or was interrupted; false when it fails or comes to an end first.
template <typename Transfer>
bool WholeAt(int fd, char *data, qsizetype size, Transfer transfer)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = transfer(fd, data + done, static_cast<size_t>(size - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool WriteAllAt(int fd, const QByteArray &bytes)
{
    return WholeAt(fd, const_cast<char *>(bytes.constData()), bytes.size(),
                   [](int f, char *p, size_t n, off_t at) { return pwrite(f, p, n, at); });
}

bool ReadAllAt(int fd, qsizetype size, QByteArray &out)
{
    out.resize(size);
    return WholeAt(fd, out.data(), size, [](int f, char *p, size_t n, off_t at) { return pread(f, p, n, at); });
}

// The new bytes written over the old ones in the file itself, so that it stays the same file.
// The old bytes are kept meanwhile: a write that fails half-way (a disk error, a size limit)
// puts them back.
bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray old;
    bool ok = fstat(fd, &st) == 0 && ReadAllAt(fd, static_cast<qsizetype>(st.st_size), old);
    // Room first: a full disk then refuses before any old byte is touched.
    if (ok && bytes.size() > old.size() && posix_fallocate(fd, 0, bytes.size()) != 0) {
        ok = false;
        (void)!ftruncate(fd, old.size());
    } else if (ok && !(WriteAllAt(fd, bytes) && ftruncate(fd, bytes.size()) == 0 && fsync(fd) == 0)) {
        ok = false;
        if (WriteAllAt(fd, old))
            (void)!ftruncate(fd, old.size());
        fsync(fd);
    }
    close(fd);
    return ok;
}

} // namespace

DiskStamp StampOf(const QString &path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? FromStat(st) : DiskStamp{};
}

DiskStamp StampOfOpenFile(int fd)
{
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 ? FromStat(st) : DiskStamp{};
}

bool SaveFile(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && ReplacingChangesFile(path, st)) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        return write(buffer) && WriteInPlace(path, buffer.data());
    }
    // Written beside the old file and renamed over it only once complete and on disk, so a
    // failing write (disk full, no permission, folder gone) leaves the old file as it was.
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && write(out) && out.commit())
        return true;
    out.cancelWriting();
    return false;
}

} // namespace files

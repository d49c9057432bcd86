#include "files/DiskFiles.h"

#include "files/FileNames.h"

#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// --- paths as strings --------------------------------------------------------------------------

QString JoinPath(const QString &folder, const QString &name)
{
    QString joined = folder + QLatin1Char('/') + name;
    joined.replace(QLatin1String("//"), QLatin1String("/"));
    return joined;
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString LastName(const QString &path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString AbsolutePath(const QString &path)
{
    if (path.isEmpty())
        return path;
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : CurrentFolder() + QLatin1Char('/') + path);
}

// --- the disk, by the names' bytes --------------------------------------------------------------

namespace {

bool StatOf(const QString &path, struct stat &st) { return stat(NameBytes(path).constData(), &st) == 0; }

struct CloseFolder {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

QString CurrentFolder()
{
    QByteArray buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), static_cast<size_t>(buffer.size())) == nullptr) {
        if (errno != ERANGE)
            return QString();
        buffer.resize(buffer.size() * 2);
    }
    return NameFromBytes(QByteArrayView(buffer.constData()));
}

bool Exists(const QString &path)
{
    struct stat st {};
    return StatOf(path, st);
}

bool IsFile(const QString &path)
{
    struct stat st {};
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool IsFolder(const QString &path)
{
    struct stat st {};
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool IsReadable(const QString &path) { return access(NameBytes(path).constData(), R_OK) == 0; }

qint64 FileSize(const QString &path)
{
    struct stat st {};
    return StatOf(path, st) ? static_cast<qint64>(st.st_size) : -1;
}

QString CanonicalPath(const QString &path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(NameBytes(path).constData(), nullptr),
                                                                &std::free);
    return resolved ? NameFromBytes(QByteArrayView(resolved.get())) : QString();
}

bool OpenFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    int flags = O_CLOEXEC;
    if (mode & QIODevice::WriteOnly) {
        flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
        if (!(mode & QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode & QIODevice::NewOnly)
            flags |= O_EXCL;
        else if (mode & QIODevice::Append)
            flags |= O_APPEND;
        else if ((mode & QIODevice::Truncate) || !(mode & QIODevice::ReadOnly))
            flags |= O_TRUNC; // QFile's WriteOnly empties the file too
    } else {
        flags |= O_RDONLY;
    }
    const int fd = open(NameBytes(path).constData(), flags, 0666);
    if (fd < 0)
        return false;
    // What the open above has done already is not asked of the handle again.
    const QIODevice::OpenMode handleMode = mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate);
    if (file.open(fd, handleMode, QFileDevice::AutoCloseHandle))
        return true;
    close(fd);
    return false;
}

bool RemoveFile(const QString &path) { return unlink(NameBytes(path).constData()) == 0; }

bool MakeFolder(const QString &path)
{
    return mkdir(NameBytes(path).constData(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

bool MakePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return false;
    // Each folder from the outermost one missing, as QDir::mkpath does.
    for (qsizetype slash = clean.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = clean.indexOf(QLatin1Char('/'), slash + 1))
        if (!IsFolder(clean.left(slash)) && !MakeFolder(clean.left(slash)))
            return false;
    return MakeFolder(clean);
}

bool RemoveFolder(const QString &path) { return rmdir(NameBytes(path).constData()) == 0; }

QStringList FolderEntries(const QString &folder, Entries which)
{
    const QByteArray at = NameBytes(folder.isEmpty() ? QStringLiteral(".") : folder);
    const std::unique_ptr<DIR, CloseFolder> dir(opendir(at.constData()));
    if (!dir)
        return {};
    QStringList names;
    while (const dirent *entry = readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (which != Entries::All) {
            if (name.startsWith('.'))
                continue; // hidden
            // A link counts as what it leads to, as in QDir; one that leads nowhere is left out.
            unsigned char type = entry->d_type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat st {};
                type = fstatat(dirfd(dir.get()), entry->d_name, &st, 0) != 0 ? DT_UNKNOWN
                       : S_ISREG(st.st_mode)                               ? DT_REG
                       : S_ISDIR(st.st_mode)                               ? DT_DIR
                                                                           : DT_UNKNOWN;
            }
            if (type != (which == Entries::Files ? DT_REG : DT_DIR))
                continue;
        }
        names << NameFromBytes(name);
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return names;
}

ReachablePath::ReachablePath(const QString &folder, const QString &name)
{
    if (HasForeignBytes(folder))
        folderFd_ = open(NameBytes(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    path_ = folderFd_ >= 0 ? QStringLiteral("/proc/self/fd/%1/").arg(folderFd_) + name : JoinPath(folder, name);
}

ReachablePath::~ReachablePath()
{
    if (folderFd_ >= 0)
        close(folderFd_);
}

// --- saving -----------------------------------------------------------------------------------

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
    const QString folder = FolderOf(CanonicalPath(path));
    struct stat dir {};
    if (!StatOf(folder, dir))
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
    const int fd = open(NameBytes(path).constData(), O_RDWR | O_CLOEXEC);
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

// QSaveFile's way for a name QSaveFile cannot reach: a new file beside the old one, with the old
// one's permission bits, renamed over it once complete and on disk. A link is saved through, to
// the file it leads to.
bool SaveBeside(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    struct stat st {};
    const bool exists = StatOf(path, st);
    const QString target = exists ? CanonicalPath(path) : path;
    if (target.isEmpty() || (exists && access(NameBytes(target).constData(), W_OK) != 0))
        return false;
    const QByteArray folder = NameBytes(FolderOf(target));
    QByteArray temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        // Hidden, so that the browser never lists it; short, so that it fits beside any name.
        temp = folder + "/.velnor-save-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    if (exists)
        (void)!fchmod(fd, st.st_mode & 0777);
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        unlink(temp.constData());
        return false;
    }
    bool ok = write(out) && out.flush() && fsync(fd) == 0;
    out.close();
    ok = ok && out.error() == QFileDevice::NoError && rename(temp.constData(), NameBytes(target).constData()) == 0;
    if (!ok)
        unlink(temp.constData());
    return ok;
}

} // namespace

DiskStamp StampOf(const QString &path)
{
    struct stat st {};
    return StatOf(path, st) ? FromStat(st) : DiskStamp{};
}

DiskStamp StampOfOpenFile(int fd)
{
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 ? FromStat(st) : DiskStamp{};
}

bool SaveFile(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    struct stat st {};
    if (StatOf(path, st) && S_ISREG(st.st_mode) && ReplacingChangesFile(path, st)) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        return write(buffer) && WriteInPlace(path, buffer.data());
    }
    // Written beside the old file and renamed over it only once complete and on disk, so a
    // failing write (disk full, no permission, folder gone) leaves the old file as it was.
    if (HasForeignBytes(path))
        return SaveBeside(path, write);
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && write(out) && out.commit())
        return true;
    out.cancelWriting();
    return false;
}

} // namespace files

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
#include <type_traits>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

// --- paths as names --------------------------------------------------------------------------

namespace {

// Each is written once for both forms of a path: the separator and "." are the same in
// either, and no other character has their bytes.
template <typename Form>
Form Plain(const char *text)
{
    if constexpr (std::is_same_v<Form, QString>)
        return QString::fromLatin1(text);
    else
        return QByteArray(text);
}

template <typename Form>
Form Joined(const Form &folder, const Form &name)
{
    Form joined = folder + Plain<Form>("/") + name;
    joined.replace(Plain<Form>("//"), Plain<Form>("/"));
    return joined;
}

template <typename Form>
Form FolderPart(const Form &path)
{
    const qsizetype slash = path.lastIndexOf(Plain<Form>("/"));
    return slash < 0 ? Plain<Form>(".") : slash == 0 ? Plain<Form>("/") : path.left(slash);
}

template <typename Form>
Form LastPart(const Form &path)
{
    return path.mid(path.lastIndexOf(Plain<Form>("/")) + 1);
}

} // namespace

Path JoinPath(const Path &folder, const Path &name)
{
    return Path::Derived(folder, name, Joined<QByteArray>, Joined<QString>);
}

Path FolderOf(const Path &path) { return Path::Derived(path, FolderPart<QByteArray>, FolderPart<QString>); }

Path LastName(const Path &path) { return Path::Derived(path, LastPart<QByteArray>, LastPart<QString>); }

Path AbsolutePath(const Path &path)
{
    if (path.IsEmpty())
        return path;
    const QString &given = path.String();
    const QString clean =
        QDir::cleanPath(QDir::isAbsolutePath(given) ? given : CurrentFolder().String() + QLatin1Char('/') + given);
    return clean == given ? path : Path(clean);
}

// --- the disk, by the names' bytes --------------------------------------------------------------

namespace {

bool StatOf(const Path &path, struct stat &st) { return stat(path.Bytes().constData(), &st) == 0; }

struct CloseFolder {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

Path CurrentFolder()
{
    QByteArray buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), static_cast<size_t>(buffer.size())) == nullptr) {
        if (errno != ERANGE)
            return Path();
        buffer.resize(buffer.size() * 2);
    }
    return Path::FromBytes(QByteArray(buffer.constData()));
}

bool Exists(const Path &path)
{
    struct stat st {};
    return StatOf(path, st);
}

bool IsFile(const Path &path)
{
    struct stat st {};
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool IsFolder(const Path &path)
{
    struct stat st {};
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

bool IsReadable(const Path &path) { return access(path.Bytes().constData(), R_OK) == 0; }

qint64 FileSize(const Path &path)
{
    struct stat st {};
    return StatOf(path, st) ? static_cast<qint64>(st.st_size) : -1;
}

Path CanonicalPath(const Path &path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.Bytes().constData(), nullptr),
                                                                &std::free);
    return resolved ? Path::FromBytes(QByteArray(resolved.get())) : Path();
}

bool OpenFile(QFile &file, const Path &path, QIODevice::OpenMode mode)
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
    const int fd = open(path.Bytes().constData(), flags, 0666);
    if (fd < 0)
        return false;
    // What the open above has done already is not asked of the handle again.
    const QIODevice::OpenMode handleMode = mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate);
    if (file.open(fd, handleMode, QFileDevice::AutoCloseHandle))
        return true;
    close(fd);
    return false;
}

bool RemoveFile(const Path &path) { return unlink(path.Bytes().constData()) == 0; }

bool MakeFolder(const Path &path)
{
    return mkdir(path.Bytes().constData(), 0777) == 0 || (errno == EEXIST && IsFolder(path));
}

bool MakePath(const Path &path)
{
    const QString clean = QDir::cleanPath(path.String());
    if (clean.isEmpty())
        return false;
    const QByteArray bytes = clean == path.String() ? path.Bytes() : Path(clean).Bytes();
    // Each folder from the outermost one missing, as QDir::mkpath does.
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
        const Path folder = Path::FromBytes(bytes.left(slash));
        if (!IsFolder(folder) && !MakeFolder(folder))
            return false;
    }
    return MakeFolder(Path::FromBytes(bytes));
}

bool RemoveFolder(const Path &path) { return rmdir(path.Bytes().constData()) == 0; }

QList<Path> FolderEntries(const Path &folder, Entries which)
{
    const std::unique_ptr<DIR, CloseFolder> dir(opendir(folder.IsEmpty() ? "." : folder.Bytes().constData()));
    if (!dir)
        return {};
    QList<Path> names;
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
        names << Path::FromBytes(name.toByteArray());
    }
    std::sort(names.begin(), names.end(),
              [](const Path &a, const Path &b) { return a.String().compare(b.String()) < 0; });
    return names;
}

ReachablePath::ReachablePath(const files::Path &folder, const QString &name)
{
    if (HasForeignBytes(folder.String()))
        folderFd_ = open(folder.Bytes().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    path_ = folderFd_ >= 0 ? QStringLiteral("/proc/self/fd/%1/").arg(folderFd_) + name
                           : JoinPath(folder, name).String();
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
bool ReplacingChangesFile(const Path &path, const struct stat &st)
{
    if (st.st_nlink > 1 || st.st_uid != geteuid())
        return true;
    if (st.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
        return true;
    const Path folder = FolderOf(CanonicalPath(path));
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
bool WriteInPlace(const Path &path, const QByteArray &bytes)
{
    const int fd = open(path.Bytes().constData(), O_RDWR | O_CLOEXEC);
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
bool SaveBeside(const Path &path, const std::function<bool(QIODevice &)> &write)
{
    struct stat st {};
    const bool exists = StatOf(path, st);
    const Path target = exists ? CanonicalPath(path) : path;
    if (target.IsEmpty() || (exists && access(target.Bytes().constData(), W_OK) != 0))
        return false;
    const QByteArray folder = FolderOf(target).Bytes();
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
    ok = ok && out.error() == QFileDevice::NoError && rename(temp.constData(), target.Bytes().constData()) == 0;
    if (!ok)
        unlink(temp.constData());
    return ok;
}

} // namespace

DiskStamp StampOf(const Path &path)
{
    struct stat st {};
    return StatOf(path, st) ? FromStat(st) : DiskStamp{};
}

DiskStamp StampOfOpenFile(int fd)
{
    struct stat st {};
    return fd >= 0 && fstat(fd, &st) == 0 ? FromStat(st) : DiskStamp{};
}

bool SaveFile(const Path &path, const std::function<bool(QIODevice &)> &write)
{
    struct stat st {};
    if (StatOf(path, st) && S_ISREG(st.st_mode) && ReplacingChangesFile(path, st)) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        return write(buffer) && WriteInPlace(path, buffer.data());
    }
    // Written beside the old file and renamed over it only once complete and on disk, so a
    // failing write (disk full, no permission, folder gone) leaves the old file as it was.
    if (HasForeignBytes(path.String()))
        return SaveBeside(path, write);
    QSaveFile out(path.String());
    if (out.open(QIODevice::WriteOnly) && write(out) && out.commit())
        return true;
    out.cancelWriting();
    return false;
}

} // namespace files

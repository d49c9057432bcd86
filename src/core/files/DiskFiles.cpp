#include "files/DiskFiles.h"

#include <QFile>
#include <sys/stat.h>

namespace files {

namespace {

DiskStamp FromStat(const struct stat &st)
{
    return DiskStamp{static_cast<qint64>(st.st_dev), static_cast<qint64>(st.st_ino), static_cast<qint64>(st.st_size),
                     static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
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

} // namespace files

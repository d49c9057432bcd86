#include "ReplaceFile.h"

#include "files/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace taglib {

namespace {

constexpr size_t kCopyChunk = 1 << 16;

// Writes all of data to out; false when the disk takes less (a full disk).
bool WriteAll(int out, const char *data, size_t size)
{
    for (size_t done = 0; done < size;) {
        const ssize_t put = write(out, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes the rest of the file open as in to out.
bool CopyAll(int in, int out)
{
    std::vector<char> buffer(kCopyChunk);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// Puts a folder's entries on disk, so that a crash does not undo a rename in it.
void SyncFolder(const QByteArray &folder)
{
    const int fd = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool ReplaceWithCopy(const QString &target, const QString &source, const QByteArray &head,
                     const std::function<bool(const QByteArray &copy)> &edit)
{
    const QByteArray to = files::NameBytes(target);
    const qsizetype slash = to.lastIndexOf('/');
    // A short name of its own, whatever the length of the file's.
    QByteArray copy = to.left(slash + 1) + ".velnor-tagging-XXXXXX";
    const int out = mkstemp(copy.data());
    if (out < 0)
        return false;
    const int in = open(files::NameBytes(source).constData(), O_RDONLY | O_CLOEXEC);
    struct stat from = {};
    bool ok = in >= 0 && fstat(in, &from) == 0 && fchmod(out, from.st_mode & 07777) == 0 &&
              WriteAll(out, head.constData(), static_cast<size_t>(head.size())) && CopyAll(in, out);
    if (in >= 0)
        close(in);
    struct stat written = {};
    ok = ok && fstat(out, &written) == 0 && written.st_size == from.st_size + static_cast<off_t>(head.size());
    if (ok && edit)
        ok = edit(copy);
    // On disk before it takes the name (as a saved text is): after a crash the name holds the
    // old file or the whole new one, never an empty one.
    ok = ok && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    ok = ok && std::rename(copy.constData(), to.constData()) == 0;
    if (!ok) {
        unlink(copy.constData());
        return false;
    }
    // The rename itself lasts once the folder is on disk. The new file already has the name, so
    // a folder that cannot be synced fails nothing.
    SyncFolder(slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : to.left(slash));
    return true;
}

} // namespace taglib

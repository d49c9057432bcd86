#include "reader/BookPlaylist.h"

#include "files/FileNames.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace reader {

QByteArray BookPlaylistText(const std::vector<BookPlaylistEntry> &entries)
{
    QByteArray text = "#EXTM3U\n";
    for (const BookPlaylistEntry &e : entries) {
        // A title is one line of the playlist whatever it holds.
        QString title = e.title;
        title.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const qint64 seconds = (qMax<qint64>(0, e.lengthMs) + 500) / 1000;
        text += "#EXTINF:" + QByteArray::number(seconds) + ',' + title.toUtf8() + '\n';
        // The name's own bytes, so that a player finds the file whatever its name.
        text += files::NameBytes(e.fileName) + '\n';
    }
    return text;
}

QString BookPlaylistName(const QString &title, int maxBytes)
{
    QString name = title.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("book");
    const QString extension = QStringLiteral(".m3u8");
    return files::FitName(name, maxBytes - static_cast<int>(extension.size())) + extension;
}

bool WriteBookPlaylist(const QString &path, const std::vector<BookPlaylistEntry> &entries)
{
    // By the name's bytes, as the sound files are made: a folder named in no UTF-8 is no
    // obstacle. Written beside the playlist under a short name of its own, then renamed over it.
    const QByteArray target = files::NameBytes(path);
    QByteArray temporary = target.left(target.lastIndexOf('/') + 1) + ".velnor-playlist-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const QByteArray text = BookPlaylistText(entries);
    bool ok = fchmod(fd, 0644) == 0;
    for (qsizetype done = 0; ok && done < text.size();) {
        const ssize_t put = write(fd, text.constData() + done, static_cast<size_t>(text.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        ok = put > 0;
        done += put > 0 ? put : 0;
    }
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.constData(), target.constData()) == 0;
    if (!ok)
        unlink(temporary.constData());
    return ok;
}

} // namespace reader

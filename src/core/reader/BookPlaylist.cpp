#include "reader/BookPlaylist.h"

#include "files/FileNames.h"

#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = BookPlaylistText(entries);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace reader

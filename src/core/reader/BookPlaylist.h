#pragma once
// The book playlist: "<title>.m3u8" beside a recording's files, naming every file in reading
// order with its length and its chapter's title, as audiobook players read it.

#include <QByteArray>
#include <QString>
#include <vector>

namespace reader {

struct BookPlaylistEntry {
    QString fileName; // without its folder
    qint64 lengthMs = 0;
    QString title;
};

// The playlist's UTF-8 text: "#EXTM3U", then "#EXTINF:<whole seconds>,<title>" and the file's
// name for each entry.
QByteArray BookPlaylistText(const std::vector<BookPlaylistEntry> &entries);
// The playlist's name for a book title: the title made fit for a file name, ".m3u8" added.
QString BookPlaylistName(const QString &title, int maxBytes);
// Writes the playlist whole into path (written beside it, then renamed over it); false when it
// could not be written, and then path is as it was.
bool WriteBookPlaylist(const QString &path, const std::vector<BookPlaylistEntry> &entries);

} // namespace reader

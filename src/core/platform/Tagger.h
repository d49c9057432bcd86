#pragma once
// Audiobook tags on finished sound files, as players read them: ID3v2 in an MP3 file, a RIFF
// INFO list in a WAV file. The sound itself is never touched.

#include <QString>

namespace platform {

// What a player shows of one file of a book.
struct SoundTags {
    QString album;    // the book's title
    QString title;    // the chapter as a listener would say it
    QString artist;   // the author; empty: none
    QString genre;    // "Audiobook"
    QString language; // ISO 639-2, e.g. "eng"
    int track = 0;    // 1-based place in reading order
    int trackCount = 0; // the files of the book; 0 while it is still being recorded
    // The file ends where reading was stopped, not where its chapter ends: a resumed
    // recording makes it again.
    bool endsWhereReadingStopped = false;
    bool operator==(const SoundTags &) const = default;
};

class Tagger {
public:
    virtual ~Tagger() = default;
    // Must: replaces the tags of the MP3 or WAV file at path by tags. The file changes whole
    // or not at all (a full disk leaves it as it was, untagged): false then.
    virtual bool Write(const QString &path, const SoundTags &tags) = 0;
    // Must: the album the file is tagged with; empty when none or unreadable.
    virtual QString Album(const QString &path) = 0;
    // Must: true when the file's tags say it ends where reading stopped.
    virtual bool EndsWhereReadingStopped(const QString &path) = 0;
};

} // namespace platform

#pragma once
// The numbered set of sound files a recording makes, one or more a chapter: their names and
// numbers, each one's playlist, chapter title and tags, and the book playlist that ends the set.

#include "files/DiskFiles.h"
#include "platform/Tagger.h"

#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class Velnor;

namespace reader {

// The highest sound file number is 99998; 99999 means no number is free.
constexpr int kNoFreeSoundFileNumber = 99999;
// What a sound file's name holds besides the chapter: "!", five digits, "_" and ".wav" (its
// MP3 file and playlist have extensions as long).
constexpr int kSoundFileNameBytes = 11;
// A file made by someone else between the listing and the creation sends a recording to the
// next number, this many times at most.
constexpr int kReserveTries = 1000;
// The genre of every file and book a recording makes.
inline constexpr char kAudiobookGenre[] = "Audiobook";

// "!" + number in five digits + "_" + chapter + ".wav".
QString SoundFileName(int number, const QString &chapter);
// The same in folder, doubled separators made single.
QString SoundFilePath(const QString &folder, int number, const QString &chapter);
// The same path with another extension in place of ".wav".
QString WithExtension(const QString &wavPath, const QString &extension);
// Whether a folder entry is a numbered sound file: "!" first, ".wav" or ".mp3" last.
bool IsSoundFileName(const QString &name);

// The smallest n below limit for which no entry of folder begins with "!" + n in five digits;
// limit when there is none.
int FreeSoundFileNumber(const QString &folder, int limit = kNoFreeSoundFileNumber);
// Chooses the next free number in folder and creates its sound file (empty) for chapter, so
// that no other recording can take it; limit when none is left.
int ReserveSoundFile(const QString &folder, const QString &chapter, int limit = kNoFreeSoundFileNumber);
// Creates the empty sound file at path where nothing is; false when another recording made it
// first. A file that cannot be made at all counts as made: recording into it says so.
bool ClaimSoundFile(const QString &path);

// Held while a number is chosen and its file created: recordings side by side in one folder
// (velnor-record runs) then never share a number. A folder nobody may write in is not locked;
// making its file fails later, aloud.
class NumberLock {
public:
    explicit NumberLock(const QString &folder);

private:
    files::ReachablePath path_;
    QLockFile lock_;
};

// A book's title from its file's name: without folder and last extension.
QString BookTitleFromFileName(const QString &path);
// The ISO 639-2 code of an eSpeak NG language code ("fr", "en-gb"), as tags take it; empty: English.
QString TagLanguage(const QString &language);

class SoundFileSet {
public:
    explicit SoundFileSet(Velnor &v);

    // Tags every finished file for audiobook players; null leaves them untagged.
    std::unique_ptr<platform::Tagger> tagger;
    // Files take the numbers below this one; past them no number is free.
    int numberLimit = kNoFreeSoundFileNumber;
    int soundFileNumber = 0;
    QString soundFilePath;     // the WAV file being recorded
    QStringList soundFiles;    // every WAV path opened in this reading and not given up, in order
    QString bookPlaylistPath;  // the book playlist written when the recording ended; empty: none

    // The book's title, as its files are tagged: the one the book gives, else its file's name.
    QString BookTitle() const;
    // The title of the chapter of the set's file wavPath.
    QString TitleOf(const QString &wavPath) const { return titles_.value(wavPath); }
    // A new reading's set: what earlier readings made is theirs, and the file of breaths alone
    // that one left goes now.
    void Clear();
    // path becomes the file being recorded, with the given number, for a chapter titled title.
    void Add(const QString &path, int number, const QString &title);
    // A later part of a chapter kept from an earlier run joins the set with its playlist.
    void AddKept(const QString &wavPath, const QString &title, bool wave);
    // Writes wavPath's one-line playlist, naming the file named; false when it cannot be written.
    bool WritePlaylist(const QString &wavPath, const QString &named);
    // The playlist names the file that will be there to play: the WAV file, or its MP3 file.
    bool NamePlayable(const QString &wavPath, bool wave);
    // The file being recorded could not be made or written: it goes, with its playlist.
    void DropCurrent();
    // The file being recorded was closed by a stop before its chapter ended.
    void CutShort() { cutShort_.insert(soundFilePath); }
    // Whether a file made (its WAV or MP3 path) was closed by a stop before its chapter ended;
    // a stop that came as a file was being closed at its chapter's end cut nothing.
    bool EndsWhereReadingStopped(const QString &path) const;
    // The file being recorded holds breaths alone (before a text's first heading): it is no
    // track. Its playlist goes at once, the file itself at the end, so that its number is not
    // taken again meanwhile.
    void SetAsideEmpty();
    // Tags a finished file of the set (wavPath, as soundFiles names it) at path, its WAV or MP3
    // file, with its track number.
    void TagFinished(const QString &wavPath, const QString &path);
    // The files of this reading that are there to play, in reading order: each one's MP3 file
    // once converted (unless wave), else its WAV file; empty where neither is.
    QStringList FilesMade(bool wave) const;
    // The recording has ended: every file made is tagged with its track of the whole set, and
    // the book playlist names them all.
    void Finish(bool wave);
    // The first tag or book playlist that could not be written in this reading; empty: none.
    const QString &WriteFailure() const { return writeFailure_; }

private:
    Velnor &v_;
    QHash<QString, QString> titles_; // by WAV path: the title of each file's chapter
    QSet<QString> cutShort_;         // by WAV path: files that end where reading stopped
    QString emptyFile_;              // a file without speech, removed when the recording ends
    QString writeFailure_;

    void DropEmptyFile();
    void TagFile(const QString &wavPath, const QString &path, int track, int trackCount);
    void WriteFailed(const QString &path);
};

} // namespace reader

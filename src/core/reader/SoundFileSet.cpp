/*
 * Names, numbers, tags and lists the sound files that a recording of a book makes in its folder.
 * Each file is named "!", five digits, "_", the chapter and ".wav". ReserveSoundFile picks the
 * lowest number unused in the folder and creates its file while holding a lock file. SoundFileSet
 * keeps the run's files in order with their chapter titles: Add makes a file current, AddKept
 * adopts one from an earlier run, and SetAsideEmpty with DropEmptyFile delays deleting an empty
 * one. Finish tags every surviving file with its track number and count and writes the book
 * playlist; only the first write failure is shown until Clear.
 */
#include "reader/SoundFileSet.h"

#include "app/Velnor.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "reader/BookPlaylist.h"
#include "reader/SoundFileCheck.h"
#include "speech/Text.h"

#include <QFile>
#include <QLocale>
#include <vector>

namespace reader {

namespace {

// The message placed around the path when a tag or a playlist cannot be written; it passes through
// Text before it is shown.
const char *const kCannotTag = "Velnor cannot write the file ";
const char *const kDiskMayBeFull = ". The disk may be full.";
const char *const kEnglishCode = "eng";
const char *const kUnknownLanguageCode = "und";

// Held while a number is chosen and its file created; gone again at once.
const char *const kNumberLock = ".velnor-numbers.lock";
// How long NumberLock's constructor waits for the lock file: 10 s.
constexpr int kNumberLockWaitMs = 10000;

// Zero-padded to five digits, so 42 gives "00042".
QString FiveDigits(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// A sound file's length in milliseconds from its own header; -1 when unreadable.
qint64 LengthMs(const QString &path)
{
    const auto length = ReadSoundLength(path);
    // Samples divided by rate, in ms, with a negative sample count taken as 0: 44100 samples at
    // 22050 Hz give 2000 ms.
    return length && length->sampleRate > 0 ? qMax<qint64>(0, length->samples) * 1000 / length->sampleRate : -1;
}

using speech::Text;

} // namespace

// ---- names and numbers ---------------------------------------------------------------------

QString SoundFileName(int number, const QString &chapter)
{
    // Number 3 and chapter "Intro" give "!00003_Intro.wav"; the chapter's MP3 and M3U files use
    // the same name with another extension.
    return QLatin1Char('!') + FiveDigits(number) + QLatin1Char('_') + chapter + QStringLiteral(".wav");
}

QString SoundFilePath(const QString &folder, int number, const QString &chapter)
{
    return files::JoinPath(folder, SoundFileName(number, chapter));
}

QString WithExtension(const QString &wavPath, const QString &extension)
{
    // Only a ".wav" ending, in any letter case, is replaced; any other name has the extension
    // appended.
    if (wavPath.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return wavPath.left(wavPath.size() - 4) + extension;
    return wavPath + extension;
}

bool IsSoundFileName(const QString &name)
{
    // Judged by the "!" and the ending alone; the digits are not checked.
    return name.startsWith(QLatin1Char('!')) && (name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
                                                 name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive));
}

int FreeSoundFileNumber(const QString &folder, int limit)
{
    // One listing, then a set of the "!nnnnn" beginnings in use.
    QSet<QString> taken;
    // An empty folder name lists the root. Names shorter than six characters are stored as they
    // are and so match no number.
    for (const QString &name : files::FolderEntries(folder.isEmpty() ? QStringLiteral("/") : folder, files::Entries::All))
        if (name.startsWith(QLatin1Char('!')))
            taken.insert(name.left(6));
    // Returns the lowest unused number below limit, or limit itself when all are used: with !00000
    // and !00002 in use, the result is 1.
    for (int n = 0; n < limit; ++n)
        if (!taken.contains(QLatin1Char('!') + FiveDigits(n)))
            return n;
    return limit;
}

NumberLock::NumberLock(const QString &folder) : path_(folder, QString::fromLatin1(kNumberLock)), lock_(path_.Path())
{
    lock_.tryLock(kNumberLockWaitMs);
}

bool ClaimSoundFile(const QString &path)
{
    QFile file;
    // NewOnly makes the open fail when the file already exists, which gives false so the caller
    // looks again. The result is true when this call created the file, and also when the open
    // failed with no file there.
    return files::OpenFile(file, path, QIODevice::WriteOnly | QIODevice::NewOnly) || !files::Exists(path);
}

int ReserveSoundFile(const QString &folder, const QString &chapter, int limit)
{
    // The listing and the file's creation are one step under the folder's lock, and the file is
    // created only where none is, so no two recordings share a number.
    const NumberLock lock(folder);
    // Each try lists the folder again, so a number that ClaimSoundFile found taken is passed over
    // next time. After kReserveTries failed tries, or when no number is free, limit is returned.
    for (int tries = 0; tries < kReserveTries; ++tries) {
        const int n = FreeSoundFileNumber(folder, limit);
        if (n >= limit || ClaimSoundFile(SoundFilePath(folder, n, chapter)))
            return n;
    }
    return limit;
}

QString BookTitleFromFileName(const QString &path)
{
    // A tag is text: a byte of the name that is not UTF-8 is its Windows-1252 letter, as shown.
    const QString name = files::ReadableName(files::LastName(path));
    // Only the last dot counts: "Moby.Dick.txt" gives "Moby.Dick", while ".notes", whose only dot
    // is first, stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString TagLanguage(const QString &language)
{
    // No reading language is treated as English.
    if (language.isEmpty())
        return QString::fromLatin1(kEnglishCode);
    QString name = language;
    // Dashes become underscores for QLocale, so "pt-BR" reads as Portuguese and gives the
    // three-letter code "por".
    const QLocale locale(name.replace(QLatin1Char('-'), QLatin1Char('_')));
    // A name that QLocale cannot place gives the ISO 639 code for an undetermined language.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QString::fromLatin1(kUnknownLanguageCode);
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2);
}

// ---- the set -------------------------------------------------------------------------------

SoundFileSet::SoundFileSet(Velnor &v) : v_(v) {}

QString SoundFileSet::BookTitle() const
{
    const QString given = v_.book.title.trimmed();
    // The book's given title, trimmed; only when that is empty, the document's file name without
    // its extension.
    return given.isEmpty() ? BookTitleFromFileName(v_.files.fileName) : given;
}

void SoundFileSet::Clear()
{
    // The set-aside empty file is deleted before its path is forgotten with the rest; the current
    // file's path and number are left unchanged.
    DropEmptyFile();
    soundFiles.clear();
    titles_.clear();
    cutShort_.clear();
    bookPlaylistPath.clear();
    writeFailure_.clear();
}

void SoundFileSet::Add(const QString &path, int number, const QString &title)
{
    // The new file becomes the current one that DropCurrent and SetAsideEmpty act on.
    soundFileNumber = number;
    soundFilePath = path;
    soundFiles << path;
    titles_.insert(path, title);
}

void SoundFileSet::AddKept(const QString &wavPath, const QString &title, bool wave)
{
    // A kept file from an earlier run joins the list in recording order without becoming current.
    // It gets its one-line playlist now, since nothing will be recorded into it.
    soundFiles << wavPath;
    titles_.insert(wavPath, title);
    NamePlayable(wavPath, wave);
}

bool SoundFileSet::WritePlaylist(const QString &wavPath, const QString &named)
{
    QFile playlist;
    // The chapter's .m3u file beside its WAV path, overwritten each time.
    if (!files::OpenFile(playlist, WithExtension(wavPath, QStringLiteral(".m3u")), QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The name's own bytes, so that a player finds the file whatever its name.
    const QByteArray line = files::NameBytes(files::LastName(named)) + "\r\n";
    // Success needs the whole line written and flushed, and no error left after closing.
    const bool written = playlist.write(line) == line.size() && playlist.flush();
    playlist.close();
    return written && playlist.error() == QFileDevice::NoError;
}

bool SoundFileSet::NamePlayable(const QString &wavPath, bool wave)
{
    // The playlist names the MP3 file unless the set is made of WAV files.
    return WritePlaylist(wavPath, wave ? wavPath : WithExtension(wavPath, QStringLiteral(".mp3")));
}

void SoundFileSet::DropCurrent()
{
    // Removes the WAV path and its playlist; an MP3 file of the same name is not touched here.
    files::RemoveFile(soundFilePath);
    files::RemoveFile(WithExtension(soundFilePath, QStringLiteral(".m3u")));
    soundFiles.removeAll(soundFilePath);
}

bool SoundFileSet::EndsWhereReadingStopped(const QString &path) const
{
    // cutShort_ is keyed by WAV paths, so an MP3 path is first mapped to its WAV name:
    // "!00003_Intro.mp3" becomes "!00003_Intro.wav".
    return cutShort_.contains(path.endsWith(QLatin1String(".mp3")) ? path.chopped(4) + QStringLiteral(".wav") : path);
}

void SoundFileSet::SetAsideEmpty()
{
    // Only one empty file is set aside at a time, so the one before is deleted now. This file
    // stays on disk until the next DropEmptyFile, called from Clear, Finish or another
    // SetAsideEmpty, while its playlist is removed at once.
    DropEmptyFile();
    emptyFile_ = soundFilePath;
    files::RemoveFile(WithExtension(soundFilePath, QStringLiteral(".m3u")));
    soundFiles.removeAll(soundFilePath);
}

void SoundFileSet::DropEmptyFile()
{
    if (emptyFile_.isEmpty())
        return;
    files::RemoveFile(emptyFile_);
    files::RemoveFile(WithExtension(emptyFile_, QStringLiteral(".m3u")));
    emptyFile_.clear();
}

void SoundFileSet::TagFinished(const QString &wavPath, const QString &path)
{
    // The track is the file's place in the list, counted from 1. A path not in the list gives 0,
    // and TagFile then writes nothing. A track count of 0 means the count is not yet known.
    TagFile(wavPath, path, static_cast<int>(soundFiles.indexOf(wavPath)) + 1, 0);
}

void SoundFileSet::TagFile(const QString &wavPath, const QString &path, int track, int trackCount)
{
    // With no tagger, or no track, nothing is written and no failure is reported.
    if (!tagger || track <= 0)
        return;
    const platform::SoundTags tags{BookTitle(),
                                   titles_.value(wavPath, BookTitle()),
                                   v_.book.author,
                                   QString::fromLatin1(kAudiobookGenre),
                                   TagLanguage(v_.speech.ReadingLanguage()),
                                   track,
                                   trackCount,
                                   cutShort_.contains(wavPath)};
    // A failed write leaves the file untagged and the run goes on; only the first failure is shown
    // to the user.
    if (!tagger->Write(path, tags))
        WriteFailed(path);
}

// A tag or the book playlist could not be written (a full disk): the file stays as it was, and
// the user hears it once, however many files follow.
void SoundFileSet::WriteFailed(const QString &path)
{
    if (!writeFailure_.isEmpty())
        return;
    writeFailure_ = path;
    v_.prompts.AskYesNo(Text(kCannotTag) + path + Text(kDiskMayBeFull), platform::ButtonsOk);
}

QStringList SoundFileSet::FilesMade(bool wave) const
{
    QStringList made;
    for (const QString &wav : soundFiles) {
        const QString mp3 = WithExtension(wav, QStringLiteral(".mp3"));
        // For each WAV path: its MP3 file when the set is MP3 and only the MP3 exists, otherwise
        // the WAV file when it exists, otherwise an empty string. This keeps the result
        // index-aligned with soundFiles.
        made << (!wave && files::Exists(mp3) && !files::Exists(wav) ? mp3
                 : files::Exists(wav)                              ? wav
                                                                   : QString());
    }
    return made;
}

void SoundFileSet::Finish(bool wave)
{
    DropEmptyFile();
    const QStringList made = FilesMade(wave);
    QStringList keys, paths;
    // keys and paths stay parallel. With three files of which the second is gone, the other two
    // become tracks 1 and 2 of 2.
    for (qsizetype i = 0; i < made.size(); ++i)
        if (!made[i].isEmpty()) {
            keys << soundFiles[i];
            paths << made[i];
        }
    // With no file left, no tags are rewritten and no book playlist is written.
    if (paths.isEmpty())
        return;
    // Each file was tagged as it was finished; only now is the number of tracks known.
    std::vector<BookPlaylistEntry> entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        TagFile(keys[i], paths[i], static_cast<int>(i) + 1, static_cast<int>(paths.size()));
        entries.push_back({files::LastName(paths[i]), LengthMs(paths[i]), titles_.value(keys[i], BookTitle())});
    }
    // The book playlist goes in the first file's folder, named from the book title and shortened
    // to fit that folder's name length.
    const QString folder = files::FolderOf(paths.first());
    bookPlaylistPath = files::JoinPath(folder, BookPlaylistName(BookTitle(), files::NameMaxBytes(folder)));
    if (!WriteBookPlaylist(bookPlaylistPath, entries)) {
        WriteFailed(bookPlaylistPath);
        files::RemoveFile(bookPlaylistPath); // one left from before names files no longer there
        bookPlaylistPath.clear();
    }
}

} // namespace reader

#include "reader/ResumePlan.h"

#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "platform/Tagger.h"
#include "reader/BookPlaylist.h"
#include "reader/SoundFileCheck.h"

#include <algorithm>

namespace reader {

namespace {

// Velnor's own half-written copies are named so: a prefix and six random characters.
const char *const kLeftoverPrefixes[] = {".velnor-tagging-", ".velnor-playlist-"};
constexpr int kLeftoverRandomCharacters = 6;
constexpr qint64 kWavHeaderBytes = 44; // 16-bit mono samples after it

bool IsLeftover(const QString &name)
{
    return std::any_of(std::begin(kLeftoverPrefixes), std::end(kLeftoverPrefixes), [&](const char *prefix) {
        const QString start = QString::fromLatin1(prefix);
        return name.startsWith(start) && name.size() == start.size() + kLeftoverRandomCharacters;
    });
}

// The number an entry's name begins with ("!" and five digits); -1 when none.
int EntryNumber(const QString &name)
{
    bool number = name.size() >= 6 && name.startsWith(QLatin1Char('!'));
    const int n = number ? name.mid(1, 5).toInt(&number) : -1;
    return number ? n : -1;
}

// Reads from a sound file's own header whether it agrees with the file's length, and whether
// the file held all a file may.
void ReadHeader(const QString &path, qint64 maxSoundFileBytes, FolderEntry *entry)
{
    qint64 samples = -1;
    if (path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
        const auto wav = ReadWavLength(path);
        entry->whole = wav && wav->samples > 0;
        samples = wav ? wav->samples : -1;
    } else if (const auto mp3 = ReadMp3Summary(path)) {
        entry->whole = mp3->taggedBytes > 0 && Mp3SizeAgrees(*mp3);
        samples = Mp3Samples(*mp3);
    }
    entry->full = samples >= 0 && samples * 2 + kWavHeaderBytes >= maxSoundFileBytes;
}

} // namespace

QList<FolderEntry> SurveyFolder(const QString &folder, const QString &title, platform::Tagger *tagger,
                                qint64 maxSoundFileBytes)
{
    QList<FolderEntry> entries;
    for (const QString &name : files::FolderEntries(folder, files::Entries::All)) {
        const QString path = files::JoinPath(folder, name);
        if (IsLeftover(name)) {
            files::RemoveFile(path);
            continue;
        }
        FolderEntry entry;
        entry.name = name;
        if (EntryNumber(name) >= 0 && IsSoundFileName(name)) {
            if (tagger)
                entry.album = tagger->Album(path);
            // Another book's file is never kept: what it holds is not this book's concern.
            if (!tagger || entry.album == title) {
                entry.endsWhereStopped = tagger && tagger->EndsWhereReadingStopped(path);
                ReadHeader(path, maxSoundFileBytes, &entry);
            }
        }
        entries << entry;
    }
    return entries;
}

QStringList FindEarlierSet(const QString &folder, const QString &title, const QString &documentPath,
                           platform::Tagger *tagger)
{
    const QString playlist = BookPlaylistName(title, files::NameMaxBytes(folder));
    // A run killed before it tagged a file leaves untagged files; its first one is named after
    // the document, as this run's first one would be.
    const QString first = QLatin1Char('_') +
        files::FitName(files::LastName(documentPath), files::NameMaxBytes(folder) - kSoundFileNameBytes);
    QStringList found;
    for (const QString &name : files::FolderEntries(folder, files::Entries::Files)) {
        if (name == playlist) {
            found << name;
            continue;
        }
        if (!tagger || !IsSoundFileName(name))
            continue;
        const QString album = tagger->Album(files::JoinPath(folder, name));
        if (album == title || (album.isEmpty() && name.size() > 10 && name.mid(6).chopped(4) == first))
            found << name;
    }
    return found;
}

ResumePlan::ResumePlan(const QList<FolderEntry> &entries, const QString &title, bool tagsKnown, int limit)
    : title_(title), tagsKnown_(tagsKnown), limit_(limit)
{
    for (const FolderEntry &entry : entries) {
        const int n = EntryNumber(entry.name);
        if (n < 0)
            continue;
        Slot &slot = slots_[n];
        slot.names << entry.name;
        if (!IsSoundFileName(entry.name))
            continue;
        soundFiles_.insert(entry.name, entry);
        if (!tagsKnown_)
            continue;
        if (entry.album == title_)
            lastOurs_ = qMax(lastOurs_, n);
        else if (!entry.album.isEmpty())
            slot.theirs = true;
    }
}

ResumePlan::File ResumePlan::Next(const QString &named, bool goesOn, bool wave) const
{
    File file;
    int free = -1;
    const int held = FindChapter(last_, named, &free);
    if (held >= 0) {
        file.number = held;
        file.kept = !goesOn && KeptWithItsParts(held, named, wave, &file.parts);
    } else if (free >= 0) {
        file.number = free;
        file.fresh = true;
    } else {
        file.number = limit_;
    }
    return file;
}

void ResumePlan::Take(const File &file, const QString &named)
{
    if (file.fresh)
        slots_[file.number].names << SoundFileName(file.number, named);
    last_ = file.parts.isEmpty() ? file.number : file.parts.last();
}

// The first number after `after` that holds the chapter's file from before, looking no further
// than a free number past this book's last file; *firstFree, when asked for, gets the first
// free number on the way (-1: none). -1 when no number holds the chapter.
int ResumePlan::FindChapter(int after, const QString &named, int *firstFree) const
{
    if (firstFree)
        *firstFree = -1;
    for (int n = after + 1; n < limit_; ++n) {
        const auto slot = slots_.constFind(n);
        if (slot == slots_.cend()) {
            if (firstFree && *firstFree < 0)
                *firstFree = n;
            if (n > lastOurs_)
                break; // nothing of this book lies further on
        } else if (HoldsChapter(*slot, n, named)) {
            return n;
        }
    }
    return -1;
}

// Whether the entries of number n are the chapter's file, with its playlist, and nothing else.
bool ResumePlan::HoldsChapter(const Slot &slot, int n, const QString &named) const
{
    const QString wav = SoundFileName(n, named);
    const QStringList own = {wav, WithExtension(wav, QStringLiteral(".mp3")), WithExtension(wav, QStringLiteral(".m3u"))};
    return !slot.theirs && !slot.names.isEmpty() &&
           std::all_of(slot.names.begin(), slot.names.end(), [&](const QString &name) { return own.contains(name); });
}

// The file of number n there to play, its MP3 file, or its WAV file when wave; null when none.
const FolderEntry *ResumePlan::Playable(int n, const QString &named, bool wave) const
{
    const QString wav = SoundFileName(n, named);
    const auto file = soundFiles_.constFind(wave ? wav : WithExtension(wav, QStringLiteral(".mp3")));
    // A WAV file beside its MP3 file: the conversion never came through.
    if (file == soundFiles_.cend() || (!wave && soundFiles_.contains(wav)))
        return nullptr;
    return &*file;
}

// A file of the earlier run is complete once it is tagged (tags come only after the file was
// closed and converted) as this book's and as ending where its chapter ends, and its header
// agrees with its length.
bool ResumePlan::Kept(int n, const QString &named, bool wave) const
{
    const FolderEntry *file = Playable(n, named, wave);
    if (!file || (tagsKnown_ && (file->album != title_ || file->endsWhereStopped)))
        return false;
    return file->whole;
}

// Whether the chapter whose file is number n is kept whole: that file and, when it was full,
// each part it went on in; *parts gets those later parts.
bool ResumePlan::KeptWithItsParts(int n, const QString &named, bool wave, QList<int> *parts) const
{
    if (!Kept(n, named, wave))
        return false;
    QList<int> found;
    // The last part of a chapter may be full by its last sentence too: then no part follows.
    for (int last = n; Playable(last, named, wave)->full;) {
        const int next = FindChapter(last, named, nullptr);
        if (next < 0)
            break;
        if (!Kept(next, named, wave))
            return false;
        found << next;
        last = next;
    }
    *parts = found;
    return true;
}

} // namespace reader

#pragma once
// Resuming an interrupted recording: what the folder holds from the earlier run, and, file by
// file, which of its files are kept and which numbers the files made again take.

#include "reader/SoundFileSet.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {
class Tagger;
}

namespace reader {

// One entry of the recording folder, as a resumed recording finds it.
struct FolderEntry {
    QString name;
    QString album;                 // a sound file's album tag; empty: untagged, or no sound file
    bool endsWhereStopped = false; // its tags say a stop closed it before its chapter's end
    bool whole = false;            // a sound file whose own header agrees with its length
    bool full = false;             // it held all a file may, so its chapter went on in the next
};

// The entries of folder, with the tags and headers of the sound files that may be this book's
// (tagged title, or untagged); without a tagger no tags are read. Velnor's own half-written
// copies left by a killed run go.
QList<FolderEntry> SurveyFolder(const QString &folder, const QString &title, platform::Tagger *tagger,
                                qint64 maxSoundFileBytes);

// The files of folder that belong to a set of the book titled title made before: its book
// playlist and every sound file tagged with its title; untagged, the file named as the first
// file of documentPath would be.
QStringList FindEarlierSet(const QString &folder, const QString &title, const QString &documentPath,
                           platform::Tagger *tagger);

// Which file comes next when resuming, from the folder's entries alone: the next number after
// the last given that holds this chapter's file from before (and nothing of another book) is
// taken again, its file kept when complete; else, as a new recording would, the first free
// number. A number another book's file holds is never taken.
class ResumePlan {
public:
    // title: the book's, as its files are tagged; tagsKnown: the entries' tags were read, else
    // a whole file is kept on its header alone. Numbers from limit on are not free.
    ResumePlan(const QList<FolderEntry> &entries, const QString &title, bool tagsKnown,
               int limit = kNoFreeSoundFileNumber);

    struct File {
        int number = 0;     // the limit: no number is free
        bool fresh = false; // a free number: its file is made now, as a new recording makes one
        bool kept = false;  // complete from the earlier run: nothing is recorded into it
        QList<int> parts;   // when kept: the later numbers its chapter went on in, kept with it
    };
    // The next file, for the chapter named as its file name has it. goesOn: a later part of the
    // chapter being recorded, never kept, since the part before it was recorded again. wave:
    // the set's files are WAV files, else MP3 files.
    File Next(const QString &named, bool goesOn, bool wave) const;
    // The file was made, or kept, as Next gave it: the next file comes after its numbers.
    void Take(const File &file, const QString &named);
    // Another recording made the file of a free number first.
    void TakenMeanwhile(int number) { slots_[number].theirs = true; }

private:
    struct Slot {
        QStringList names;   // the entries of that number
        bool theirs = false; // a sound file there is another book's
    };
    QMap<int, Slot> slots_;
    QHash<QString, FolderEntry> soundFiles_; // by name
    QString title_;
    bool tagsKnown_;
    int limit_;
    int last_ = -1;     // the number given last
    int lastOurs_ = -1; // the highest number holding a file of this book

    int FindChapter(int after, const QString &named, int *firstFree) const;
    bool HoldsChapter(const Slot &slot, int n, const QString &named) const;
    const FolderEntry *Playable(int n, const QString &named, bool wave) const;
    bool Kept(int n, const QString &named, bool wave) const;
    bool KeptWithItsParts(int n, const QString &named, bool wave, QList<int> *parts) const;
};

} // namespace reader

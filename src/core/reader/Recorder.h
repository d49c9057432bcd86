#pragma once
// The sound-file recorder: while Read To Me reads, a second voice speaks the same text into
// a numbered WAV file per chapter, with a one-line playlist each; unless Wave files were
// chosen, every finished file is handed to the LAME encoder, and its WAV file is deleted once
// the encoder has made the MP3 file.

#include "platform/Process.h"
#include "platform/Tagger.h"
#include "platform/Voice.h"
#include "reader/OneFileBook.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Velnor;

namespace reader {

// A WAV file's sizes are 32-bit: no file may grow past 4 GiB. A file is continued in the next
// one once it holds this much, which leaves room for far more than the longest sentence.
constexpr qint64 kMaxSoundFileBytes = 0xFFFFFFFFll - 64 * 1024 * 1024;

// The highest sound file number is 99998; 99999 means no number is free.
constexpr int kNoFreeSoundFileNumber = 99999;

// The smallest n for which no entry of folder begins with "!" + n in five digits.
int FreeSoundFileNumber(const QString &folder);
// Chooses the next free number in folder and creates its sound file (empty) for chapter, so
// that no other recording can take it; kNoFreeSoundFileNumber when none is left.
int ReserveSoundFile(const QString &folder, const QString &chapter);
// folder + "/!" + n in five digits + "_" + chapter + ".wav", doubled separators made single.
QString SoundFilePath(const QString &folder, int number, const QString &chapter);
// The same path with another extension in place of ".wav".
QString WithExtension(const QString &wavPath, const QString &extension);

// A book's title from its file's name: without folder and last extension.
QString BookTitleFromFileName(const QString &path);

// The encoder's algorithm setting and top bit rate for a quality 1..10.
struct EncoderQuality {
    int q;
    int maxBitRate; // kbit/s
};
EncoderQuality QualitySettings(int quality);
// The encoder's arguments for one file, each path one argument.
QStringList EncoderArguments(int quality, const QString &wavPath, const QString &mp3Path);
// The ISO 639-2 code of an eSpeak NG language code ("fr", "en-gb"), as tags take it; empty: English.
QString TagLanguage(const QString &language);

class Recorder {
public:
    explicit Recorder(Velnor &v);
    ~Recorder();

    bool recorderOn = false;  // switched by the MP3 menu
    bool recordWave = false;  // keep WAV files instead of converting them to MP3
    bool quickRecord = false; // speak aloud only the pieces that begin a chapter
    QString recordingDir;     // where the sound files are made
    int mp3Quality = 0;       // 1..10; 0 means not chosen
    std::unique_ptr<platform::Voice> recordingVoice; // speaks into the current sound file
    int soundFileNumber = 0;
    QString soundFilePath;     // the WAV file being recorded
    bool encoderMissingTold = false;
    QStringList soundFiles;        // every WAV path opened in this run and not given up, in order
    QStringList failedConversions; // WAV files whose encoder failed; they stay WAV files
    QString failedFile;            // the sound file (or its tags, or the book playlist) that could not be written
    // Tags every finished file for audiobook players; null leaves them untagged.
    std::unique_ptr<platform::Tagger> tagger;
    // Files complete from an earlier, interrupted run of the same book are kept, not recorded
    // again; numbers are then given in order from 0, as that run gave them.
    bool resume = false;
    QString bookPlaylistPath; // the book playlist written when the recording ended; empty: none

    // One file handed to the encoder and not yet settled.
    struct Conversion {
        QString soundFile; // as soundFiles names it
        QString wavPath;
        QString mp3Path;
        QStringList arguments;
        std::unique_ptr<platform::Process> process; // null until an encoder is free
        QElapsedTimer clock;                        // since the encoder started
        qint64 limitMs = 0;                         // past this the encoder is stopped
    };
    std::vector<Conversion> pendingConversions; // oldest first

    // How encoders are started and how many may run at once (one per core).
    std::unique_ptr<platform::ProcessLauncher> processes;
    int maxEncoders;
    // Where "lame" is looked for after the program's folder; empty means PATH.
    QStringList encoderSearchPath;
    // An encoder gets this long before it is taken to have hung: a base and more per MB of WAV.
    qint64 encoderLimitBaseMs = 120000;
    qint64 encoderLimitPerMbMs = 30000;
    // When its sink is set, the reading goes into this book instead of numbered files.
    OneFileBook book;
    // Once the current sound file holds this many bytes, the chapter goes on in the next file.
    qint64 maxSoundFileBytes = kMaxSoundFileBytes;

    // A reading with the recorder on begins: what earlier readings made is theirs, not part
    // of this reading's book.
    void BeginReading();
    // Whether a sound file made (its WAV or MP3 path) was closed by a stop before its chapter
    // ended; a stop that came as a file was being closed at its chapter's end cut nothing.
    bool EndsWhereReadingStopped(const QString &path) const
    {
        return cutShort_.contains(path.endsWith(QLatin1String(".mp3")) ? path.chopped(4) + QStringLiteral(".wav") : path);
    }
    // Opens the next sound file.
    void RecorderStep();
    // Closes the current sound file and opens the next one, named after the chapter.
    void NextSoundFile();
    // Before more is recorded: a full sound file is closed (and converted), and the same
    // chapter goes on in the next numbered file.
    void SplitWhenFull();
    // Finishes the current sound file and, for MP3, converts it; at the end of a recording
    // waits for every conversion.
    void CloseSoundFile();
    // Hands the current sound file to the encoder, waiting for a free one.
    void ConvertToMp3();
    // Settles finished conversions; once reading has stopped, waits for all of them.
    void TrackConversions();
    // Stops every encoder at once: each of their files stays a complete WAV file, which its
    // playlist then names, and no partial MP3 file is left.
    void AbandonConversions();
    // In quick record mode the heartbeat runs the reading steps back to back.
    void QuickRecordSteps();
    // Speaks text into the current sound file after breaths blanks; a write that fails ends
    // the recording and says so.
    void Record(const QString &text, int breaths, const QString &language = QString());
    // The program is ending: completes the file being written and finishes every conversion
    // started or waiting, telling the user how many there are.
    void FinishForEnding();
    // Where the files go: the recording folder, or the Documents folder when none was chosen.
    QString RecordingFolder() const;

    // The encoder to run: "lame" in the program's folder, else on the search path; empty
    // when there is none.
    QString EncoderPath() const;
    // The book's title: the one the book gives, else its file's name.
    QString BookTitle() const;
    // The sound files of this recording that are there to play, in reading order: each one's
    // MP3 file once converted, else its WAV file.
    QStringList FilesMade() const;
    // The files of path's folder that belong to a set of this book made before: its book
    // playlist and every sound file tagged with its title.
    QStringList EarlierSet(const QString &folder) const;

private:
    Velnor &v_;
    bool closing_ = false;    // CloseSoundFile is under way (it pumps events)
    bool backToBack_ = false; // QuickRecordSteps is under way
    bool recording_ = false;  // a sound file was made since the reading started
    bool spoke_ = false;      // something besides breaths went into the current file or the book
    QString emptyFile_;       // a file without speech, removed when the recording ends
    // With resume: what the folder held when the recording began, by number.
    struct ResumeSlot {
        QStringList names; // the entries of that number
        bool ours = false;   // a sound file there is tagged with this book's title
        bool theirs = false; // a sound file there is tagged with another title
    };
    QMap<int, ResumeSlot> resumeSlots_;
    bool resumeSurveyed_ = false;
    int resumeLast_ = -1;     // the number given last
    int resumeLastOurs_ = -1; // the highest number holding a file of this book
    bool redoingChapter_ = false; // the current chapter is recorded again, every part of it
    QSet<QString> cutShort_;  // by WAV path: files that end where reading stopped
    bool tagFailureTold_ = false;
    QHash<QString, QString> titles_; // by WAV path: the title of each file's chapter

    // Opens the next numbered file (or begins the book); goesOn: it goes on with the chapter of
    // the file just closed. Titled chapterTitle, or after the book when that is empty.
    void OpenSoundFile(bool goesOn, const QString &chapterTitle);
    bool WritePlaylist(const QString &wavPath, const QString &named);
    bool CompleteSoundFile();
    void StartRecordingVoice(const QString &path);
    bool WaitForRecordingVoice();
    void SoundFileFailed(const QString &path);
    void WaitForConversions();
    void TellFailedConversions();
    void SweepConversions();
    bool Settle(Conversion &c);
    void StartEncoder(Conversion &c);
    void ConversionFailed(Conversion &c);
    int RunningEncoders();
    void WaitForAnEncoder(int ms);
    void FinishRecording();
    void OpenBook();
    void CloseBook();
    platform::BookTags BookTags() const;
    void DropEmptyFile();
    bool KeptFromEarlierRun(const QString &wavPath) const;
    int ResumeNumber(const QString &folder, const QString &named);
    bool KeptWithItsParts(const QString &folder, const QString &named, QStringList *parts);
    bool FullPart(const QString &wavPath) const;
    void SurveyForResume(const QString &folder);
    void TagFile(const QString &wavPath, const QString &path, int track, int trackCount);
    void WriteFailed(const QString &path);
    void FinishBook();
};

} // namespace reader

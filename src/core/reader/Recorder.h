#pragma once
// The sound-file recorder: while Read To Me reads, a second voice speaks the same text into
// a numbered WAV file per chapter, with a one-line playlist each; unless Wave files were
// chosen, every finished file is handed to the LAME encoder, and its WAV file is deleted once
// the encoder has made the MP3 file. Or it speaks the whole reading into one book file.
//
// Recorder is the coordinator that the reader, the window and velnor-record talk to; its
// parts each keep one concern:
//   SoundFileSet  the numbered files: names, numbers, playlists, titles, tags, book playlist
//   EncoderPool   the LAME processes converting finished files to MP3
//   OneFileBook   the book made in one file, with its chapter marks
//   ResumePlan    resuming: which files of an interrupted run are kept, which numbers are taken

#include "platform/Voice.h"
#include "reader/EncoderPool.h"
#include "reader/OneFileBook.h"
#include "reader/ResumePlan.h"
#include "reader/SoundFileSet.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Velnor;

namespace reader {

// A WAV file's sizes are 32-bit: no file may grow past 4 GiB. A file is continued in the next
// one once it holds this much, which leaves room for far more than the longest sentence.
constexpr qint64 kMaxSoundFileBytes = 0xFFFFFFFFll - 64 * 1024 * 1024;

class Recorder {
public:
    explicit Recorder(Velnor &v);
    ~Recorder();

    bool recorderOn = false;  // switched by the MP3 menu
    bool recordWave = false;  // keep WAV files instead of converting them to MP3
    bool quickRecord = false; // speak aloud only the pieces that begin a chapter
    QString recordingDir;     // where the sound files are made
    int mp3Quality = 0;       // 1..10; 0 means not chosen
    // Files complete from an earlier, interrupted run of the same book are kept, not recorded
    // again; numbers are then given in order from 0, as that run gave them.
    bool resume = false;
    // Once the current sound file holds this many bytes, the chapter goes on in the next file.
    qint64 maxSoundFileBytes = kMaxSoundFileBytes;
    std::unique_ptr<platform::Voice> recordingVoice; // speaks into the current sound file
    bool encoderMissingTold = false;

    SoundFileSet fileSet;
    EncoderPool encoders;
    // When its sink is set, the reading goes into this book instead of numbered files.
    OneFileBook book;

    // The settings, as the menus, the wizard, the remembered settings and velnor-record choose
    // them; each takes effect at the next reading (the switch at once).
    void SetRecorderOn(bool on) { recorderOn = on; }
    void SetRecordWave(bool wave) { recordWave = wave; }
    void SetQuickRecord(bool quick) { quickRecord = quick; }
    void SetMp3Quality(int quality) { mp3Quality = quality; }
    void SetRecordingFolder(const QString &folder) { recordingDir = folder; }
    void SetResume(bool on) { resume = on; }
    // Sound files go on in the next one at bytes, when that is less than the WAV format allows.
    void LimitSoundFileBytes(qint64 bytes) { maxSoundFileBytes = qMin(bytes, maxSoundFileBytes); }

    // A reading with the recorder on begins: what earlier readings made is theirs, not part
    // of this reading's book.
    void BeginReading();
    // Opens the first sound file of a reading (or begins the book).
    void RecorderStep();
    // Closes the current sound file and opens the next one, named after the chapter.
    void NextSoundFile();
    // Before more is recorded: a full sound file is closed (and converted), and the same
    // chapter goes on in the next numbered file.
    void SplitWhenFull();
    // Finishes the current sound file and, for MP3, converts it; at the end of a recording
    // waits for every conversion.
    void CloseSoundFile();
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

    // The sound files of this recording that are there to play, in reading order: each one's
    // MP3 file once converted, else its WAV file.
    QStringList FilesMade() const { return fileSet.FilesMade(recordWave); }
    // The files of folder that belong to a set of this book made before: its book playlist
    // and every sound file tagged with its title.
    QStringList EarlierSet(const QString &folder) const;
    // The sound file, book, tag or book playlist that could not be written in this reading;
    // empty: none.
    QString FailedFile() const { return failedFile_.isEmpty() ? fileSet.WriteFailure() : failedFile_; }

private:
    Velnor &v_;
    bool closing_ = false;    // CloseSoundFile is under way (it pumps events)
    bool backToBack_ = false; // QuickRecordSteps is under way
    bool recording_ = false;  // a sound file was made since the reading started
    bool spoke_ = false;      // something besides breaths went into the current file or the book
    QString failedFile_;      // the sound file or book that could not be made or written
    std::optional<ResumePlan> resumePlan_; // resuming: made when the first number is given

    void OpenSoundFile(bool goesOn, const QString &chapterTitle);
    ResumePlan::File ResumeFile(const QString &folder, const QString &named, bool goesOn);
    void OpenBook();
    platform::BookTags BookTags() const;
    void StartRecordingVoice(const QString &path);
    bool WaitForRecordingVoice();
    void SoundFileFailed(const QString &path);
    bool CompleteSoundFile();
    void CloseBook();
    void ConvertToMp3();
    void TrackConversions();
    void WaitForEncoders(bool all);
    void FinishRecording();
    void TellFailedConversions();
};

} // namespace reader

#include "reader/Recorder.h"

#include "app/Velnor.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "menus/MenuItems.h"
#include "reader/BookPlaylist.h"
#include "reader/Pieces.h"
#include "reader/SoundFileCheck.h"
#include "speech/Text.h"

#include <QDir>
#include <QScopedValueRollback>
#include <algorithm>

namespace reader {

namespace {

const char *const kStartStopItem = menus::item::ReadToMeStartStop;
const char *const kMp3Menu = menus::item::MP3;
const char *const kRecorderOnOffItem = menus::item::MP3RecorderOnOff;

const char *const kNoFreeNumber = "Please select a different sound file directory!";
const char *const kReadingDone =
    "reeding is done. To reenable the Recorder, Please exit and then reenter Velnor.";
// The classic notice, naming what works on this system: the lame package, or a lame program
// beside Velnor.
const char *const kEncoderMissing[] = {
    "Velnor does not contain the Lame M P 3 encoder.",
    "But Velnor is willing to ask Lame to work on its behalf.",
    "Therefore Velnoqr does not infringe the M P 3 software patents.",
    "In order to use Lame you must install the lame package, or place a program called lame into",
    "the ",
};
const char *const kEncoderMissingTail = " folder.";
const char *const kEncoderMissingEnd = "  The package is called lame, spelled L A M E.";
const char *const kEncoderFailedOne = "The M P 3 encoder failed on 1 file, which stays a Wave file: ";
const char *const kEncoderFailedMany = "The M P 3 encoder failed on %1 files, which stay Wave files: ";

const char *const kCannotWrite = "Velnor cannot write the sound file ";
const char *const kRecordingStops = ". The recording stops.";
const char *const kFinishingOne = "Velnor is finishing 1 sound file. Please wait.";
const char *const kFinishingMany = "Velnor is finishing %1 sound files. Please wait.";
const char *const kRecorderOffCaption = "Recorder is off";

// How often the event thread looks at a running encoder while it waits for it.
constexpr int kEncoderPollMs = 5;
constexpr int kDefaultQuality = 2;
constexpr int kBestQuality = 10;

using speech::Text;

} // namespace

// The encoders look for "lame" in the program's folder, which Load sets later.
Recorder::Recorder(Velnor &v) : fileSet(v), encoders(v.appDir, fileSet), v_(v) {}

Recorder::~Recorder() = default;

QString Recorder::RecordingFolder() const
{
    if (!recordingDir.isEmpty())
        return recordingDir;
    return v_.myDocumentsShort.isEmpty() ? QDir::homePath() : v_.myDocumentsShort;
}

QStringList Recorder::EarlierSet(const QString &folder) const
{
    const QString title = fileSet.BookTitle();
    const QString playlist = BookPlaylistName(title, files::NameMaxBytes(folder));
    // A run killed before it tagged a file leaves untagged files; its first one is named after
    // the document, as this run's first one would be.
    const QString first = QLatin1Char('_') +
        files::FitName(files::LastName(v_.files.fileName), files::NameMaxBytes(folder) - kSoundFileNameBytes);
    QStringList found;
    for (const QString &name : files::FolderEntries(folder, files::Entries::Files)) {
        if (name == playlist) {
            found << name;
            continue;
        }
        if (!fileSet.tagger || !IsSoundFileName(name))
            continue;
        const QString album = fileSet.tagger->Album(files::JoinPath(folder, name));
        if (album == title || (album.isEmpty() && name.size() > 10 && name.mid(6).chopped(4) == first))
            found << name;
    }
    return found;
}

void Recorder::BeginReading()
{
    // Each reading's book is its own: no file of an earlier one is tagged or listed again.
    fileSet.Clear();
    encoders.failed.clear();
    failedFile_.clear();
    redoingChapter_ = false;
    resumeSlots_.clear();
    resumeSurveyed_ = false;
    resumeLast_ = -1;
    resumeLastOurs_ = -1;
}

// ---- opening files -------------------------------------------------------------------------

void Recorder::RecorderStep() { OpenSoundFile(false, QString()); }

// Opens the next numbered file; goesOn: it goes on with the chapter of the file just closed.
// The file is titled chapterTitle, or after the book when that is empty.
void Recorder::OpenSoundFile(bool goesOn, const QString &chapterTitle)
{
    if (book.sink) {
        OpenBook();
        return;
    }
    const QString folder = RecordingFolder();
    files::MakePath(folder); // with its parents; a folder that cannot be made fails below, aloud
    v_.chapters.NameUnnamedChapter(files::LastName(v_.files.fileName));
    // A long chapter or document name is cut to what the file system takes in one name.
    const QString named = files::FitName(v_.chapters.chapterName, files::NameMaxBytes(folder) - kSoundFileNameBytes);
    const QString title = chapterTitle.isEmpty() ? fileSet.BookTitle() : chapterTitle;
    // Resuming, each file takes the number the interrupted run gave it, past other books' files.
    const int n = !resume ? ReserveSoundFile(folder, named) : ResumeNumber(folder, named);
    if (n >= kNoFreeSoundFileNumber) {
        v_.prompts.AskYesNo(Text(kNoFreeNumber), platform::ButtonsOk);
        v_.reader.StartStopReading();
        recorderOn = false;
        return;
    }
    fileSet.Add(SoundFilePath(folder, n, named), n, title);
    spoke_ = false;
    const QString &wav = fileSet.soundFilePath;
    // A chapter is kept with every part it was split into, or made again whole. The reading
    // runs past a kept chapter, so its later parts are taken along here.
    QStringList parts;
    const bool kept = resume && (goesOn ? !redoingChapter_ && KeptFromEarlierRun(wav)
                                        : KeptWithItsParts(folder, named, &parts));
    if (resume && !goesOn)
        redoingChapter_ = !kept;
    for (const QString &part : parts)
        fileSet.AddKept(part, title, recordWave);
    if (resume && !kept)
        files::RemoveFile(WithExtension(wav, QStringLiteral(".mp3"))); // cut short before
    if (!fileSet.NamePlayable(wav, recordWave)) {
        SoundFileFailed(WithExtension(wav, QStringLiteral(".m3u")));
        return;
    }
    if (kept) {
        recording_ = true; // nothing is spoken into it: the reading goes on to the next chapter
        return;
    }
    StartRecordingVoice(wav);
}

// The book is begun at the reading's first step; what comes before the first chapter heading
// is a chapter named after the book.
void Recorder::OpenBook()
{
    if (!book.IsOpen()) {
        if (!book.Begin(BookTags())) {
            SoundFileFailed(book.path);
            return;
        }
        spoke_ = false;
    }
    StartRecordingVoice(book.path);
}

platform::BookTags Recorder::BookTags() const
{
    return {v_.book.title, v_.book.author, QString::fromLatin1(kAudiobookGenre), TagLanguage(v_.speech.ReadingLanguage()),
            book.cover};
}

// A new recording voice at the main voice's rate and persona, speaking into the book when
// there is one, else into the sound file at path; one that cannot be opened ends the recording.
void Recorder::StartRecordingVoice(const QString &path)
{
    recordingVoice = v_.voiceFactory.CreateVoice();
    if (!recordingVoice)
        return;
    if (!(book.sink ? recordingVoice->OpenOutputBook(book.sink) : recordingVoice->OpenOutputFile(path))) {
        SoundFileFailed(path);
        return;
    }
    recording_ = true;
    recordingVoice->SetRate(v_.speech.Rate());
    recordingVoice->SetVoice(v_.speech.mainVoiceIndex);
}

// ---- recording -----------------------------------------------------------------------------

void Recorder::Record(const QString &text, int breaths, const QString &language)
{
    if (!recordingVoice)
        return;
    if (book.sink && !spoke_)
        breaths = 0; // a book does not begin with a pause
    for (int n = breaths; n > 0; --n)
        recordingVoice->Speak(QStringLiteral(" "), platform::SpeakAsync);
    if (!WaitForRecordingVoice())
        return; // stopped meanwhile: the stop closed the file
    if (book.sink) {
        const Chapters &chapters = v_.chapters;
        book.BeforeText(chapters.chapterTitle.isEmpty() ? chapters.chapterName : chapters.chapterTitle);
    }
    // A very long text (a sentence of pages) is spoken in parts, so that a full file can go on
    // in the next one between them instead of passing the WAV format's limit.
    for (const QString &part : SplitForRecording(text)) {
        SplitWhenFull();
        if (!recordingVoice)
            return; // the next file could not be opened
        recordingVoice->SetLanguage(language); // the file's voice may be new: set each time
        recordingVoice->Speak(part, platform::SpeakAsync);
        if (!part.trimmed().isEmpty())
            spoke_ = true;
        if (!WaitForRecordingVoice())
            return;
        if (recordingVoice->OutputFileFailed()) {
            SoundFileFailed(book.sink ? book.path : fileSet.soundFilePath);
            return;
        }
    }
}

// Waits until the recording voice has written all it was given, letting events run between
// short slices. False when the voice went meanwhile (a stop or a failure closed its file).
bool Recorder::WaitForRecordingVoice()
{
    while (recordingVoice && !recordingVoice->WaitUntilDone(speech::kSpeechWaitSlice))
        v_.window.ProcessEvents();
    return recordingVoice != nullptr;
}

// A sound file (or its playlist, or the book) could not be made or written, most likely a full
// disk or a folder the user may not write in: the broken file goes, the user hears which one,
// and the recording stops without claiming success.
void Recorder::SoundFileFailed(const QString &path)
{
    if (recordingVoice) {
        recordingVoice->CloseOutputFile();
        recordingVoice.reset();
    }
    if (book.sink)
        book.Abandon(); // no part of the book is left
    else
        fileSet.DropCurrent();
    failedFile_ = path;
    recording_ = false; // what the stop finishes is not a recording made
    v_.prompts.AskYesNo(Text(kCannotWrite) + path + Text(kRecordingStops), platform::ButtonsOk);
    if (v_.reader.readingActive)
        v_.reader.StartStopReading(); // converts what was made before
    recorderOn = false;
    v_.window.SetMenuCaption(Text(kRecorderOnOffItem), Text(kRecorderOffCaption));
    v_.window.SetMenuChecked(Text(kRecorderOnOffItem), false);
}

void Recorder::NextSoundFile()
{
    if (book.sink) {
        // The book goes on; the chapter is marked where its heading will begin.
        v_.chapters.ClearChapterStart();
        book.BeginChapter();
        return;
    }
    // A new chapter's file is titled after it; a full file's continuation keeps its title.
    const bool goesOn = !v_.chapters.chapterStart;
    const QString title = goesOn ? fileSet.TitleOf(fileSet.soundFilePath) : v_.chapters.chapterTitle;
    CloseSoundFile();
    // A stop while the last file was being closed leaves no file to open.
    if (recorderOn && v_.reader.readingActive)
        OpenSoundFile(goesOn, title);
}

void Recorder::SplitWhenFull()
{
    if (book.sink || !recordingVoice || files::FileSize(fileSet.soundFilePath) < maxSoundFileBytes)
        return;
    // The chapter name is kept, so the next number carries the same name.
    NextSoundFile();
}

// ---- closing files -------------------------------------------------------------------------

void Recorder::CloseSoundFile()
{
    v_.chapters.ClearChapterStart();
    // A stop pressed while a file is being closed: the close under way sees reading stopped
    // when it gets to its conversions, and finishes the recording there.
    if (closing_)
        return;
    QScopedValueRollback<bool> guard(closing_, true);
    if (book.sink) {
        CloseBook();
        return;
    }
    // Closed by a stop before the text's end: it holds only the start of its chapter.
    const bool stopped = !v_.reader.readingActive && !v_.reader.endReached;
    bool complete = CompleteSoundFile();
    if (complete && stopped)
        fileSet.CutShort();
    if (complete && !spoke_) {
        fileSet.SetAsideEmpty();
        complete = false;
    }
    if (recordWave) {
        if (complete)
            fileSet.TagFinished(fileSet.soundFilePath, fileSet.soundFilePath);
        if (!v_.reader.readingActive) {
            fileSet.Finish(recordWave);
            recording_ = false;
        }
        return;
    }
    if (complete)
        ConvertToMp3();
    TrackConversions();
}

// The reading has stopped: what was said goes into the book, which is finished with its
// chapters and tags, or given up with nothing left of it.
void Recorder::CloseBook()
{
    if (!recordingVoice && !book.IsOpen())
        return; // it failed and has said so
    if (recordingVoice) {
        recordingVoice->Speak(QStringLiteral(" "), 0); // the book ends on a breath, not mid-sound
        WaitForRecordingVoice();
        if (!recordingVoice)
            return;
        const bool written = recordingVoice->CloseOutputFile();
        recordingVoice.reset();
        if (!written) {
            SoundFileFailed(book.path);
            return;
        }
    }
    if (!book.Finish()) {
        SoundFileFailed(book.path);
        return;
    }
    FinishRecording();
}

// Completes the file being written; false when none was open or it could not be completed.
bool Recorder::CompleteSoundFile()
{
    if (!recordingVoice)
        return false;
    for (int i = 0; i < 2; ++i) {
        recordingVoice->Speak(QStringLiteral(" "), 0);
        while (!recordingVoice->WaitUntilDone(speech::kSpeechWaitSlice)) {
            v_.window.ProcessEvents();
            if (!v_.reader.readingActive)
                break;
        }
        if (!recordingVoice)
            return false; // failed meanwhile
    }
    if (!recordingVoice->CloseOutputFile()) { // the WAV file is complete from here on
        SoundFileFailed(fileSet.soundFilePath);
        return false;
    }
    recordingVoice.reset();
    v_.window.ProcessEvents();
    return true;
}

// ---- conversions ---------------------------------------------------------------------------

// Hands the current sound file to the encoder, waiting for a free one.
void Recorder::ConvertToMp3()
{
    const QString &wav = fileSet.soundFilePath;
    if (encoders.EncoderPath().isEmpty()) {
        if (!encoderMissingTold) {
            encoderMissingTold = true;
            QString notice;
            for (const char *part : kEncoderMissing)
                notice += Text(part);
            notice += v_.appDir + Text(kEncoderMissingTail) + Text(kEncoderMissingEnd);
            v_.prompts.AskYesNo(notice, platform::ButtonsOk);
        }
        fileSet.WritePlaylist(wav, wav);
        fileSet.TagFinished(wav, wav);
        return;
    }
    if (!files::Exists(wav))
        return; // the file could not be made: nothing to convert
    if (mp3Quality <= 0)
        mp3Quality = kDefaultQuality;
    if (mp3Quality > kBestQuality)
        mp3Quality = kBestQuality;
    encoders.Add(wav, mp3Quality);
    // Recording goes on once an encoder has taken the file: no more encoders than cores.
    WaitForEncoders(false);
}

// Settles finished conversions; once reading has stopped, waits for all of them.
void Recorder::TrackConversions()
{
    if (v_.reader.readingActive) {
        encoders.Sweep();
        return;
    }
    // A stop with no recording made (the recorder switched on, but no file opened) ends
    // nothing and disables nothing.
    if (!recording_ && encoders.pending.empty())
        return;
    // No new reading while the last conversions complete.
    v_.window.SetMenuEnabled(Text(kStartStopItem), false);
    WaitForEncoders(true);
    FinishRecording();
}

// Lets events run while the encoders work, until every file has an encoder, or with all,
// until every conversion has settled.
void Recorder::WaitForEncoders(bool all)
{
    for (;;) {
        encoders.Sweep();
        if (all ? encoders.pending.empty() : !encoders.Waiting())
            return;
        v_.window.ProcessEvents();
        encoders.WaitForAnEncoder(kEncoderPollMs);
    }
}

// ---- the end of a recording ----------------------------------------------------------------

void Recorder::FinishRecording()
{
    fileSet.Finish(recordWave);
    TellFailedConversions();
    if (!recording_) {
        // A recording that failed has said so; the menus stay for another try.
        v_.window.SetMenuEnabled(Text(kStartStopItem), true);
        return;
    }
    recording_ = false;
    v_.window.SetMenuEnabled(Text(kStartStopItem), false);
    v_.speech.SystemSay(Text(kReadingDone));
    recorderOn = false;
    v_.window.SetMenuEnabled(Text(kMp3Menu), false);
    v_.window.SetMenuEnabled(Text(kRecorderOnOffItem), false);
}

void Recorder::TellFailedConversions()
{
    const QStringList &failed = encoders.failed;
    if (failed.isEmpty())
        return;
    QStringList names;
    for (const QString &path : failed)
        names << files::LastName(path);
    const QString notice = failed.size() == 1 ? Text(kEncoderFailedOne) : Text(kEncoderFailedMany).arg(failed.size());
    v_.prompts.AskYesNo(notice + names.join(QStringLiteral(", ")) + QLatin1Char('.'), platform::ButtonsOk);
}

void Recorder::FinishForEnding()
{
    if (!closing_ && book.sink && (recordingVoice || book.IsOpen())) {
        QScopedValueRollback<bool> guard(closing_, true);
        CloseBook();
    } else if (!closing_ && recordingVoice) {
        QScopedValueRollback<bool> guard(closing_, true);
        if (CompleteSoundFile()) {
            fileSet.CutShort(); // the program ends mid-chapter
            if (!recordWave)
                ConvertToMp3();
        }
    }
    const int left = static_cast<int>(encoders.pending.size());
    if (left > 0) {
        v_.speech.SystemSay(left == 1 ? Text(kFinishingOne) : Text(kFinishingMany).arg(left));
        WaitForEncoders(true);
    }
    if (recording_) {
        fileSet.Finish(recordWave);
        TellFailedConversions();
    }
    recording_ = false;
}

// ---- resuming ------------------------------------------------------------------------------

namespace {

// Whether a number whose entries are names (theirs: one is another book's) holds the file of
// the chapter named, with its playlist, and nothing else.
bool HoldsChapter(const QStringList &names, bool theirs, const QString &folder, int n, const QString &named)
{
    const QString wav = files::LastName(SoundFilePath(folder, n, named));
    const QStringList own = {wav, WithExtension(wav, QStringLiteral(".mp3")), WithExtension(wav, QStringLiteral(".m3u"))};
    return !theirs && !names.isEmpty() &&
           std::all_of(names.begin(), names.end(), [&](const QString &name) { return own.contains(name); });
}

} // namespace

// A file of an earlier run is complete once it is tagged (tags come only after the file was
// closed and converted) and its header agrees with its length.
bool Recorder::KeptFromEarlierRun(const QString &wavPath) const
{
    const QString file = recordWave ? wavPath : WithExtension(wavPath, QStringLiteral(".mp3"));
    if (!files::Exists(file) || (!recordWave && files::Exists(wavPath)))
        return false;
    // A file closed by a stop ends where reading stopped, not where its chapter ends.
    platform::Tagger *tagger = fileSet.tagger.get();
    if (tagger && (tagger->Album(file) != fileSet.BookTitle() || tagger->EndsWhereReadingStopped(file)))
        return false;
    if (recordWave) {
        const auto wav = ReadWavLength(file);
        return wav && wav->samples > 0;
    }
    const auto mp3 = ReadMp3Summary(file);
    return mp3 && mp3->taggedBytes > 0 && Mp3SizeAgrees(*mp3);
}

// A kept file that was full when it was closed went on in the next file of its name, if there
// is one: the last part of a chapter may be full by its last sentence too.
bool Recorder::FullPart(const QString &wavPath) const
{
    const auto length = ReadSoundLength(recordWave ? wavPath : WithExtension(wavPath, QStringLiteral(".mp3")));
    const qint64 samples = length ? length->samples : -1;
    constexpr qint64 kWavHeaderBytes = 44; // 16-bit mono samples after the header
    return samples >= 0 && samples * 2 + kWavHeaderBytes >= maxSoundFileBytes;
}

// Whether the chapter starting in the current file is kept whole: that file and, when it was
// full, each part it went on in; *parts gets those later parts.
bool Recorder::KeptWithItsParts(const QString &folder, const QString &named, QStringList *parts)
{
    if (!KeptFromEarlierRun(fileSet.soundFilePath))
        return false;
    QString last = fileSet.soundFilePath;
    int lastNumber = resumeLast_;
    QStringList found;
    while (FullPart(last)) {
        int next = -1;
        // Looked for as ResumeNumber looks: up to a free number past this book's last file.
        for (int n = lastNumber + 1; n < kNoFreeSoundFileNumber && next < 0; ++n) {
            const auto slot = resumeSlots_.constFind(n);
            if (slot == resumeSlots_.cend()) {
                if (n > resumeLastOurs_)
                    break;
            } else if (HoldsChapter(slot->names, slot->theirs, folder, n, named)) {
                next = n;
            }
        }
        if (next < 0)
            break; // it was the last part, full by its last sentence
        last = SoundFilePath(folder, next, named);
        lastNumber = next;
        if (!KeptFromEarlierRun(last))
            return false;
        found << last;
    }
    resumeLast_ = lastNumber;
    *parts = found;
    return true;
}

// What the folder holds, by number, when a resumed recording begins; Velnor's own half-written
// copies left by a killed run go.
void Recorder::SurveyForResume(const QString &folder)
{
    resumeSurveyed_ = true;
    const QString title = fileSet.BookTitle();
    for (const QString &name : files::FolderEntries(folder, files::Entries::All)) {
        for (const char *prefix : {".velnor-tagging-", ".velnor-playlist-"}) {
            const QString start = QString::fromLatin1(prefix);
            if (name.startsWith(start) && name.size() == start.size() + 6)
                files::RemoveFile(files::JoinPath(folder, name));
        }
        bool number = name.size() >= 6 && name.startsWith(QLatin1Char('!'));
        const int n = number ? name.mid(1, 5).toInt(&number) : -1;
        if (!number)
            continue;
        ResumeSlot &slot = resumeSlots_[n];
        slot.names << name;
        if (!fileSet.tagger || !IsSoundFileName(name))
            continue;
        const QString album = fileSet.tagger->Album(files::JoinPath(folder, name));
        if (album == title) {
            slot.ours = true;
            resumeLastOurs_ = qMax(resumeLastOurs_, n);
        } else if (!album.isEmpty()) {
            slot.theirs = true;
        }
    }
}

// The number the next file takes when resuming: the next one after the last given that holds
// this chapter's file from before (and nothing of another book), else, as a new recording
// would, the first free one; never a number another book's file holds.
int Recorder::ResumeNumber(const QString &folder, const QString &named)
{
    const NumberLock lock(folder);
    if (!resumeSurveyed_)
        SurveyForResume(folder);
    const auto chapters = [&](const ResumeSlot &slot, int n) { return HoldsChapter(slot.names, slot.theirs, folder, n, named); };
    for (int tries = 0; tries < kReserveTries; ++tries) {
        int free = -1;
        for (int n = resumeLast_ + 1; n < kNoFreeSoundFileNumber; ++n) {
            const auto slot = resumeSlots_.constFind(n);
            if (slot == resumeSlots_.cend()) {
                if (free < 0)
                    free = n;
                if (n > resumeLastOurs_)
                    break; // nothing of this book lies further on
            } else if (chapters(*slot, n)) {
                resumeLast_ = n;
                return n;
            }
        }
        if (free < 0)
            return kNoFreeSoundFileNumber;
        // Taken as a new recording takes a number: its file made where none is.
        const QString path = SoundFilePath(folder, free, named);
        resumeSlots_[free].names << files::LastName(path);
        if (ClaimSoundFile(path)) {
            resumeLast_ = free;
            return free;
        }
        resumeSlots_[free].theirs = true; // another recording took it meanwhile
    }
    return kNoFreeSoundFileNumber;
}

// ---- quick record pacing -------------------------------------------------------------------

void Recorder::QuickRecordSteps()
{
    // Not from a tick nested inside a reading step: that step is still under way, and every
    // further step would return at once, so this loop would spin until it ends.
    if (!quickRecord || !recorderOn || backToBack_ || v_.reader.Stepping())
        return;
    QScopedValueRollback<bool> guard(backToBack_, true);
    while (recorderOn && v_.reader.readingActive) {
        v_.window.ProcessEvents();
        // Whatever else the heartbeat has to do comes first; its next tick resumes reading.
        if (!v_.reader.readingActive || v_.menus.menuHookInstalled || v_.menus.pendingEscape ||
            v_.speech.specialSpeechPending || v_.ending)
            return;
        v_.reader.ReadingTick();
    }
}

} // namespace reader

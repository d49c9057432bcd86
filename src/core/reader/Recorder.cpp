#include "reader/Recorder.h"

#include "app/Velnor.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "menus/MenuItems.h"
#include "reader/Pieces.h"
#include "speech/Text.h"

#include <QDir>
#include <QScopedValueRollback>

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
    return FindEarlierSet(folder, fileSet.BookTitle(), v_.files.fileName, fileSet.tagger.get());
}

void Recorder::BeginReading()
{
    // Each reading's book is its own: no file of an earlier one is tagged or listed again.
    fileSet.Clear();
    encoders.failed.clear();
    failedFile_.clear();
    resumePlan_.reset();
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
    ResumePlan::File file;
    if (resume)
        file = ResumeFile(folder, named, goesOn);
    else
        file.number = ReserveSoundFile(folder, named, fileSet.numberLimit);
    if (file.number >= fileSet.numberLimit) {
        v_.prompts.AskYesNo(Text(kNoFreeNumber), platform::ButtonsOk);
        v_.reader.StartStopReading();
        recorderOn = false;
        return;
    }
    fileSet.Add(SoundFilePath(folder, file.number, named), file.number, title);
    spoke_ = false;
    // A chapter is kept with every part it was split into, or made again whole. The reading
    // runs past a kept chapter, so its later parts are taken along here.
    for (const int part : file.parts)
        fileSet.AddKept(SoundFilePath(folder, part, named), title, recordWave);
    const QString &wav = fileSet.soundFilePath;
    if (resume && !file.kept)
        files::RemoveFile(WithExtension(wav, QStringLiteral(".mp3"))); // cut short before
    if (!fileSet.NamePlayable(wav, recordWave)) {
        SoundFileFailed(WithExtension(wav, QStringLiteral(".m3u")));
        return;
    }
    if (file.kept) {
        recording_ = true; // nothing is spoken into it: the reading goes on to the next chapter
        return;
    }
    StartRecordingVoice(wav);
}

// The next file of a resumed recording, as the plan made from the folder gives it; a free
// number is taken as a new recording takes one, its file made under the folder's lock.
ResumePlan::File Recorder::ResumeFile(const QString &folder, const QString &named, bool goesOn)
{
    const NumberLock lock(folder);
    if (!resumePlan_) {
        const QString title = fileSet.BookTitle();
        platform::Tagger *tagger = fileSet.tagger.get();
        resumePlan_.emplace(SurveyFolder(folder, title, tagger, maxSoundFileBytes), title, tagger != nullptr,
                            fileSet.numberLimit);
    }
    for (int tries = 0; tries < kReserveTries; ++tries) {
        const ResumePlan::File file = resumePlan_->Next(named, goesOn, recordWave);
        if (file.number >= fileSet.numberLimit)
            return file;
        if (!file.fresh || ClaimSoundFile(SoundFilePath(folder, file.number, named))) {
            resumePlan_->Take(file, named);
            return file;
        }
        resumePlan_->TakenMeanwhile(file.number);
    }
    ResumePlan::File none;
    none.number = fileSet.numberLimit;
    return none;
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
        mp3Quality = kDefaultMp3Quality;
    if (mp3Quality > kBestMp3Quality)
        mp3Quality = kBestMp3Quality;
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

#include "reader/Recorder.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "speech/Text.h"
#include "files/Browser.h"
#include "files/FileNames.h"
#include "reader/BookPlaylist.h"
#include "reader/Pieces.h"
#include "reader/SoundFileCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QScopedValueRollback>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace reader {

namespace {

const char *const kStartStopItem = menus::item::ReadToMeStartStop;
const char *const kMp3Menu = menus::item::MP3;
const char *const kRecorderOnOffItem = menus::item::MP3RecorderOnOff;
const char *const kEncoderName = "lame";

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
const char *const kCannotTag = "Velnor cannot write the file ";
const char *const kDiskMayBeFull = ". The disk may be full.";
const char *const kGenre = "Audiobook";
const char *const kRecordingStops = ". The recording stops.";
const char *const kFinishingOne = "Velnor is finishing 1 sound file. Please wait.";
const char *const kFinishingMany = "Velnor is finishing %1 sound files. Please wait.";
const char *const kRecorderOffCaption = "Recorder is off";
const char *const kEnglishCode = "eng";
const char *const kUnknownLanguageCode = "und";
// What a sound file's name holds besides the chapter: "!", five digits, "_" and ".wav" (its
// MP3 file and playlist have extensions as long).
constexpr int kSoundFileNameBytes = 11;

// How often the event thread looks at a running encoder while it waits for it.
constexpr int kEncoderPollMs = 5;
constexpr int kDefaultQuality = 2;
constexpr int kBestQuality = 10;
constexpr qint64 kBytesPerMb = 1024 * 1024;

// Held while a number is chosen and its file created; gone again at once.
const char *const kNumberLock = ".velnor-numbers.lock";
constexpr int kNumberLockWaitMs = 10000;
// A file made by someone else between the listing and the creation sends us to the next number.
constexpr int kReserveTries = 1000;

QString FiveDigits(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

using speech::Text;

} // namespace

// ---- names and numbers ---------------------------------------------------------------------

int FreeSoundFileNumber(const QString &folder)
{
    // One listing, then a set of the "!nnnnn" beginnings in use.
    QSet<QString> taken;
    for (const QString &name : files::FolderEntries(folder.isEmpty() ? QStringLiteral("/") : folder, files::Entries::All))
        if (name.startsWith(QLatin1Char('!')))
            taken.insert(name.left(6));
    for (int n = 0; n < kNoFreeSoundFileNumber; ++n)
        if (!taken.contains(QLatin1Char('!') + FiveDigits(n)))
            return n;
    return kNoFreeSoundFileNumber;
}

int ReserveSoundFile(const QString &folder, const QString &chapter)
{
    // Other recordings into the same folder (velnor-record runs side by side) choose their
    // numbers too: the listing and the file's creation are one step under the folder's lock,
    // and the file is created only where none is, so no two recordings share a number.
    const files::ReachablePath lockPath(folder, QString::fromLatin1(kNumberLock));
    QLockFile lock(lockPath.Path());
    lock.tryLock(kNumberLockWaitMs); // a folder nobody may write in fails below, aloud
    for (int tries = 0; tries < kReserveTries; ++tries) {
        const int n = FreeSoundFileNumber(folder);
        if (n >= kNoFreeSoundFileNumber)
            return n;
        const QString path = SoundFilePath(folder, n, chapter);
        QFile file;
        if (files::OpenFile(file, path, QIODevice::WriteOnly | QIODevice::NewOnly))
            return n;
        if (!files::Exists(path))
            return n; // cannot be created at all: making the file says so
    }
    return kNoFreeSoundFileNumber;
}

QString SoundFilePath(const QString &folder, int number, const QString &chapter)
{
    QString path = files::JoinPath(folder, QLatin1Char('!') + FiveDigits(number));
    path += QLatin1Char('_') + chapter + QStringLiteral(".wav");
    path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}

QString WithExtension(const QString &wavPath, const QString &extension)
{
    if (wavPath.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return wavPath.left(wavPath.size() - 4) + extension;
    return wavPath + extension;
}

QString BookTitleFromFileName(const QString &path)
{
    // A tag is text: a byte of the name that is not UTF-8 is its Windows-1252 letter, as shown.
    const QString name = files::ReadableName(files::LastName(path));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

EncoderQuality QualitySettings(int quality)
{
    quality = qBound(1, quality, kBestQuality);
    const int q = quality == 1 ? 2 : quality == 2 ? 1 : 0;
    return {q, 8 * (quality + 2)};
}

QStringList EncoderArguments(int quality, const QString &wavPath, const QString &mp3Path)
{
    const EncoderQuality settings = QualitySettings(quality);
    // Mono, variable bit rate up to the top rate, no padding to a minimum.
    return {QStringLiteral("-mm"), QStringLiteral("-q%1").arg(settings.q), QStringLiteral("-v"),
            QStringLiteral("-b0"), QStringLiteral("-F"), QStringLiteral("-B%1").arg(settings.maxBitRate),
            wavPath, mp3Path};
}

QString TagLanguage(const QString &language)
{
    if (language.isEmpty())
        return QString::fromLatin1(kEnglishCode);
    QString name = language;
    const QLocale locale(name.replace(QLatin1Char('-'), QLatin1Char('_')));
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QString::fromLatin1(kUnknownLanguageCode);
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2);
}

// ---- the recorder --------------------------------------------------------------------------

Recorder::Recorder(Velnor &v)
    : processes(platform::MakeQtProcessLauncher()), maxEncoders(qMax(1, QThread::idealThreadCount())), v_(v)
{
}

Recorder::~Recorder() = default;

QString Recorder::EncoderPath() const
{
    const QFileInfo beside(files::JoinPath(v_.appDir, QString::fromLatin1(kEncoderName)));
    if (!v_.appDir.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QString::fromLatin1(kEncoderName), encoderSearchPath);
}

QString Recorder::BookTitle() const
{
    const QString given = v_.book.title.trimmed();
    return given.isEmpty() ? BookTitleFromFileName(v_.files.fileName) : given;
}

QString Recorder::RecordingFolder() const
{
    if (!recordingDir.isEmpty())
        return recordingDir;
    return v_.myDocumentsShort.isEmpty() ? QDir::homePath() : v_.myDocumentsShort;
}

void Recorder::BeginReading()
{
    // Each reading's book is its own: no file of an earlier one is tagged or listed again.
    DropEmptyFile();
    soundFiles.clear();
    titles_.clear();
    cutShort_.clear();
    failedConversions.clear();
    failedFile.clear();
    bookPlaylistPath.clear();
    tagFailureTold_ = false;
    redoingChapter_ = false;
    resumeSlots_.clear();
    resumeSurveyed_ = false;
    resumeLast_ = -1;
    resumeLastOurs_ = -1;
}

void Recorder::RecorderStep() { OpenSoundFile(false, QString()); }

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
    const QString title = chapterTitle.isEmpty() ? BookTitle() : chapterTitle;
    // Resuming, each file takes the number the interrupted run gave it, past other books' files.
    const int n = !resume ? ReserveSoundFile(folder, named) : ResumeNumber(folder, named);
    if (n >= kNoFreeSoundFileNumber) {
        v_.prompts.AskYesNo(Text(kNoFreeNumber), platform::ButtonsOk);
        v_.reader.StartStopReading();
        recorderOn = false;
        return;
    }
    soundFileNumber = n;
    soundFilePath = SoundFilePath(folder, n, named);
    soundFiles << soundFilePath;
    titles_.insert(soundFilePath, title);
    spoke_ = false;
    // A chapter is kept with every part it was split into, or made again whole. The reading
    // runs past a kept chapter, so its later parts are taken along here.
    QStringList parts;
    const bool kept = resume && (goesOn ? !redoingChapter_ && KeptFromEarlierRun(soundFilePath)
                                        : KeptWithItsParts(folder, named, &parts));
    if (resume && !goesOn)
        redoingChapter_ = !kept;
    for (const QString &part : parts) {
        soundFiles << part;
        titles_.insert(part, title);
        WritePlaylist(part, recordWave ? part : WithExtension(part, QStringLiteral(".mp3")));
    }
    if (resume && !kept)
        files::RemoveFile(WithExtension(soundFilePath, QStringLiteral(".mp3"))); // cut short before
    // The playlist names the file that will be there to play.
    if (!WritePlaylist(soundFilePath,
                       recordWave ? soundFilePath : WithExtension(soundFilePath, QStringLiteral(".mp3")))) {
        SoundFileFailed(WithExtension(soundFilePath, QStringLiteral(".m3u")));
        return;
    }
    if (kept) {
        recording_ = true; // nothing is spoken into it: the reading goes on to the next chapter
        return;
    }
    StartRecordingVoice(soundFilePath);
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
    return {v_.book.title, v_.book.author, QString::fromLatin1(kGenre), TagLanguage(v_.speech.ReadingLanguage()),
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

bool Recorder::WritePlaylist(const QString &wavPath, const QString &named)
{
    QFile playlist;
    if (!files::OpenFile(playlist, WithExtension(wavPath, QStringLiteral(".m3u")), QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The name's own bytes, so that a player finds the file whatever its name.
    const QByteArray line = files::NameBytes(files::LastName(named)) + "\r\n";
    const bool written = playlist.write(line) == line.size() && playlist.flush();
    playlist.close();
    return written && playlist.error() == QFileDevice::NoError;
}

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
            SoundFileFailed(book.sink ? book.path : soundFilePath);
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

// A sound file (or its playlist) could not be made or written, most likely a full disk or a
// folder the user may not write in: the broken file goes, the user hears which one, and the
// recording stops without claiming success.
void Recorder::SoundFileFailed(const QString &path)
{
    if (recordingVoice) {
        recordingVoice->CloseOutputFile();
        recordingVoice.reset();
    }
    if (book.sink) {
        book.Abandon(); // no part of the book is left
    } else {
        files::RemoveFile(soundFilePath);
        files::RemoveFile(WithExtension(soundFilePath, QStringLiteral(".m3u")));
        soundFiles.removeAll(soundFilePath);
    }
    failedFile = path;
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
    const QString title = goesOn ? titles_.value(soundFilePath) : v_.chapters.chapterTitle;
    CloseSoundFile();
    // A stop while the last file was being closed leaves no file to open.
    if (recorderOn && v_.reader.readingActive)
        OpenSoundFile(goesOn, title);
}

void Recorder::SplitWhenFull()
{
    if (book.sink || !recordingVoice || files::FileSize(soundFilePath) < maxSoundFileBytes)
        return;
    // The chapter name is kept, so the next number carries the same name.
    NextSoundFile();
}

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
        cutShort_.insert(soundFilePath);
    // A file of breaths alone (before a text's first heading) is no track: its playlist goes
    // at once, the file itself at the end, so that its number is not taken again meanwhile.
    if (complete && !spoke_) {
        DropEmptyFile();
        emptyFile_ = soundFilePath;
        files::RemoveFile(WithExtension(soundFilePath, QStringLiteral(".m3u")));
        soundFiles.removeAll(soundFilePath);
        complete = false;
    }
    if (recordWave) {
        if (complete)
            TagFile(soundFilePath, soundFilePath, static_cast<int>(soundFiles.indexOf(soundFilePath)) + 1, 0);
        if (!v_.reader.readingActive) {
            FinishBook();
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
        SoundFileFailed(soundFilePath);
        return false;
    }
    recordingVoice.reset();
    v_.window.ProcessEvents();
    return true;
}

void Recorder::ConvertToMp3()
{
    const QString encoder = EncoderPath();
    if (encoder.isEmpty()) {
        if (!encoderMissingTold) {
            encoderMissingTold = true;
            QString notice;
            for (const char *part : kEncoderMissing)
                notice += Text(part);
            notice += v_.appDir + Text(kEncoderMissingTail) + Text(kEncoderMissingEnd);
            v_.prompts.AskYesNo(notice, platform::ButtonsOk);
        }
        WritePlaylist(soundFilePath, soundFilePath);
        TagFile(soundFilePath, soundFilePath, static_cast<int>(soundFiles.indexOf(soundFilePath)) + 1, 0);
        return;
    }
    if (!files::Exists(soundFilePath))
        return; // the file could not be made: nothing to convert
    if (mp3Quality <= 0)
        mp3Quality = kDefaultQuality;
    if (mp3Quality > kBestQuality)
        mp3Quality = kBestQuality;
    Conversion c;
    c.soundFile = soundFilePath;
    c.wavPath = files::AbsolutePath(soundFilePath);
    c.mp3Path = WithExtension(c.wavPath, QStringLiteral(".mp3"));
    c.arguments = EncoderArguments(mp3Quality, c.wavPath, c.mp3Path);
    c.limitMs = encoderLimitBaseMs + qMax<qint64>(0, files::FileSize(c.wavPath)) * encoderLimitPerMbMs / kBytesPerMb;
    pendingConversions.push_back(std::move(c));
    // Recording goes on once an encoder has taken the file: no more encoders than cores.
    for (;;) {
        SweepConversions();
        const bool waiting = std::any_of(pendingConversions.begin(), pendingConversions.end(),
                                         [](const Conversion &p) { return !p.process; });
        if (!waiting)
            return;
        v_.window.ProcessEvents();
        WaitForAnEncoder(kEncoderPollMs);
    }
}

void Recorder::TrackConversions()
{
    if (v_.reader.readingActive) {
        SweepConversions();
        return;
    }
    // A stop with no recording made (the recorder switched on, but no file opened) ends
    // nothing and disables nothing.
    if (!recording_ && pendingConversions.empty())
        return;
    // No new reading while the last conversions complete.
    v_.window.SetMenuEnabled(Text(kStartStopItem), false);
    WaitForConversions();
    FinishRecording();
}

void Recorder::WaitForConversions()
{
    while (!pendingConversions.empty()) {
        SweepConversions();
        if (pendingConversions.empty())
            break;
        v_.window.ProcessEvents();
        WaitForAnEncoder(kEncoderPollMs);
    }
}

void Recorder::FinishRecording()
{
    FinishBook();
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
    if (failedConversions.isEmpty())
        return;
    QStringList names;
    for (const QString &path : failedConversions)
        names << files::LastName(path);
    const QString notice = failedConversions.size() == 1 ? Text(kEncoderFailedOne)
                                                         : Text(kEncoderFailedMany).arg(failedConversions.size());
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
            cutShort_.insert(soundFilePath); // the program ends mid-chapter
            if (!recordWave)
                ConvertToMp3();
        }
    }
    const int left = static_cast<int>(pendingConversions.size());
    if (left > 0) {
        v_.speech.SystemSay(left == 1 ? Text(kFinishingOne) : Text(kFinishingMany).arg(left));
        WaitForConversions();
    }
    if (recording_) {
        FinishBook();
        TellFailedConversions();
    }
    recording_ = false;
}

// ---- conversions ---------------------------------------------------------------------------

void Recorder::SweepConversions()
{
    for (auto it = pendingConversions.begin(); it != pendingConversions.end();) {
        if (Settle(*it))
            it = pendingConversions.erase(it);
        else
            ++it;
    }
}

// True once the conversion needs no more watching: its WAV file deleted after a good MP3
// file, or kept because the encoder failed.
bool Recorder::Settle(Conversion &c)
{
    if (!c.process) {
        if (RunningEncoders() >= maxEncoders)
            return false;
        StartEncoder(c);
        if (!c.process) {
            ConversionFailed(c);
            return true;
        }
    }
    if (!c.process->Finished()) {
        if (c.clock.elapsed() <= c.limitMs)
            return false;
        c.process->Kill(); // hung: the WAV file stays
        ConversionFailed(c);
        return true;
    }
    // The MP3 file exists from the encoder's first frame on, and the encoder may exit cleanly
    // after its last write failed: only a file whose own header agrees with it and with the
    // WAV file is whole.
    if (!c.process->Succeeded() || !Mp3IsWhole(c.mp3Path, c.wavPath)) {
        ConversionFailed(c);
        return true;
    }
    files::RemoveFile(c.wavPath);
    TagFile(c.soundFile, c.mp3Path, static_cast<int>(soundFiles.indexOf(c.soundFile)) + 1, 0);
    return true;
}

void Recorder::StartEncoder(Conversion &c)
{
    const QString encoder = EncoderPath();
    if (encoder.isEmpty())
        return;
    const QString workingDir = QFileInfo(v_.appDir).isDir() ? v_.appDir : QString();
    c.process = processes->Start(encoder, c.arguments, workingDir);
    c.clock.start();
}

void Recorder::ConversionFailed(Conversion &c)
{
    failedConversions << c.wavPath;
    files::RemoveFile(c.mp3Path); // a broken MP3 file must not pass for the chapter
    // A playlist that cannot name the WAV file instead (a full disk) must not name a missing file.
    if (!WritePlaylist(c.wavPath, c.wavPath))
        files::RemoveFile(WithExtension(c.wavPath, QStringLiteral(".m3u")));
    TagFile(c.soundFile, c.wavPath, static_cast<int>(soundFiles.indexOf(c.soundFile)) + 1, 0);
}

void Recorder::AbandonConversions()
{
    for (Conversion &c : pendingConversions) {
        if (c.process && !c.process->Finished())
            c.process->Kill();
        if (c.process && c.process->Succeeded() && Mp3IsWhole(c.mp3Path, c.wavPath)) {
            files::RemoveFile(c.wavPath); // it had just finished
            continue;
        }
        files::RemoveFile(c.mp3Path);
        WritePlaylist(c.wavPath, c.wavPath);
        TagFile(c.soundFile, c.wavPath, static_cast<int>(soundFiles.indexOf(c.soundFile)) + 1, 0);
    }
    pendingConversions.clear();
}

int Recorder::RunningEncoders()
{
    int running = 0;
    for (Conversion &c : pendingConversions)
        if (c.process && !c.process->Finished())
            ++running;
    return running;
}

// Waits a little, returning early when the oldest running encoder ends.
void Recorder::WaitForAnEncoder(int ms)
{
    for (Conversion &c : pendingConversions)
        if (c.process && !c.process->Finished()) {
            c.process->WaitForFinished(ms);
            return;
        }
}

// ---- the book: tags and the book playlist ----------------------------------------------------

namespace {

// A sound file's length in milliseconds from its own header; -1 when unreadable.
qint64 LengthMs(const QString &path)
{
    const auto length = ReadSoundLength(path);
    return length && length->sampleRate > 0 ? qMax<qint64>(0, length->samples) * 1000 / length->sampleRate : -1;
}

// Whether a number whose entries are names (theirs: one is another book's) holds the file of
// the chapter named, with its playlist, and nothing else.
bool HoldsChapter(const QStringList &names, bool theirs, const QString &folder, int n, const QString &named)
{
    const QString wav = files::LastName(SoundFilePath(folder, n, named));
    const QStringList own = {wav, WithExtension(wav, QStringLiteral(".mp3")), WithExtension(wav, QStringLiteral(".m3u"))};
    return !theirs && !names.isEmpty() &&
           std::all_of(names.begin(), names.end(), [&](const QString &name) { return own.contains(name); });
}

bool IsSoundFileName(const QString &name)
{
    return name.startsWith(QLatin1Char('!')) && (name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) ||
                                                 name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive));
}

} // namespace

QStringList Recorder::FilesMade() const
{
    QStringList made;
    for (const QString &wav : soundFiles) {
        const QString mp3 = WithExtension(wav, QStringLiteral(".mp3"));
        made << (!recordWave && files::Exists(mp3) && !files::Exists(wav) ? mp3
                 : files::Exists(wav)                                    ? wav
                                                                         : QString());
    }
    return made;
}

QStringList Recorder::EarlierSet(const QString &folder) const
{
    const QString title = BookTitle();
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
        if (!tagger || !IsSoundFileName(name))
            continue;
        const QString album = tagger->Album(files::JoinPath(folder, name));
        if (album == title || (album.isEmpty() && name.size() > 10 && name.mid(6).chopped(4) == first))
            found << name;
    }
    return found;
}

// A file of an earlier run is complete once it is tagged (tags come only after the file was
// closed and converted) and its header agrees with its length.
bool Recorder::KeptFromEarlierRun(const QString &wavPath) const
{
    const QString file = recordWave ? wavPath : WithExtension(wavPath, QStringLiteral(".mp3"));
    if (!files::Exists(file) || (!recordWave && files::Exists(wavPath)))
        return false;
    // A file closed by a stop ends where reading stopped, not where its chapter ends.
    if (tagger && (tagger->Album(file) != BookTitle() || tagger->EndsWhereReadingStopped(file)))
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
    if (!KeptFromEarlierRun(soundFilePath))
        return false;
    QString last = soundFilePath;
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
    const QString title = BookTitle();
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
        if (!tagger || !IsSoundFileName(name))
            continue;
        const QString album = tagger->Album(files::JoinPath(folder, name));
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
    const files::ReachablePath lockPath(folder, QString::fromLatin1(kNumberLock));
    QLockFile lock(lockPath.Path());
    lock.tryLock(kNumberLockWaitMs);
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
        QFile file;
        if (files::OpenFile(file, path, QIODevice::WriteOnly | QIODevice::NewOnly) || !files::Exists(path)) {
            resumeLast_ = free;
            return free;
        }
        resumeSlots_[free].theirs = true; // another recording took it meanwhile
    }
    return kNoFreeSoundFileNumber;
}

void Recorder::DropEmptyFile()
{
    if (emptyFile_.isEmpty())
        return;
    files::RemoveFile(emptyFile_);
    files::RemoveFile(WithExtension(emptyFile_, QStringLiteral(".m3u")));
    emptyFile_.clear();
}

void Recorder::TagFile(const QString &wavPath, const QString &path, int track, int trackCount)
{
    if (!tagger || track <= 0)
        return;
    const platform::SoundTags tags{BookTitle(),
                                   titles_.value(wavPath, BookTitle()),
                                   v_.book.author,
                                   QString::fromLatin1(kGenre),
                                   TagLanguage(v_.speech.ReadingLanguage()),
                                   track,
                                   trackCount,
                                   cutShort_.contains(wavPath)};
    if (!tagger->Write(path, tags))
        WriteFailed(path);
}

// A tag or the book playlist could not be written (a full disk): the file stays as it was, and
// the user hears it once, however many files follow.
void Recorder::WriteFailed(const QString &path)
{
    if (failedFile.isEmpty())
        failedFile = path;
    if (tagFailureTold_)
        return;
    tagFailureTold_ = true;
    v_.prompts.AskYesNo(Text(kCannotTag) + path + Text(kDiskMayBeFull), platform::ButtonsOk);
}

void Recorder::FinishBook()
{
    DropEmptyFile();
    const QStringList made = FilesMade();
    QStringList keys, paths;
    for (qsizetype i = 0; i < made.size(); ++i)
        if (!made[i].isEmpty()) {
            keys << soundFiles[i];
            paths << made[i];
        }
    if (paths.isEmpty())
        return;
    // Each file was tagged as it was finished; only now is the number of tracks known.
    std::vector<BookPlaylistEntry> entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        TagFile(keys[i], paths[i], static_cast<int>(i) + 1, static_cast<int>(paths.size()));
        entries.push_back({files::LastName(paths[i]), LengthMs(paths[i]), titles_.value(keys[i], BookTitle())});
    }
    const QString folder = files::FolderOf(paths.first());
    bookPlaylistPath = files::JoinPath(folder, BookPlaylistName(BookTitle(), files::NameMaxBytes(folder)));
    if (!WriteBookPlaylist(bookPlaylistPath, entries)) {
        WriteFailed(bookPlaylistPath);
        files::RemoveFile(bookPlaylistPath); // one left from before names files no longer there
        bookPlaylistPath.clear();
    }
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

#include "reader/Recorder.h"

#include "app/Velnor.h"
#include "files/Browser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace reader {

namespace {

const char *const kStartStopItem = "mnuReadToMeStartStop";
const char *const kMp3Menu = "mnuMP3";
const char *const kRecorderOnOffItem = "mnuMP3RecorderOnOff";
const char *const kEncoderName = "lame";

const char *const kNoFreeNumber = "Please select a different sound file directory!";
const char *const kReadingDone =
    "reeding is done. To reenable the Recorder, Please exit and then reenter Velnor.";
const char *const kEncoderMissing[] = {
    "Velnor does not contain the Lame dot E X E, M P 3 encoder.",
    "But Velnor is willing to ask Lame to work on its behalf.",
    "Therefore Velnoqr does not infringe the M P 3 software patents.",
    "In order to use Lame you must place a copy of Lame dot E X E into",
    "the ",
};
const char *const kEncoderMissingTail = " folder.  Just search for Lame dot EXE on the net";
const char *const kEncoderMissingEnd = "and download it.";
const char *const kEncoderFailedOne = "The M P 3 encoder failed on 1 file, which stays a Wave file: ";
const char *const kEncoderFailedMany = "The M P 3 encoder failed on %1 files, which stay Wave files: ";

constexpr int kSpeechWaitSlice = 200;
constexpr int kEncoderPollMs = 50;
constexpr int kDefaultQuality = 2;
constexpr int kBestQuality = 10;
constexpr qint64 kBytesPerMb = 1024 * 1024;

QString FiveDigits(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

QString Text(const char *text) { return QString::fromLatin1(text); }

} // namespace

// ---- names and numbers ---------------------------------------------------------------------

int FreeSoundFileNumber(const QString &folder)
{
    // One listing, then a set of the "!nnnnn" beginnings in use.
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    QSet<QString> taken;
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1Char('!')))
            taken.insert(name.left(6));
    for (int n = 0; n < kNoFreeSoundFileNumber; ++n)
        if (!taken.contains(QLatin1Char('!') + FiveDigits(n)))
            return n;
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

void Recorder::RecorderStep()
{
    const int n = FreeSoundFileNumber(recordingDir);
    if (n >= kNoFreeSoundFileNumber) {
        v_.prompts.AskYesNo(Text(kNoFreeNumber), platform::ButtonsOk);
        v_.reader.StartStopReading();
        recorderOn = false;
        return;
    }
    soundFileNumber = n;
    QString &chapterName = v_.chapters.chapterName;
    if (chapterName.trimmed().isEmpty()) {
        const QString &fileName = v_.files.fileName;
        chapterName = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    }
    soundFilePath = SoundFilePath(recordingDir, n, chapterName);
    soundFiles << soundFilePath;
    // The playlist names the file that will be there to play.
    WritePlaylist(soundFilePath, recordWave ? soundFilePath : WithExtension(soundFilePath, QStringLiteral(".mp3")));

    recordingVoice = v_.voiceFactory.CreateVoice();
    if (!recordingVoice)
        return;
    recordingVoice->OpenOutputFile(soundFilePath); // a file that cannot be made records nothing
    recordingVoice->SetRate(v_.speech.Rate());
    recordingVoice->SetVoice(v_.speech.mainVoiceIndex);
}

void Recorder::WritePlaylist(const QString &wavPath, const QString &named)
{
    QFile playlist(WithExtension(wavPath, QStringLiteral(".m3u")));
    if (!playlist.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    playlist.write((QFileInfo(named).fileName() + QStringLiteral("\r\n")).toUtf8());
}

void Recorder::NextSoundFile()
{
    CloseSoundFile();
    // A stop while the last file was being closed leaves no file to open.
    if (recorderOn && v_.reader.readingActive)
        RecorderStep();
}

void Recorder::SplitWhenFull()
{
    if (!recordingVoice || QFileInfo(soundFilePath).size() < maxSoundFileBytes)
        return;
    // The chapter name is kept, so the next number carries the same name.
    NextSoundFile();
}

void Recorder::CloseSoundFile()
{
    v_.chapters.chapterStart = false;
    // A stop pressed while a file is being closed: the close under way sees reading stopped
    // when it gets to its conversions, and finishes the recording there.
    if (closing_)
        return;
    QScopedValueRollback<bool> guard(closing_, true);
    if (recordingVoice) {
        for (int i = 0; i < 2; ++i) {
            recordingVoice->Speak(QStringLiteral(" "), 0);
            while (!recordingVoice->WaitUntilDone(kSpeechWaitSlice)) {
                v_.window.ProcessEvents();
                if (!v_.reader.readingActive)
                    break;
            }
        }
        recordingVoice->CloseOutputFile(); // the WAV file is complete from here on
        recordingVoice.reset();
        v_.window.ProcessEvents();
        if (recordWave)
            return;
        ConvertToMp3();
    } else if (recordWave) {
        return;
    }
    TrackConversions();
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
        return;
    }
    if (!QFileInfo::exists(soundFilePath))
        return; // the file could not be made: nothing to convert
    if (mp3Quality <= 0)
        mp3Quality = kDefaultQuality;
    if (mp3Quality > kBestQuality)
        mp3Quality = kBestQuality;
    Conversion c;
    c.wavPath = QFileInfo(soundFilePath).absoluteFilePath();
    c.mp3Path = WithExtension(c.wavPath, QStringLiteral(".mp3"));
    c.arguments = EncoderArguments(mp3Quality, c.wavPath, c.mp3Path);
    c.limitMs = encoderLimitBaseMs + QFileInfo(c.wavPath).size() * encoderLimitPerMbMs / kBytesPerMb;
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
    // No new reading while the last conversions complete.
    v_.window.SetMenuEnabled(Text(kStartStopItem), false);
    while (!pendingConversions.empty()) {
        SweepConversions();
        if (pendingConversions.empty())
            break;
        v_.window.ProcessEvents();
        WaitForAnEncoder(kEncoderPollMs);
    }
    FinishRecording();
}

void Recorder::FinishRecording()
{
    if (!failedConversions.isEmpty()) {
        QStringList names;
        for (const QString &path : failedConversions)
            names << QFileInfo(path).fileName();
        const QString notice = failedConversions.size() == 1
                                   ? Text(kEncoderFailedOne)
                                   : Text(kEncoderFailedMany).arg(failedConversions.size());
        v_.prompts.AskYesNo(notice + names.join(QStringLiteral(", ")) + QLatin1Char('.'), platform::ButtonsOk);
    }
    v_.window.SetMenuEnabled(Text(kStartStopItem), false);
    v_.speech.SystemSay(Text(kReadingDone));
    recorderOn = false;
    v_.window.SetMenuEnabled(Text(kMp3Menu), false);
    v_.window.SetMenuEnabled(Text(kRecorderOnOffItem), false);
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
    // The MP3 file exists from the encoder's first frame on; only a clean exit means it is whole.
    if (!c.process->Succeeded() || !QFileInfo::exists(c.mp3Path)) {
        ConversionFailed(c);
        return true;
    }
    QFile::remove(c.wavPath);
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
    QFile::remove(c.mp3Path); // a broken MP3 file must not pass for the chapter
    WritePlaylist(c.wavPath, c.wavPath);
}

void Recorder::AbandonConversions()
{
    for (Conversion &c : pendingConversions) {
        if (c.process && !c.process->Finished())
            c.process->Kill();
        if (c.process && c.process->Succeeded() && QFileInfo::exists(c.mp3Path)) {
            QFile::remove(c.wavPath); // it had just finished
            continue;
        }
        QFile::remove(c.mp3Path);
        WritePlaylist(c.wavPath, c.wavPath);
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

// ---- quick record pacing -------------------------------------------------------------------

void Recorder::QuickRecordSteps()
{
    if (!quickRecord || !recorderOn || backToBack_)
        return;
    QScopedValueRollback<bool> guard(backToBack_, true);
    while (recorderOn && v_.reader.readingActive) {
        v_.window.ProcessEvents();
        // Whatever else the heartbeat has to do comes first; its next tick resumes reading.
        if (!v_.reader.readingActive || v_.menus.menuHookInstalled || v_.menus.pendingEscape ||
            v_.speech.specialSpeechPending || v_.quitting)
            return;
        v_.reader.ReadingTick();
    }
}

} // namespace reader

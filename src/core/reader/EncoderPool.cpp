#include "reader/EncoderPool.h"

#include "files/DiskFiles.h"
#include "reader/SoundFileCheck.h"
#include "reader/SoundFileSet.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace reader {

namespace {

const char *const kEncoderName = "lame";
constexpr qint64 kBytesPerMb = 1024 * 1024;

} // namespace

EncoderQuality QualitySettings(int quality)
{
    quality = qBound(1, quality, kBestMp3Quality);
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

EncoderPool::EncoderPool(const QString &programFolder, SoundFileSet &files)
    : processes(platform::MakeQtProcessLauncher()), maxRunning(qMax(1, QThread::idealThreadCount())),
      programFolder_(programFolder), files_(files)
{
}

EncoderPool::~EncoderPool() = default;

QString EncoderPool::EncoderPath() const
{
    const QFileInfo beside(files::JoinPath(programFolder_, QString::fromLatin1(kEncoderName)));
    if (!programFolder_.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QString::fromLatin1(kEncoderName), searchPath);
}

void EncoderPool::Add(const QString &soundFile, int quality)
{
    Conversion c;
    c.soundFile = soundFile;
    c.wavPath = files::AbsolutePath(soundFile);
    c.mp3Path = WithExtension(c.wavPath, QStringLiteral(".mp3"));
    c.arguments = EncoderArguments(quality, c.wavPath, c.mp3Path);
    c.limitMs = limitBaseMs + qMax<qint64>(0, files::FileSize(c.wavPath)) * limitPerMbMs / kBytesPerMb;
    pending.push_back(std::move(c));
}

void EncoderPool::Sweep()
{
    for (auto it = pending.begin(); it != pending.end();) {
        if (Settle(*it))
            it = pending.erase(it);
        else
            ++it;
    }
}

bool EncoderPool::Waiting() const
{
    return std::any_of(pending.begin(), pending.end(), [](const Conversion &c) { return !c.process; });
}

// True once the conversion needs no more watching: its WAV file deleted after a good MP3
// file, or kept because the encoder failed.
bool EncoderPool::Settle(Conversion &c)
{
    if (!c.process) {
        if (Running() >= maxRunning)
            return false;
        Start(c);
        if (!c.process) {
            Failed(c);
            return true;
        }
    }
    if (!c.process->Finished()) {
        if (c.clock.elapsed() <= c.limitMs)
            return false;
        c.process->Kill(); // hung: the WAV file stays
        Failed(c);
        return true;
    }
    // The MP3 file exists from the encoder's first frame on, and the encoder may exit cleanly
    // after its last write failed: only a file whose own header agrees with it and with the
    // WAV file is whole.
    if (!c.process->Succeeded() || !Mp3IsWhole(c.mp3Path, c.wavPath)) {
        Failed(c);
        return true;
    }
    files::RemoveFile(c.wavPath);
    files_.TagFinished(c.soundFile, c.mp3Path);
    return true;
}

void EncoderPool::Start(Conversion &c)
{
    const QString encoder = EncoderPath();
    if (encoder.isEmpty())
        return;
    const QString workingDir = QFileInfo(programFolder_).isDir() ? programFolder_ : QString();
    c.process = processes->Start(encoder, c.arguments, workingDir);
    c.clock.start();
}

void EncoderPool::Failed(Conversion &c)
{
    failed << c.wavPath;
    files::RemoveFile(c.mp3Path); // a broken MP3 file must not pass for the chapter
    // A playlist that cannot name the WAV file instead (a full disk) must not name a missing file.
    if (!files_.WritePlaylist(c.wavPath, c.wavPath))
        files::RemoveFile(WithExtension(c.wavPath, QStringLiteral(".m3u")));
    files_.TagFinished(c.soundFile, c.wavPath);
}

void EncoderPool::Abandon()
{
    for (Conversion &c : pending) {
        if (c.process && !c.process->Finished())
            c.process->Kill();
        if (c.process && c.process->Succeeded() && Mp3IsWhole(c.mp3Path, c.wavPath)) {
            files::RemoveFile(c.wavPath); // it had just finished
            continue;
        }
        files::RemoveFile(c.mp3Path);
        files_.WritePlaylist(c.wavPath, c.wavPath);
        files_.TagFinished(c.soundFile, c.wavPath);
    }
    pending.clear();
}

int EncoderPool::Running()
{
    int running = 0;
    for (Conversion &c : pending)
        if (c.process && !c.process->Finished())
            ++running;
    return running;
}

void EncoderPool::WaitForAnEncoder(int ms)
{
    for (Conversion &c : pending)
        if (c.process && !c.process->Finished()) {
            c.process->WaitForFinished(ms);
            return;
        }
}

} // namespace reader

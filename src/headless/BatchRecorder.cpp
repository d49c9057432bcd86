#include "BatchRecorder.h"

#include "EspeakVoiceFactory.h"
#include "HeadlessWindow.h"
#include "app/Velnor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace headless {

namespace {

const char *const kSeparateFilesQuestion =
    "Do you want a separate MP3 file for every chapter? (To make only one MP3 file for each book, say no.)";
constexpr int kProgressMs = 250;
constexpr int kQuietProgressMs = 5000; // when standard error is not a terminal
constexpr int kBarWidth = 30;

void Say(const QString &text)
{
    std::fprintf(stderr, "velnor-record: %s\n", text.toLocal8Bit().constData());
}

int Fail(const QString &text)
{
    Say(text);
    return 1;
}

QString Duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// One line: a bar for the share of lines read, the chapter, the time left at this pace.
class Progress {
public:
    explicit Progress(Velnor &v) : v_(v), tty_(isatty(STDERR_FILENO) != 0)
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Show(); });
        timer_.start(tty_ ? kProgressMs : kQuietProgressMs);
    }
    void Finish()
    {
        timer_.stop();
        Show();
        if (tty_)
            std::fputc('\n', stderr);
    }

private:
    void Show()
    {
        const int count = qMax(1, v_.editor.lines.Count());
        const int done = v_.reader.readingActive ? qBound(0, v_.editor.currentLine - 1, count) : count;
        const double share = static_cast<double>(done) / count;
        const int filled = static_cast<int>(share * kBarWidth);
        const qint64 elapsed = clock_.elapsed() / 1000;
        const QString left =
            share > 0.001 ? Duration(static_cast<qint64>(elapsed * (1 - share) / share)) : QStringLiteral("?");
        const QString line = QStringLiteral("[%1%2] %3%  %4  %5 left")
                                 .arg(QString(filled, QLatin1Char('#')), QString(kBarWidth - filled, QLatin1Char('.')))
                                 .arg(static_cast<int>(share * 100), 3)
                                 .arg(v_.chapters.chapterName.left(24), -24)
                                 .arg(left);
        std::fprintf(stderr, tty_ ? "\r%s" : "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    Velnor &v_;
    const bool tty_;
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace

int RunBatchRecorder(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Records a text file into numbered chapter sound files (MP3 through lame, or WAV) with playlists."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file to record."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Folder for the files (default ./MP3<name>)."),
                                QStringLiteral("DIR"));
    const QCommandLineOption wave(QStringLiteral("wave"), QStringLiteral("Keep WAV files; start no encoder."));
    const QCommandLineOption quality(QStringLiteral("quality"), QStringLiteral("MP3 quality 1..10 (default 2)."),
                                     QStringLiteral("N"));
    const QCommandLineOption verseFilter(QStringLiteral("verse-filter"),
                                         QStringLiteral("Scripture: drop verse numbers, a file per chapter."));
    const QCommandLineOption perBook(QStringLiteral("one-file-per-book"),
                                     QStringLiteral("Scripture: one file per book instead of per chapter."));
    const QCommandLineOption phrase(QStringLiteral("chapter-phrase"),
                                    QStringLiteral("What every chapter heading begins with (default Chapter)."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption voice(QStringLiteral("voice"), QStringLiteral("Mary (default), Mike or Sam."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Speed -10..10 (default 3)."),
                                  QStringLiteral("N"));
    const QCommandLineOption breath(QStringLiteral("breath"), QStringLiteral("Breath between sentences 1..10 (default 3)."),
                                    QStringLiteral("N"));
    parser.addOptions({to, wave, quality, verseFilter, perBook, phrase, voice, rate, breath});
    if (!parser.parse(QStringList{QStringLiteral("velnor-record")} + arguments))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return Fail(QStringLiteral("give one text file to record (see --help)"));

    const auto number = [&](const QCommandLineOption &option, int low, int high, int fallback, int *value) {
        if (!parser.isSet(option)) {
            *value = fallback;
            return true;
        }
        bool ok = false;
        *value = parser.value(option).toInt(&ok);
        return ok && *value >= low && *value <= high;
    };
    int qualityValue = 0, rateValue = 0, breathValue = 0;
    if (!number(quality, 1, 10, 2, &qualityValue))
        return Fail(QStringLiteral("--quality takes a whole number from 1 to 10"));
    if (!number(rate, -10, 10, 3, &rateValue))
        return Fail(QStringLiteral("--rate takes a whole number from -10 to 10"));
    if (!number(breath, 1, 10, 3, &breathValue))
        return Fail(QStringLiteral("--breath takes a whole number from 1 to 10"));
    const QString voiceName = parser.value(voice).toLower();
    if (!voiceName.isEmpty() && voiceName != QLatin1String("mary") && voiceName != QLatin1String("mike") &&
        voiceName != QLatin1String("sam"))
        return Fail(QStringLiteral("--voice is Mary, Mike or Sam"));

    const QFileInfo file(parser.positionalArguments().first());
    if (!file.isFile() || !file.isReadable())
        return Fail(QStringLiteral("cannot read the file %1").arg(file.filePath()));
    const QString folder = QFileInfo(parser.isSet(to) ? parser.value(to)
                                                      : QDir::current().filePath(QStringLiteral("MP3") + file.fileName()))
                               .absoluteFilePath();

    // Nothing is heard: the main voice's speech is taken at once and dropped.
    espeak::EspeakVoiceFactory voices(QStringLiteral("instant"), qEnvironmentVariable("VELNOR_SPEECH_LOG"));
    if (!voices.IsReady())
        return Fail(QStringLiteral("the speech engine could not be started"));
    HeadlessWindow window;
    Velnor v(window, voices);
    window.Attach(&v);
    v.Load(QCoreApplication::applicationDirPath(), QString());

    reader::Recorder &recorder = v.recorder;
    recorder.recordWave = parser.isSet(wave);
    if (!recorder.recordWave && recorder.EncoderPath().isEmpty())
        return Fail(QStringLiteral("the MP3 encoder lame is neither in %1 nor on PATH; install lame or use --wave")
                        .arg(v.appDir));
    recorder.mp3Quality = qualityValue;
    recorder.quickRecord = true;
    recorder.recordingDir = folder;
    v.chapters.verseFilterOn = parser.isSet(verseFilter);
    v.chapters.chapterPhrase = parser.value(phrase);
    if (voiceName == QLatin1String("mike"))
        v.speech.mainVoiceIndex = v.speech.mikeIndex;
    else if (voiceName == QLatin1String("sam"))
        v.speech.mainVoiceIndex = v.speech.samIndex;
    v.speech.SetRate(rateValue);
    v.reader.breathSize = breathValue;

    if (v.files.LoadFile(file.absoluteFilePath()))
        v.files.fileName = file.absoluteFilePath();
    if (v.editor.lines.IsEmpty())
        return Fail(QStringLiteral("%1 holds no text to record").arg(file.filePath()));
    // The folder only once everything else is known to be there: a refusal leaves nothing behind.
    {
        QTemporaryFile probe(folder + QStringLiteral("/.velnor-probe-XXXXXX"));
        if (!QDir().mkpath(folder) || !probe.open())
            return Fail(QStringLiteral("cannot write into the folder %1").arg(folder));
    }

    // The reader's questions, answered as the options say.
    window.answerMessage = [&](const QString &text, int buttons) {
        if (text == QLatin1String(kSeparateFilesQuestion))
            return parser.isSet(perBook) ? platform::AnswerNo : platform::AnswerYes;
        return buttons == platform::ButtonsOk ? platform::AnswerOk : platform::AnswerYes;
    };
    recorder.recorderOn = true;
    v.editor.GoToLine(1);
    Progress progress(v);
    v.reader.StartStopReading();
    while (v.reader.readingActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    progress.Finish();

    QTextStream out(stdout);
    out << "Folder: " << folder << '\n';
    for (const QString &wav : recorder.soundFiles) {
        const QString mp3 = reader::WithExtension(wav, QStringLiteral(".mp3"));
        const QString sound = !recorder.recordWave && QFileInfo::exists(mp3) ? mp3 : wav;
        for (const QString &path : {sound, reader::WithExtension(wav, QStringLiteral(".m3u"))})
            if (QFileInfo::exists(path))
                out << "  " << QFileInfo(path).fileName() << '\n';
    }
    out.flush();

    const bool writeFailed = !recorder.failedFile.isEmpty();
    if (writeFailed)
        Say(QStringLiteral("cannot write the sound file %1; the disk may be full").arg(recorder.failedFile));
    if (!recorder.failedConversions.isEmpty()) {
        QStringList names;
        for (const QString &path : recorder.failedConversions)
            names << QFileInfo(path).fileName();
        return Fail(QStringLiteral("the MP3 encoder failed on %1 file(s), which stay WAV files: %2")
                        .arg(recorder.failedConversions.size())
                        .arg(names.join(QStringLiteral(", "))));
    }
    if (writeFailed)
        return 1;
    if (recorder.soundFiles.isEmpty())
        return Fail(QStringLiteral("no sound file could be made in %1").arg(folder));
    return 0;
}

} // namespace headless

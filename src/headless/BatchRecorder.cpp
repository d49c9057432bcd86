#include "BatchRecorder.h"
#include "BookParser.h"

#include "EspeakVoiceFactory.h"
#include "FfmpegBook.h"
#include "HeadlessWindow.h"
#include "TagLibTagger.h"
#include "app/Velnor.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "speech/Languages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace headless {

namespace {

const char *const kSeparateFilesQuestion =
    "Do you want a separate MP3 file for every chapter? (To make only one MP3 file for each book, say no.)";
constexpr int kProgressMs = 250;
constexpr int kBarWidth = 30;
// Speech in AAC: 48 kbit/s mono is clear at the engine's 22 kHz and keeps a long book small.
constexpr int kBookAacBitRate = 48000;
// Lowers the size at which a sound file goes on in the next one (tests record a few seconds).
const char *const kMaxWavBytesVariable = "VELNOR_MAX_WAV_BYTES";
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// File names in what is said keep their own bytes, as the terminal's other programs show them.
void Say(const QString &text)
{
    std::fprintf(stderr, "velnor-record: %s\n", files::NameBytes(text).constData());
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

// On a terminal, one line redrawn in place: a bar for the share of lines read, the chapter,
// the time left at this pace. Elsewhere (a log, GNU parallel) nothing until the summary.
class Progress {
public:
    explicit Progress(Velnor &v) : v_(v), tty_(isatty(STDERR_FILENO) != 0)
    {
        clock_.start();
        if (!tty_)
            return;
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Show(); });
        timer_.start(kProgressMs);
    }
    void Finish()
    {
        if (!tty_)
            return;
        timer_.stop();
        Show();
        std::fputc('\n', stderr);
    }
    qint64 Seconds() const { return clock_.elapsed() / 1000; }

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
        std::fprintf(stderr, "\r%s", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    Velnor &v_;
    const bool tty_;
    QElapsedTimer clock_;
    QTimer timer_;
};

// SIGINT, SIGTERM and SIGHUP end the recording cleanly instead of killing the program: the
// handler only writes the signal's number into a pipe, which the event loop reads. The first
// one stops reading; conversions under way finish. The next one stops the encoders too.
class StopSignals {
public:
    StopSignals()
    {
        if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        writeEnd_ = pipe_[1];
        owner_ = getpid();
        struct sigaction action = {};
        action.sa_handler = &StopSignals::Handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kStopSignals)
            sigaction(signal, &action, nullptr);
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
    }
    ~StopSignals()
    {
        for (int signal : kStopSignals)
            std::signal(signal, SIG_DFL);
        writeEnd_ = -1;
        notifier_.reset();
        if (pipe_[0] >= 0) {
            close(pipe_[0]);
            close(pipe_[1]);
        }
    }
    // What to do at the first signal and at each later one; both run from the event loop.
    std::function<void()> onFirst;
    std::function<void()> onAgain;
    // The first signal received, 0 when none.
    int Signal()
    {
        Drain();
        return first_;
    }

private:
    static void Handler(int signal)
    {
        const int saved = errno;
        const auto byte = static_cast<unsigned char>(signal);
        // An encoder between its fork and its own process group still has this handler and
        // this pipe: a Ctrl+C to our group there must not count as a second stop.
        if (writeEnd_ >= 0 && getpid() == owner_) {
            [[maybe_unused]] const auto written = write(writeEnd_, &byte, 1);
        }
        errno = saved;
    }
    void Drain()
    {
        unsigned char byte = 0;
        while (pipe_[0] >= 0 && read(pipe_[0], &byte, 1) == 1) {
            if (first_ == 0) {
                first_ = byte;
                // Stopping pumps events for a while; leave this handler first, so that a later
                // signal is seen during that wait.
                if (onFirst)
                    QTimer::singleShot(0, notifier_.get(), onFirst);
            } else if (onAgain) {
                onAgain();
            }
        }
    }

    static inline volatile std::sig_atomic_t writeEnd_ = -1;
    static inline volatile std::sig_atomic_t owner_ = 0;
    int pipe_[2] = {-1, -1};
    int first_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

QString SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

QString Names(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << files::LastName(path);
    return names.join(QStringLiteral(", "));
}

// What a stopped run leaves: the files finished, the one cut short, and files that stayed WAV.
// cutAtLine is where reading was stopped, 0 when it had reached the end; made as SoundFilesMade.
void TellWhatWasFinished(const reader::Recorder &recorder, const QStringList &made, int signal, int cutAtLine,
                         int lines)
{
    if (cutAtLine > 0)
        Say(QStringLiteral("stopped by %1 at line %2 of %3").arg(SignalName(signal)).arg(cutAtLine).arg(lines));
    else
        Say(QStringLiteral("stopped by %1 after the whole text was read").arg(SignalName(signal)));
    QStringList whole, keptWave;
    for (const QString &path : made) {
        if (path.isEmpty())
            continue;
        whole << path;
        if (!recorder.recordWave && path.endsWith(QLatin1String(".wav")))
            keptWave << path;
    }
    if (whole.isEmpty()) {
        Say(QStringLiteral("no sound file was finished"));
        return;
    }
    // Only a file the stop closed mid-chapter is cut; a stop between chapters cut none.
    const QString cut =
        !whole.isEmpty() && recorder.fileSet.EndsWhereReadingStopped(whole.last()) ? whole.takeLast() : QString();
    if (!whole.isEmpty())
        Say(QStringLiteral("finished: %1 file(s), %2 to %3")
                .arg(whole.size())
                .arg(files::LastName(whole.first()), files::LastName(whole.last())));
    if (!cut.isEmpty())
        Say(QStringLiteral("%1 is complete but ends where reading stopped").arg(files::LastName(cut)));
    if (!keptWave.isEmpty())
        Say(QStringLiteral("not converted, so they stay WAV files: %1").arg(Names(keptWave)));
}

// The end of a one-file book: the book named, or why it is not there.
int FinishBook(const reader::Recorder &recorder, StopSignals &stops, int stoppedAt, int lines, const QString &fileName,
               qint64 seconds)
{
    const bool made = recorder.FailedFile().isEmpty() && files::Exists(recorder.book.path);
    if (made) {
        const QByteArray listing = "Folder: " + files::NameBytes(files::FolderOf(recorder.book.path)) + "\n  " +
                                   files::NameBytes(files::LastName(recorder.book.path)) + '\n';
        std::fwrite(listing.constData(), 1, static_cast<size_t>(listing.size()), stdout);
        std::fflush(stdout);
    }
    if (!recorder.FailedFile().isEmpty()) {
        const QString why = recorder.book.sink->Error();
        return Fail(QStringLiteral("cannot write the book %1%2; nothing of it is left")
                        .arg(recorder.FailedFile(), why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
    }
    if (const int signal = stops.Signal()) {
        // A signal after the whole text was read cut nothing short.
        if (stoppedAt > 0)
            Say(QStringLiteral("stopped by %1 at line %2 of %3").arg(SignalName(signal)).arg(stoppedAt).arg(lines));
        else
            Say(QStringLiteral("stopped by %1 after the whole text was read").arg(SignalName(signal)));
        if (made)
            Say((stoppedAt > 0 ? QStringLiteral("%1 is complete but ends where reading stopped")
                               : QStringLiteral("%1 is complete"))
                    .arg(files::LastName(recorder.book.path)));
        return 128 + signal;
    }
    if (!made)
        return Fail(QStringLiteral("no book could be made at %1").arg(recorder.book.path));
    Say(QStringLiteral("recorded %1 into %2 (%3)").arg(fileName, recorder.book.path, Duration(seconds)));
    return 0;
}

// The folders that making folder would create, outermost first.
QStringList MissingFolders(const QString &folder)
{
    QStringList missing;
    for (QString d = QDir::cleanPath(folder); !files::Exists(d); d = files::FolderOf(d)) {
        missing.prepend(d);
        if (files::FolderOf(d) == d)
            break;
    }
    return missing;
}

// The cover's bytes when it is a JPEG or PNG image; otherwise *problem says what is wrong.
QByteArray ReadCover(const QString &path, QString *problem)
{
    QFile file;
    if (!files::IsFile(path) || !files::OpenFile(file, path, QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the cover %1").arg(path);
        return {};
    }
    const QByteArray image = file.readAll();
    if (!image.startsWith("\xFF\xD8\xFF") && !image.startsWith("\x89PNG\r\n\x1a\n")) {
        *problem = QStringLiteral("the cover %1 is not a JPEG or PNG image").arg(path);
        return {};
    }
    return image;
}

// The book's file name: its title, without what a file name cannot hold.
QString BookFileName(const QString &title, const QString &extension, const QString &folder)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_')); // not hidden
    return files::FitName(name, files::NameMaxBytes(folder) - static_cast<int>(extension.size()) - 5) + extension;
}

int Run(const QStringList &arguments, StopSignals &stops);

} // namespace

int RunBatchRecorder(const QStringList &arguments)
{
    int signal = 0;
    int code = 0;
    {
        StopSignals stops;
        code = Run(arguments, stops);
        signal = stops.Signal();
    }
    if (signal == 0)
        return code;
    // Ended by the signal, as its sender (a shell stopping its loop, GNU parallel) expects.
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return 128 + signal;
}

namespace {

int Run(const QStringList &arguments, StopSignals &stops)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Records a text file or a book (EPUB, HTML, Markdown, PDF) into numbered chapter sound files (MP3 through lame, or WAV) with playlists."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The text file or book to record."));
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
    const QCommandLineOption format(
        QStringLiteral("format"),
        QStringLiteral("mp3 (default: a file per chapter), m4b (one audiobook file with chapter marks) or "
                       "mp3-book (one MP3 file with chapter marks)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption title(QStringLiteral("title"),
                                   QStringLiteral("The book's title in its tags and playlist (default: the file's name without "
                                                  "its extension)."),
                                   QStringLiteral("TEXT"));
    const QCommandLineOption author(QStringLiteral("author"), QStringLiteral("The book's author, as its tags' artist."), QStringLiteral("TEXT"));
    const QCommandLineOption cover(QStringLiteral("cover"),
                                   QStringLiteral("A JPEG or PNG image shown as the book's cover (m4b, mp3-book)."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption resume(QStringLiteral("resume"),
                                    QStringLiteral("Go on with an interrupted run in the same folder: its complete "
                                                   "files are kept, the rest is recorded."));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("The book's language: an eSpeak NG code such as fr, or its "
                                                     "English name (default: the book's own, else English)."),
                                      QStringLiteral("CODE"));
    parser.addOptions({to, wave, quality, verseFilter, perBook, phrase, voice, rate, breath, format, title, author, cover,
                       resume, language});
    if (!parser.parse(QStringList{QStringLiteral("velnor-record")} + arguments))
        return Fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = parser.helpText(); // its usage line names the program by its whole path
        if (const QString path = QCoreApplication::arguments().value(0); !path.isEmpty())
            help.replace(path, QFileInfo(path).fileName());
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("velnor-record %s\n", qPrintable(QCoreApplication::applicationVersion()));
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
    const QString formatName = parser.isSet(format) ? parser.value(format) : QStringLiteral("mp3");
    if (formatName != QLatin1String("mp3") && formatName != QLatin1String("m4b") &&
        formatName != QLatin1String("mp3-book"))
        return Fail(QStringLiteral("--format is mp3, m4b or mp3-book"));
    const bool oneFile = formatName != QLatin1String("mp3");
    const auto bookFormat = formatName == QLatin1String("m4b") ? ffmpeg::BookFormat::M4b : ffmpeg::BookFormat::Mp3;
    if (oneFile && parser.isSet(wave))
        return Fail(QStringLiteral("--wave makes a file per chapter; it does not go with --format %1").arg(formatName));
    if (oneFile && parser.isSet(resume))
        return Fail(QStringLiteral("--resume goes on with a file per chapter; it does not go with --format %1")
                        .arg(formatName));
    if (!oneFile && parser.isSet(cover))
        return Fail(QStringLiteral("--cover goes with --format m4b or mp3-book"));
    if (parser.isSet(title) && parser.value(title).trimmed().isEmpty())
        return Fail(QStringLiteral("--title takes the book's title, not an empty text"));
    const QString voiceName = parser.value(voice).toLower();
    if (!voiceName.isEmpty() && voiceName != QLatin1String("mary") && voiceName != QLatin1String("mike") &&
        voiceName != QLatin1String("sam"))
        return Fail(QStringLiteral("--voice is Mary, Mike or Sam"));

    // Names are taken by their bytes throughout: a book's name that is not UTF-8 names its
    // folder and sound files with the same bytes.
    const QString filePath = parser.positionalArguments().first();
    const QString fileName = files::LastName(filePath);
    if (!files::IsFile(filePath) || !files::IsReadable(filePath))
        return Fail(QStringLiteral("cannot read the file %1").arg(filePath));
    QByteArray coverImage;
    if (parser.isSet(cover)) {
        QString problem;
        coverImage = ReadCover(parser.value(cover), &problem);
        if (coverImage.isEmpty())
            return Fail(problem);
    }
    const QString mp3Name = QStringLiteral("MP3") + fileName;
    const QString here = files::CurrentFolder();
    const QString folder = files::AbsolutePath(
        parser.isSet(to) ? parser.value(to) : files::JoinPath(here, files::FitName(mp3Name, files::NameMaxBytes(here))));

    // Nothing is heard: the main voice's speech is taken at once and dropped.
    espeak::EspeakVoiceFactory voices(QStringLiteral("instant"), qEnvironmentVariable("VELNOR_SPEECH_LOG"));
    if (!voices.IsReady())
        return Fail(QStringLiteral("the speech engine could not be started"));
    HeadlessWindow window;
    Velnor v(window, voices);
    books::BookParser bookParser;
    v.bookReader = &bookParser;
    window.Attach(&v);
    v.Load(QCoreApplication::applicationDirPath(), QString());

    reader::Recorder &recorder = v.recorder;
    recorder.fileSet.tagger = taglib::MakeTagLibTagger();
    recorder.resume = parser.isSet(resume);
    recorder.recordWave = parser.isSet(wave);
    if (!oneFile && !recorder.recordWave && recorder.encoders.EncoderPath().isEmpty())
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

    bool ok = false;
    const qint64 maxWavBytes = qEnvironmentVariable(kMaxWavBytesVariable).toLongLong(&ok);
    if (ok && maxWavBytes > 0)
        recorder.maxSoundFileBytes = qMin(maxWavBytes, recorder.maxSoundFileBytes);

    // A file read only in part, or not text at all, is not recorded: nothing is made of it.
    if (!v.files.LoadFile(files::AbsolutePath(filePath)))
        return Fail(v.files.loadError.isEmpty() ? QStringLiteral("cannot read %1").arg(filePath)
                                                : v.files.loadError);
    if (v.files.loadedNotText)
        return Fail(QStringLiteral("%1 does not look like text; nothing was recorded").arg(filePath));
    v.files.fileName = files::AbsolutePath(filePath);
    // What is given here wins over what a book says of itself; a text is named after its file.
    if (parser.isSet(title))
        v.book.title = parser.value(title);
    else if (v.book.title.trimmed().isEmpty())
        v.book.title = reader::BookTitleFromFileName(filePath);
    if (parser.isSet(author))
        v.book.author = parser.value(author);
    if (parser.isSet(language)) {
        // Over whatever the book says of itself: the user knows better.
        const QList<platform::Language> known = v.speech.voice ? v.speech.voice->Languages() : QList<platform::Language>{};
        v.book.language = speech::FindLanguage(parser.value(language), known);
        if (v.book.language.isEmpty())
            return Fail(QStringLiteral("--language %1 is not a language eSpeak NG reads (see espeak-ng --voices)")
                            .arg(parser.value(language)));
    }
    if (oneFile) {
        const int bitRate = bookFormat == ffmpeg::BookFormat::M4b ? kBookAacBitRate
                                                                  : reader::QualitySettings(qualityValue).maxBitRate * 1000;
        recorder.book.sink = ffmpeg::MakeBookSink(bookFormat, voices.SampleRate(), bitRate);
        recorder.book.path =
            files::JoinPath(folder, BookFileName(v.book.title, ffmpeg::BookExtension(bookFormat), folder));
        recorder.book.cover = coverImage;
        // A book already there is the user's: never replaced without a word.
        if (files::Exists(recorder.book.path))
            return Fail(QStringLiteral("%1 is already there; remove it or record into another folder")
                            .arg(recorder.book.path));
    }
    if (v.editor.lines.IsEmpty())
        return Fail(QStringLiteral("%1 holds no text to record").arg(filePath));
    QCoreApplication::processEvents();
    if (const int signal = stops.Signal()) {
        Say(QStringLiteral("stopped by %1 before recording began; nothing was recorded").arg(SignalName(signal)));
        return 128 + signal;
    }
    // The folder only once everything else is known to be there: a refusal leaves nothing behind.
    {
        const QStringList made = MissingFolders(folder);
        bool writable = files::MakePath(folder);
        if (writable) {
            const files::ReachablePath probePath(folder, QStringLiteral(".velnor-probe-XXXXXX"));
            QTemporaryFile probe(probePath.Path());
            writable = probe.open();
        }
        if (!writable) {
            // MakePath may have made the outer folders before a name too long or a folder not
            // writable stopped it.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                files::RemoveFolder(*it);
            return Fail(QStringLiteral("cannot write into the folder %1").arg(folder));
        }
    }
    // A new set is never mixed into one made before: that takes --resume.
    if (!recorder.resume) {
        const QStringList earlier = recorder.EarlierSet(folder);
        if (!earlier.isEmpty()) {
            Say(QStringLiteral("%1 already holds %2 file(s) of %3: %4")
                    .arg(folder)
                    .arg(earlier.size())
                    .arg(recorder.fileSet.BookTitle(), earlier.join(QStringLiteral(", "))));
            // A book in one file is made whole or not at all: it cannot go on with a set.
            if (oneFile)
                return Fail(QStringLiteral("--format %1 makes the book anew in one file and cannot go on with that "
                                           "recording; to make it, use an empty folder (--to)")
                                .arg(formatName));
            return Fail(QStringLiteral("to go on with that recording give --resume; to make a new one, use an empty "
                                       "folder (--to)"));
        }
    } else {
        // What a killed run of this book in one file left half-written goes; the recorder
        // removes Velnor's other half-written copies as it looks through the folder.
        for (const ffmpeg::BookFormat format : {ffmpeg::BookFormat::M4b, ffmpeg::BookFormat::Mp3})
            files::RemoveFile(files::JoinPath(
                folder, BookFileName(v.book.title, ffmpeg::BookExtension(format), folder) + QStringLiteral(".part")));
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
    int stoppedAt = 0;
    stops.onFirst = [&] {
        if (!v.reader.readingActive)
            return; // the end came first; its conversions are finishing
        stoppedAt = v.editor.currentLine;
        Say(oneFile ? QStringLiteral("stopping: finishing the book with what was read")
            : recorder.recordWave
                ? QStringLiteral("stopping: closing the current file")
                : QStringLiteral("stopping: closing the current file and finishing the conversions under way "
                                 "(stop again to end the encoders at once)"));
        v.reader.StartStopReading();
    };
    stops.onAgain = [&] {
        if (oneFile)
            return;
        if (!recorder.encoders.pending.empty())
            Say(QStringLiteral("stopping the MP3 encoders; their files stay WAV files"));
        recorder.encoders.Abandon();
    };
    v.reader.StartStopReading();
    while (v.reader.readingActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    progress.Finish();
    // Every conversion has settled: a later signal has nothing left to stop.
    stops.onFirst = nullptr;
    stops.onAgain = nullptr;

    if (oneFile)
        return FinishBook(recorder, stops, stoppedAt, v.editor.lines.Count(), fileName, progress.Seconds());

    QByteArray listing = "Folder: " + files::NameBytes(folder) + '\n';
    const QStringList made = recorder.FilesMade();
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString playlist = reader::WithExtension(recorder.fileSet.soundFiles[i], QStringLiteral(".m3u"));
        for (const QString &path : {made[i], playlist})
            if (!path.isEmpty() && files::Exists(path))
                listing += "  " + files::NameBytes(files::LastName(path)) + '\n';
    }
    if (!recorder.fileSet.bookPlaylistPath.isEmpty())
        listing += "  " + files::NameBytes(files::LastName(recorder.fileSet.bookPlaylistPath)) + '\n';
    std::fwrite(listing.constData(), 1, static_cast<size_t>(listing.size()), stdout);
    std::fflush(stdout);

    const bool writeFailed = !recorder.FailedFile().isEmpty();
    if (writeFailed)
        Say(QStringLiteral("cannot write the %1 %2; the disk may be full")
                .arg(recorder.FailedFile().endsWith(QLatin1String(".m3u8")) ? QStringLiteral("book playlist")
                                                                          : QStringLiteral("sound file"),
                     recorder.FailedFile()));
    if (const int signal = stops.Signal()) {
        TellWhatWasFinished(recorder, made, signal, stoppedAt, v.editor.lines.Count());
        return 128 + signal;
    }
    if (!recorder.encoders.failed.isEmpty()) {
        return Fail(QStringLiteral("the MP3 encoder failed on %1 file(s), which stay WAV files: %2")
                        .arg(recorder.encoders.failed.size())
                        .arg(Names(recorder.encoders.failed)));
    }
    if (writeFailed)
        return 1;
    if (recorder.fileSet.soundFiles.isEmpty())
        return Fail(QStringLiteral("no sound file could be made in %1").arg(folder));
    const qsizetype complete = made.size() - made.count(QString());
    Say(QStringLiteral("recorded %1 into %2 %3 file(s) in %4 (%5)")
            .arg(fileName)
            .arg(complete)
            .arg(recorder.recordWave ? QStringLiteral("WAV") : QStringLiteral("MP3"))
            .arg(folder, Duration(progress.Seconds())));
    return 0;
}

} // namespace

} // namespace headless

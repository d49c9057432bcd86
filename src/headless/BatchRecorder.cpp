#include "BatchRecorder.h"
#include "BookParser.h"

#include "EspeakVoiceFactory.h"
#include "FfmpegBook.h"
#include "HeadlessWindow.h"
#include "RecordOptions.h"
#include "TagLibTagger.h"
#include "app/Velnor.h"
#include "files/DiskFiles.h"
#include "files/FileNames.h"
#include "speech/Languages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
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
        names << files::LastName(path).String();
    return names.join(QStringLiteral(", "));
}

// Ends a run that stops before recording: --help or --version on standard output, a refusal
// on standard error.
int Tell(const Ending &ending)
{
    if (!ending.output.isEmpty())
        std::fputs(ending.output.constData(), stdout);
    if (ending.code != 0)
        Say(ending.error);
    return ending.code;
}

// What standard output gets: the folder, then the name of each file made in it.
void ListFiles(const files::Path &folder, const QStringList &paths)
{
    QByteArray listing = "Folder: " + folder.Bytes() + '\n';
    for (const QString &path : paths)
        listing += "  " + files::LastName(path).Bytes() + '\n';
    std::fwrite(listing.constData(), 1, static_cast<size_t>(listing.size()), stdout);
    std::fflush(stdout);
}

// The first line of a stopped run's report. cutAtLine is where reading was stopped, 0 when it
// had reached the end.
void SayStopped(int signal, int cutAtLine, int lines)
{
    if (cutAtLine > 0)
        Say(QStringLiteral("stopped by %1 at line %2 of %3").arg(SignalName(signal)).arg(cutAtLine).arg(lines));
    else
        Say(QStringLiteral("stopped by %1 after the whole text was read").arg(SignalName(signal)));
}

// A file a stop closed is whole; cut: it ends where reading stopped, not where its text does.
void SayComplete(const QString &path, bool cut)
{
    Say((cut ? QStringLiteral("%1 is complete but ends where reading stopped") : QStringLiteral("%1 is complete"))
            .arg(files::LastName(path).String()));
}

// What a stopped run leaves: the files finished, the one cut short, and files that stayed WAV.
// made is as SoundFilesMade gives it.
void TellWhatWasFinished(const reader::Recorder &recorder, const QStringList &made, int signal, int cutAtLine,
                         int lines)
{
    SayStopped(signal, cutAtLine, lines);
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
    const QString cut = recorder.fileSet.EndsWhereReadingStopped(whole.last()) ? whole.takeLast() : QString();
    if (!whole.isEmpty())
        Say(QStringLiteral("finished: %1 file(s), %2 to %3")
                .arg(whole.size())
                .arg(files::LastName(whole.first()).String(), files::LastName(whole.last()).String()));
    if (!cut.isEmpty())
        SayComplete(cut, true);
    if (!keptWave.isEmpty())
        Say(QStringLiteral("not converted, so they stay WAV files: %1").arg(Names(keptWave)));
}

// The folders that making folder would create, outermost first. folder is absolute.
QList<files::Path> MissingFolders(const files::Path &folder)
{
    QList<files::Path> missing;
    for (files::Path d = files::AbsolutePath(folder); !files::Exists(d); d = files::FolderOf(d)) {
        missing.prepend(d);
        if (files::FolderOf(d) == d)
            break;
    }
    return missing;
}

// Makes folder with its parents and proves that a file can be made in it. A folder that cannot
// be written into goes again, with the outer folders made for it.
bool MakeWritableFolder(const files::Path &folder)
{
    const QList<files::Path> made = MissingFolders(folder);
    bool writable = files::MakePath(folder);
    if (writable) {
        const files::ReachablePath probePath(folder, QStringLiteral(".velnor-probe-XXXXXX"));
        QTemporaryFile probe(probePath.Path());
        writable = probe.open();
    }
    // MakePath may have made the outer folders before a name too long or a folder not writable
    // stopped it.
    if (!writable)
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            files::RemoveFolder(*it);
    return writable;
}

// The cover's bytes when it is a JPEG or PNG image; otherwise *problem says what is wrong.
QByteArray ReadCover(const files::Path &path, QString *problem)
{
    QFile file;
    if (!files::IsFile(path) || !files::OpenFile(file, path, QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read the cover %1").arg(path.String());
        return {};
    }
    const QByteArray image = file.readAll();
    if (!image.startsWith("\xFF\xD8\xFF") && !image.startsWith("\x89PNG\r\n\x1a\n")) {
        *problem = QStringLiteral("the cover %1 is not a JPEG or PNG image").arg(path.String());
        return {};
    }
    return image;
}

// The folder the files go into: --to, else MP3 + the file's name here.
files::Path RecordingFolder(const RecordOptions &options)
{
    if (options.to)
        return files::AbsolutePath(*options.to);
    const QString mp3Name = QStringLiteral("MP3") + files::LastName(options.file).String();
    const files::Path here = files::CurrentFolder();
    return files::AbsolutePath(files::JoinPath(here, files::FitName(mp3Name, files::NameMaxBytes(here))));
}

// The book's file name: its title, without what a file name cannot hold.
QString BookFileName(const QString &title, const QString &extension, const files::Path &folder)
{
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('_')); // not hidden
    return files::FitName(name, files::NameMaxBytes(folder) - static_cast<int>(extension.size()) - 5) + extension;
}

// One file recorded: the editor's logic behind a window nobody sees, set up as the options say.
// A step that may refuse gives the run's exit code when the run ends there.
class BatchRun {
public:
    BatchRun(const RecordOptions &options, const files::Path &folder, espeak::EspeakVoiceFactory &voices,
             StopSignals &stops)
        : options_(options), folder_(folder), voices_(voices), stops_(stops), v_(window_, voices)
    {
        v_.bookReader = &bookParser_;
        window_.Attach(&v_);
        v_.Load(QCoreApplication::applicationDirPath(), files::Path());
    }

    // The recorder set, the file loaded, the book's writer chosen; the last chance for a stop
    // before anything is made.
    std::optional<int> SetUp(const QByteArray &cover);
    // The folder made, and kept from mixing two sets of one book.
    std::optional<int> PrepareFolder();
    // Reads the whole text into the recorder, or until a stop signal.
    void Record();
    // What was made, on standard output; how it went, on standard error; the exit code.
    int Report() const { return options_.OneFile() ? ReportBook() : ReportSet(); }

private:
    std::optional<int> SetUpRecorder();
    std::optional<int> LoadText();
    std::optional<int> SetUpBook(const QByteArray &cover);
    void StopReading();
    void StopEncoders();
    int ReportBook() const;
    int ReportSet() const;
    QStringList ListedFiles(const QStringList &made) const;

    const RecordOptions &options_;
    const files::Path folder_;
    espeak::EspeakVoiceFactory &voices_;
    StopSignals &stops_;
    HeadlessWindow window_;
    Velnor v_;
    books::BookParser bookParser_;
    std::optional<Progress> progress_;
    int stoppedAt_ = 0; // the line reading was stopped at, 0 when it was not
};

std::optional<int> BatchRun::SetUp(const QByteArray &cover)
{
    if (const std::optional<int> refused = SetUpRecorder())
        return refused;
    if (const std::optional<int> refused = LoadText())
        return refused;
    if (options_.OneFile())
        if (const std::optional<int> refused = SetUpBook(cover))
            return refused;
    if (v_.editor.lines.IsEmpty())
        return Fail(QStringLiteral("%1 holds no text to record").arg(options_.file.String()));
    QCoreApplication::processEvents();
    if (const int signal = stops_.Signal()) {
        Say(QStringLiteral("stopped by %1 before recording began; nothing was recorded").arg(SignalName(signal)));
        return 128 + signal;
    }
    return std::nullopt;
}

std::optional<int> BatchRun::SetUpRecorder()
{
    reader::Recorder &recorder = v_.recorder;
    recorder.fileSet.tagger = taglib::MakeTagLibTagger();
    recorder.SetResume(options_.resume);
    recorder.SetRecordWave(options_.wave);
    if (!options_.OneFile() && !recorder.recordWave && recorder.encoders.EncoderPath().isEmpty())
        return Fail(QStringLiteral("the MP3 encoder lame is neither in %1 nor on PATH; install lame or use --wave")
                        .arg(v_.appDir));
    recorder.SetMp3Quality(options_.quality.value);
    recorder.SetQuickRecord(true);
    recorder.SetRecordingFolder(folder_.String());
    v_.chapters.SetVerseFilterSilently(options_.verseFilter);
    v_.chapters.SetChapterPhrase(options_.chapterPhrase);
    if (options_.voice == QLatin1String("mike"))
        v_.speech.SetMainVoice(v_.speech.mikeIndex);
    else if (options_.voice == QLatin1String("sam"))
        v_.speech.SetMainVoice(v_.speech.samIndex);
    v_.speech.SetRate(options_.rate.value);
    v_.reader.SetBreathSize(options_.breath.value);

    bool ok = false;
    const qint64 maxWavBytes = qEnvironmentVariable(kMaxWavBytesVariable).toLongLong(&ok);
    if (ok && maxWavBytes > 0)
        recorder.LimitSoundFileBytes(maxWavBytes);
    return std::nullopt;
}

// The file as the document, and the book's title, author and language.
std::optional<int> BatchRun::LoadText()
{
    const QString &given = options_.file.String();
    const files::Path file = files::AbsolutePath(options_.file);
    // A file read only in part, or not text at all, is not recorded: nothing is made of it.
    if (!v_.files.LoadFile(file))
        return Fail(v_.files.loadError.isEmpty() ? QStringLiteral("cannot read %1").arg(given) : v_.files.loadError);
    if (v_.files.loadedNotText)
        return Fail(QStringLiteral("%1 does not look like text; nothing was recorded").arg(given));
    // What is given here wins over what a book says of itself; a text is named after its file.
    v_.files.NameDocument(file);
    if (options_.title)
        v_.book.title = *options_.title;
    if (options_.author)
        v_.book.author = *options_.author;
    if (options_.language) {
        // Over whatever the book says of itself: the user knows better.
        const QList<platform::Language> known =
            v_.speech.voice ? v_.speech.voice->Languages() : QList<platform::Language>{};
        v_.book.language = speech::FindLanguage(*options_.language, known);
        if (v_.book.language.isEmpty())
            return Fail(QStringLiteral("--language %1 is not a language eSpeak NG reads (see espeak-ng --voices)")
                            .arg(*options_.language));
    }
    return std::nullopt;
}

// The writer of a book in one file, its name and its cover.
std::optional<int> BatchRun::SetUpBook(const QByteArray &cover)
{
    reader::Recorder &recorder = v_.recorder;
    const auto format = options_.format == QLatin1String("m4b") ? ffmpeg::BookFormat::M4b : ffmpeg::BookFormat::Mp3;
    const int bitRate = format == ffmpeg::BookFormat::M4b
                            ? kBookAacBitRate
                            : reader::QualitySettings(options_.quality.value).maxBitRate * 1000;
    recorder.book.sink = ffmpeg::MakeBookSink(format, voices_.SampleRate(), bitRate);
    recorder.book.path =
        files::JoinPath(folder_, BookFileName(v_.book.title, ffmpeg::BookExtension(format), folder_)).String();
    recorder.book.cover = cover;
    // A book already there is the user's: never replaced without a word.
    if (files::Exists(recorder.book.path))
        return Fail(QStringLiteral("%1 is already there; remove it or record into another folder").arg(recorder.book.path));
    return std::nullopt;
}

std::optional<int> BatchRun::PrepareFolder()
{
    // The folder only once everything else is known to be there: a refusal leaves nothing behind.
    if (!MakeWritableFolder(folder_))
        return Fail(QStringLiteral("cannot write into the folder %1").arg(folder_.String()));
    const reader::Recorder &recorder = v_.recorder;
    if (recorder.resume) {
        // What a killed run of this book in one file left half-written goes; the recorder
        // removes Velnor's other half-written copies as it looks through the folder.
        for (const ffmpeg::BookFormat format : {ffmpeg::BookFormat::M4b, ffmpeg::BookFormat::Mp3})
            files::RemoveFile(files::JoinPath(
                folder_, BookFileName(v_.book.title, ffmpeg::BookExtension(format), folder_) + QStringLiteral(".part")));
        return std::nullopt;
    }
    // A new set is never mixed into one made before: that takes --resume.
    const QStringList earlier = recorder.EarlierSet(folder_.String());
    if (earlier.isEmpty())
        return std::nullopt;
    Say(QStringLiteral("%1 already holds %2 file(s) of %3: %4")
            .arg(folder_.String())
            .arg(earlier.size())
            .arg(recorder.fileSet.BookTitle(), earlier.join(QStringLiteral(", "))));
    // A book in one file is made whole or not at all: it cannot go on with a set.
    if (options_.OneFile())
        return Fail(QStringLiteral("--format %1 makes the book anew in one file and cannot go on with that "
                                   "recording; to make it, use an empty folder (--to)")
                        .arg(options_.format));
    return Fail(QStringLiteral("to go on with that recording give --resume; to make a new one, use an empty "
                               "folder (--to)"));
}

void BatchRun::Record()
{
    // The reader's questions, answered as the options say.
    window_.answerMessage = [this](const QString &text, int buttons) {
        if (text == QLatin1String(kSeparateFilesQuestion))
            return options_.perBook ? platform::AnswerNo : platform::AnswerYes;
        return buttons == platform::ButtonsOk ? platform::AnswerOk : platform::AnswerYes;
    };
    v_.recorder.SetRecorderOn(true);
    v_.editor.GoToLine(1);
    progress_.emplace(v_);
    stops_.onFirst = [this] { StopReading(); };
    stops_.onAgain = [this] { StopEncoders(); };
    v_.reader.StartStopReading();
    while (v_.reader.readingActive)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    progress_->Finish();
    // Every conversion has settled: a later signal has nothing left to stop.
    stops_.onFirst = nullptr;
    stops_.onAgain = nullptr;
}

// The first stop signal: reading ends, and the file under way is closed.
void BatchRun::StopReading()
{
    if (!v_.reader.readingActive)
        return; // the end came first; its conversions are finishing
    stoppedAt_ = v_.editor.currentLine;
    Say(options_.OneFile() ? QStringLiteral("stopping: finishing the book with what was read")
        : v_.recorder.recordWave
            ? QStringLiteral("stopping: closing the current file")
            : QStringLiteral("stopping: closing the current file and finishing the conversions under way "
                             "(stop again to end the encoders at once)"));
    v_.reader.StartStopReading();
}

// A later stop signal: the encoders end at once, and their files stay WAV files.
void BatchRun::StopEncoders()
{
    if (options_.OneFile())
        return;
    if (!v_.recorder.encoders.pending.empty())
        Say(QStringLiteral("stopping the MP3 encoders; their files stay WAV files"));
    v_.recorder.encoders.Abandon();
}

// The end of a one-file book: the book named, or why it is not there.
int BatchRun::ReportBook() const
{
    const reader::Recorder &recorder = v_.recorder;
    const bool made = recorder.FailedFile().isEmpty() && files::Exists(recorder.book.path);
    if (made)
        ListFiles(files::FolderOf(recorder.book.path), {recorder.book.path});
    if (!recorder.FailedFile().isEmpty()) {
        const QString why = recorder.book.sink->Error();
        return Fail(QStringLiteral("cannot write the book %1%2; nothing of it is left")
                        .arg(recorder.FailedFile(), why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
    }
    if (const int signal = stops_.Signal()) {
        // A signal after the whole text was read cut nothing short.
        SayStopped(signal, stoppedAt_, v_.editor.lines.Count());
        if (made)
            SayComplete(recorder.book.path, stoppedAt_ > 0);
        return 128 + signal;
    }
    if (!made)
        return Fail(QStringLiteral("no book could be made at %1").arg(recorder.book.path));
    Say(QStringLiteral("recorded %1 into %2 (%3)")
            .arg(files::LastName(options_.file).String(), recorder.book.path, Duration(progress_->Seconds())));
    return 0;
}

// The end of a set of chapter files: each whole file and its playlist named, what failed.
int BatchRun::ReportSet() const
{
    const reader::Recorder &recorder = v_.recorder;
    const QStringList made = recorder.FilesMade();
    ListFiles(folder_, ListedFiles(made));
    const bool writeFailed = !recorder.FailedFile().isEmpty();
    if (writeFailed)
        Say(QStringLiteral("cannot write the %1 %2; the disk may be full")
                .arg(recorder.FailedFile().endsWith(QLatin1String(".m3u8")) ? QStringLiteral("book playlist")
                                                                          : QStringLiteral("sound file"),
                     recorder.FailedFile()));
    if (const int signal = stops_.Signal()) {
        TellWhatWasFinished(recorder, made, signal, stoppedAt_, v_.editor.lines.Count());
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
        return Fail(QStringLiteral("no sound file could be made in %1").arg(folder_.String()));
    const qsizetype complete = made.size() - made.count(QString());
    Say(QStringLiteral("recorded %1 into %2 %3 file(s) in %4 (%5)")
            .arg(files::LastName(options_.file).String())
            .arg(complete)
            .arg(recorder.recordWave ? QStringLiteral("WAV") : QStringLiteral("MP3"))
            .arg(folder_.String(), Duration(progress_->Seconds())));
    return 0;
}

// The set's files that are there: each whole sound file with its playlist, then the book's
// playlist.
QStringList BatchRun::ListedFiles(const QStringList &made) const
{
    const reader::Recorder &recorder = v_.recorder;
    QStringList listed;
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString playlist = reader::WithExtension(recorder.fileSet.soundFiles[i], QStringLiteral(".m3u"));
        for (const QString &path : {made[i], playlist})
            if (!path.isEmpty() && files::Exists(path))
                listed << path;
    }
    if (!recorder.fileSet.bookPlaylistPath.isEmpty())
        listed << recorder.fileSet.bookPlaylistPath;
    return listed;
}

// Reads the options, checks them, makes the folder, records, and tells how it went.
int Run(const QStringList &arguments, StopSignals &stops)
{
    RecordOptions options;
    std::optional<Ending> ending = ParseOptions(arguments, &options);
    if (!ending)
        ending = CheckOptions(options);
    if (ending)
        return Tell(*ending);
    QByteArray cover;
    if (options.cover) {
        QString problem;
        cover = ReadCover(*options.cover, &problem);
        if (cover.isEmpty())
            return Fail(problem);
    }
    const files::Path folder = RecordingFolder(options);
    // Nothing is heard: the main voice's speech is taken at once and dropped.
    espeak::EspeakVoiceFactory voices(QStringLiteral("instant"), qEnvironmentVariable("VELNOR_SPEECH_LOG"));
    if (!voices.IsReady())
        return Fail(QStringLiteral("the speech engine could not be started"));
    BatchRun run(options, folder, voices, stops);
    if (const std::optional<int> refused = run.SetUp(cover))
        return *refused;
    if (const std::optional<int> refused = run.PrepareFolder())
        return *refused;
    run.Record();
    return run.Report();
}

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

} // namespace headless

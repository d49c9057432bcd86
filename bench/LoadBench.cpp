// Loads text files the way File Open does and prints the median speed and the peak memory,
// next to vim loading the same file. Each load runs in a child process of its own, so that
// its peak resident memory (the child's maxrss) belongs to that load alone. The real program
// (velnor beside this benchmark, or --program PATH) is measured too: started on the offscreen
// platform with the file on its command line, timed from "Opening file" to "File is loaded" in
// its speech log, its peak memory (VmHWM) read while it holds the file.
//
//   velnor_load_bench [--runs N] [--program PATH] [FILE...]
//
// Without files: a generated 100 MB text of about 2 million lines of words (CR LF) and, as a
// real text, vim's own version8.txt when it is there.
#include "FakeVoice.h"
#include "FakeWindow.h"
#include "app/Velnor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double seconds = 0;      // the load itself (for vim: the whole process)
    double wallSeconds = 0;  // the whole child process
    long peakKiB = 0;
};

// Child: one load through LoadFile with the scripted window; prints the seconds it took.
int LoadOnce(const QString &path, const QString &folder)
{
    fakes::FakeWindow window;
    fakes::FakeVoiceFactory voices;
    Velnor v(window, voices);
    v.appDir = folder;
    QElapsedTimer timer;
    timer.start();
    v.files.LoadFile(path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %d\n", seconds, v.editor.lines.Count());
    return v.editor.lines.IsEmpty() ? 1 : 0;
}

// Runs argv in a child and returns its wall time and peak resident memory.
Sample RunChild(const std::vector<std::string> &args, bool timedByChild)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string out;
    char buf[256];
    ssize_t got;
    while ((got = read(pipeFds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Sample s;
    s.wallSeconds = wall.nsecsElapsed() / 1e9;
    s.seconds = timedByChild ? std::atof(out.c_str()) : s.wallSeconds;
    s.peakKiB = usage.ru_maxrss;
    return s;
}

// The whole program on one file: its load time from its speech log and its peak resident
// memory while it holds the file.
Sample RunProgram(const std::string &program, const QString &file, const QString &folder)
{
    const QString log = QDir(folder).filePath(QStringLiteral("speech.log"));
    QFile::remove(log);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("VELNOR_AUDIO", "silent", 1);
        setenv("VELNOR_SPEECH_LOG", log.toLocal8Bit().constData(), 1);
        const std::string path = file.toStdString();
        execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    Sample s;
    QElapsedTimer waited;
    waited.start();
    double opening = -1, loaded = -1;
    while (loaded < 0 && waited.elapsed() < 120000) {
        usleep(20000);
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() < 6)
                continue;
            if (fields[5] == "Opening file")
                opening = fields[0].toDouble();
            else if (fields[5] == "File is loaded")
                loaded = fields[0].toDouble();
        }
    }
    usleep(300000); // the line window filled and shown after the load
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                s.peakKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    s.seconds = s.wallSeconds = loaded >= 0 && opening >= 0 ? (loaded - opening) / 1000.0 : 0;
    return s;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

// About 100 MB of lines of words, each ended by CR LF.
QString Generate(const QString &folder)
{
    static const char *const words[] = {"the", "and", "of", "to", "in", "that", "he", "shall", "unto", "for",
                                        "his", "a", "they", "be", "is", "him", "not", "them", "it", "with",
                                        "all", "thou", "thy", "was", "which", "my", "said", "their", "have", "will",
                                        "beginning", "created", "heaven", "earth", "darkness", "waters", "light"};
    const QString path = QDir(folder).filePath(QStringLiteral("generated-100MB.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator random(42);
    QByteArray chunk;
    qint64 written = 0;
    int line = 0;
    while (written < 100LL * 1000 * 1000) {
        ++line;
        chunk += "Book" + QByteArray::number(line / 1000) + ":" + QByteArray::number(line % 1000);
        const int count = 4 + static_cast<int>(random.bounded(8));
        for (int i = 0; i < count; ++i) {
            chunk += ' ';
            chunk += words[random.bounded(int(std::size(words)))];
        }
        chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            written += f.write(chunk);
            chunk.clear();
        }
    }
    written += f.write(chunk);
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--load"))
        return LoadOnce(args[2], args[3]);

    int runs = 5;
    QStringList files;
    QString program = QDir(app.applicationDirPath()).filePath(QStringLiteral("../velnor"));
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--program") && i + 1 < args.size())
            program = args[++i];
        else
            files << args[i];
    }
    QTemporaryDir tmp;
    if (files.isEmpty()) {
        std::fprintf(stderr, "Generating 100 MB of text in %s ...\n", qPrintable(tmp.path()));
        files << Generate(tmp.path());
        const QString book = QStringLiteral("/usr/share/vim/vim90/doc/version8.txt");
        if (QFileInfo::exists(book))
            files << book;
    }
    const QString vim = QStandardPaths::findExecutable(QStringLiteral("vim"));
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    // The resident memory of a child that loads nothing: the program's own floor.
    const QString emptyFile = QDir(tmp.path()).filePath(QStringLiteral("one-line.txt"));
    {
        QFile f(emptyFile);
        f.open(QIODevice::WriteOnly);
        f.write("x\r\n");
    }
    const long floorKiB = RunChild({self, "--load", emptyFile.toStdString(), tmp.path().toStdString()}, true).peakKiB;
    std::printf("program floor (a one-line file): %.1f MB resident\n", floorKiB / 1024.0);
    const bool haveProgram = QFileInfo(program).isExecutable();
    if (haveProgram)
        std::printf("velnor window floor (a one-line file): %.1f MB VmHWM\n",
                    RunProgram(program.toStdString(), emptyFile, tmp.path()).peakKiB / 1024.0 * 1.048576);
    std::printf("\n");
    std::printf("%-40s %10s %12s %12s %12s %12s\n", "file", "MB", "who", "MB/s", "peak MB", "peak/size");

    for (const QString &file : files) {
        const double mb = QFileInfo(file).size() / 1e6;
        const std::string name = QFileInfo(file).fileName().toStdString();
        auto report = [&](const char *who, const std::vector<Sample> &samples, bool wall = false) {
            std::vector<double> speeds, peaks;
            for (const Sample &s : samples) {
                speeds.push_back(mb / (wall ? s.wallSeconds : s.seconds));
                peaks.push_back(s.peakKiB / 1024.0 * 1.048576); // KiB -> MB
            }
            const double peak = Median(peaks);
            std::printf("%-40s %10.1f %12s %12.0f %12.1f %12.2f\n", name.c_str(), mb, who, Median(speeds), peak,
                        peak / mb);
        };
        std::vector<Sample> velnor;
        for (int r = 0; r < runs; ++r)
            velnor.push_back(RunChild({self, "--load", file.toStdString(), tmp.path().toStdString()}, true));
        report("velnor", velnor);
        report("velnor+start", velnor, true); // with the process's start and end, as vim is timed
        std::vector<Sample> window;
        if (haveProgram) {
            for (int r = 0; r < runs; ++r)
                window.push_back(RunProgram(program.toStdString(), file, tmp.path()));
            report("velnor window", window); // VmHWM of the whole program, its load time
        }
        if (!vim.isEmpty()) {
            std::vector<Sample> vims;
            for (int r = 0; r < runs; ++r)
                vims.push_back(RunChild({vim.toStdString(), "-u", "NONE", "-i", "NONE", "-n", "-es", "-c", "q!",
                                         file.toStdString()},
                                        false));
            report("vim", vims);
            if (haveProgram) {
                std::vector<double> windowSeconds, vimSeconds;
                for (const Sample &w : window)
                    windowSeconds.push_back(w.seconds);
                for (const Sample &v : vims)
                    vimSeconds.push_back(v.seconds);
                std::printf("%-40s %10s %12s %12.2fx vim's speed (load %.3f s, vim %.3f s)\n", name.c_str(), "",
                            "window", Median(vimSeconds) / Median(windowSeconds), Median(windowSeconds),
                            Median(vimSeconds));
            }
        }
    }
    if (vim.isEmpty())
        std::printf("\n(vim is not installed: apt-get install vim for the comparison)\n");
    return 0;
}

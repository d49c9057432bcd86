// The outside programs the recorder starts (its MP3 encoders), on QProcess: the
// platform::ProcessLauncher contract's one implementation.

#include "platform/Process.h"

#include "files/FileNames.h"

#include <QProcess>
#include <algorithm>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kKillWaitMs = 5000;

class QtProcess : public Process {
public:
    QtProcess() = default;
    ~QtProcess() override
    {
        if (process_.state() != QProcess::NotRunning)
            Kill();
    }
    bool Start(const QString &program, const QStringList &args, const QString &workingDir)
    {
        process_.setProgram(program);
        process_.setArguments(args);
        if (!workingDir.isEmpty())
            process_.setWorkingDirectory(workingDir);
        // Nobody reads the encoder's chatter; a full pipe would stall it.
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        // QProcess hands every argument over as UTF-8, which would change a file name's byte
        // that is not UTF-8: such arguments are made ready here as their own bytes, and the
        // child starts the program with them itself.
        if (std::any_of(args.begin(), args.end(), [](const QString &a) { return files::HasForeignBytes(a); }))
            rawArgs_ = std::make_shared<RawArguments>(program, args);
        process_.setChildProcessModifier([parent = getpid(), raw = rawArgs_] {
            // Ctrl+C at the terminal goes to our process group: the encoder stays out of it, so
            // that the file it works on can be finished; it ends when we do, whatever ends us.
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            if (raw) {
                execv(raw->pointers[0], raw->pointers.data());
                _exit(127); // as a shell says a program could not be run
            }
        });
        process_.start();
        return process_.waitForStarted(kStartWaitMs);
    }
    bool Finished() override
    {
        // Polling with no wait also works where no event loop runs between the calls.
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(0);
    }
    bool Succeeded() override
    {
        return Finished() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool WaitForFinished(int ms) override
    {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(ms);
    }
    void Kill() override
    {
        process_.kill();
        process_.waitForFinished(kKillWaitMs);
    }

private:
    // A program and its arguments as bytes, ready before the fork: the child may not allocate.
    struct RawArguments {
        RawArguments(const QString &program, const QStringList &args)
        {
            bytes.push_back(files::NameBytes(program));
            for (const QString &a : args)
                bytes.push_back(files::NameBytes(a));
            for (QByteArray &b : bytes)
                pointers.push_back(b.data());
            pointers.push_back(nullptr);
        }
        std::vector<QByteArray> bytes;
        std::vector<char *> pointers;
    };

    QProcess process_;
    std::shared_ptr<RawArguments> rawArgs_;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    std::unique_ptr<Process> Start(const QString &program, const QStringList &args,
                                   const QString &workingDir) override
    {
        auto process = std::make_unique<QtProcess>();
        if (!process->Start(program, args, workingDir))
            return nullptr;
        return process;
    }
};

} // namespace

std::unique_ptr<ProcessLauncher> MakeQtProcessLauncher() { return std::make_unique<QtProcessLauncher>(); }

} // namespace platform

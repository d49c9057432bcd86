#pragma once
// Scripted outside programs: each started process ends after a set number of polls with a
// set exit code and, on a clean exit, leaves the file named by its last argument: the whole
// MP3 file of the WAV file named before it, as the encoder leaves it.

#include "Mp3Fixture.h"
#include "platform/Process.h"

#include <QFile>
#include <memory>
#include <vector>

namespace fakes {

struct ProcessScript {
    int exitCode = 0;
    bool writesOutput = true;
    int pollsToFinish = 1; // Finished/WaitForFinished calls before it ends; -1: never
    bool failsToStart = false;
    bool cutsOutputShort = false; // exits 0, but its MP3 file lacks its end
};

struct ProcessRecord {
    QString program;
    QStringList args;
    QString workingDir;
    bool killed = false;
};

struct ProcessBook {
    std::vector<ProcessRecord> started;
    int running = 0;
    int mostRunning = 0;
};

class FakeProcess : public platform::Process {
public:
    FakeProcess(std::shared_ptr<ProcessBook> book, std::size_t index, ProcessScript script)
        : book_(std::move(book)), index_(index), script_(script), left_(script.pollsToFinish)
    {
    }
    bool Finished() override
    {
        if (!done_ && left_ >= 0 && --left_ <= 0)
            End(script_.exitCode);
        return done_;
    }
    bool Succeeded() override { return Finished() && exitCode_ == 0; }
    bool WaitForFinished(int) override { return Finished(); }
    void Kill() override
    {
        book_->started[index_].killed = true;
        if (!done_)
            End(-1);
    }

private:
    void End(int code)
    {
        done_ = true;
        exitCode_ = code;
        --book_->running;
        const QStringList &args = book_->started[index_].args;
        if (code == 0 && script_.writesOutput && args.size() >= 2) {
            if (script_.cutsOutputShort) {
                // A full disk: the encoder's last write failed, and it still exits 0.
                const QByteArray whole = MakeMp3({.samples = 22050});
                QFile out(args.last());
                if (out.open(QIODevice::WriteOnly))
                    out.write(whole.left(whole.size() - 100));
            } else {
                WriteWholeMp3For(args.at(args.size() - 2), args.last());
            }
        }
    }

    std::shared_ptr<ProcessBook> book_;
    std::size_t index_;
    ProcessScript script_;
    int left_;
    bool done_ = false;
    int exitCode_ = 0;
};

class FakeProcessLauncher : public platform::ProcessLauncher {
public:
    std::unique_ptr<platform::Process> Start(const QString &program, const QStringList &args,
                                             const QString &workingDir) override
    {
        if (script.failsToStart)
            return nullptr;
        book->started.push_back({program, args, workingDir});
        book->mostRunning = qMax(book->mostRunning, ++book->running);
        return std::make_unique<FakeProcess>(book, book->started.size() - 1, script);
    }

    ProcessScript script;
    std::shared_ptr<ProcessBook> book = std::make_shared<ProcessBook>();
};

} // namespace fakes

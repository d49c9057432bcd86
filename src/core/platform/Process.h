#pragma once
// Outside programs (the MP3 encoder) as the editor sees them: started with an argument list,
// never through a shell, and watched until they exit.

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A started program. Every call returns at once unless it says it waits.
class Process {
public:
    virtual ~Process() = default; // a program still running is stopped
    // True once the program has ended (normally or not).
    virtual bool Finished() = 0;
    // True when it ended by itself with exit code 0; false while it runs.
    virtual bool Succeeded() = 0;
    // Waits up to ms for the program to end; true when it has.
    virtual bool WaitForFinished(int ms) = 0;
    // Stops the program and waits for it to go.
    virtual void Kill() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts program with args (each one argument, as given) in workingDir (empty: ours),
    // with its output discarded; nullptr when it could not be started.
    virtual std::unique_ptr<Process> Start(const QString &program, const QStringList &args,
                                           const QString &workingDir) = 0;
};

// The launcher on QProcess (reader/QtProcess.cpp).
std::unique_ptr<ProcessLauncher> MakeQtProcessLauncher();

} // namespace platform

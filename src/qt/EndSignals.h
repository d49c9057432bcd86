#pragma once
// SIGTERM and SIGHUP (a logout, a service manager, kill) end the window program the way closing
// its window does, so that a recording's sound files are finished rather than cut off. The
// handler only writes into a pipe; the event loop does the rest.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qtui {

class EndSignals {
public:
    // onSignal runs from the event loop at the first such signal; later ones are ignored
    // while it runs, so the files it finishes are not cut off by a second one.
    explicit EndSignals(std::function<void()> onSignal);
    ~EndSignals();
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

private:
    static void Handler(int signal);
    void Drain();

    std::function<void()> onSignal_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    bool seen_ = false;
};

} // namespace qtui

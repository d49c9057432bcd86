/*
 * Turns SIGTERM and SIGHUP into a call from the event loop through a pipe. The handler writes the
 * signal's number as one byte, a socket notifier on the read end wakes the loop, and Drain empties
 * the pipe and runs onSignal once. The handler's only state is writeEnd: the constructor sets it,
 * and the destructor clears it before the pipe closes.
 */
#include "EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qtui {

namespace {
const int kEndSignals[] = {SIGTERM, SIGHUP};
int writeEnd = -1; // the handler's only state: async-signal-safe to use
} // namespace

EndSignals::EndSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal))
{
    // Non-blocking, so that a full pipe never stalls the handler, and Drain's read loop stops once
    // the pipe is empty.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default: the program ends as before
    writeEnd = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { Drain(); });
    struct sigaction action = {};
    action.sa_handler = &EndSignals::Handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals)
        sigaction(signal, &action, nullptr);
}

EndSignals::~EndSignals()
{
    for (int signal : kEndSignals)
        std::signal(signal, SIG_DFL);
    writeEnd = -1;
    notifier_.reset();
    if (pipe_[0] >= 0) {
        close(pipe_[0]);
        close(pipe_[1]);
    }
}

void EndSignals::Handler(int signal)
{
    // write can change errno under the interrupted code, so it is put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (writeEnd >= 0) {
        [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
    }
    errno = saved;
}

void EndSignals::Drain()
{
    unsigned char byte = 0;
    bool any = false;
    while (read(pipe_[0], &byte, 1) == 1)
        any = true;
    // seen_ lets only the first signal run onSignal; later bytes are read and dropped.
    if (!any || seen_)
        return;
    seen_ = true;
    if (onSignal_)
        onSignal_();
}

} // namespace qtui

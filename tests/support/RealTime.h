#pragma once
// Real-time scheduling as the engine's tests and benchmarks see it.

#include <QDir>
#include <QString>
#include <pthread.h>
#include <sched.h>
#include <set>
#include <thread>

namespace fakes {

// The process's threads that run at a real-time policy now.
inline std::set<pid_t> RealTimeThreads()
{
    std::set<pid_t> found;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const int policy = sched_getscheduler(task.toInt());
        if (policy == SCHED_RR || policy == SCHED_FIFO)
            found.insert(task.toInt());
    }
    return found;
}

// Whether this process may raise a thread to real-time priority (root, or an audio group's grant).
inline bool RealTimeGrantable()
{
    bool granted = false;
    std::thread probe([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        granted = pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
    });
    probe.join();
    return granted;
}

} // namespace fakes

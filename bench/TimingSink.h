#pragma once
// A speaker stand-in for measurements: plays at real-time pace like a sound card and notes
// when samples arrive.

#include "Sinks.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Arrivals {
    std::atomic<long long> first{0}; // ns since epoch of the first write after Reset, 0 = none
    std::atomic<long long> last{0};  // ns of the latest write
    void Reset()
    {
        first = 0;
        last = 0;
    }
};

inline long long Now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Waits up to limitMs for the first sample of the speech started after Reset, letting events
// run; milliseconds from start, or -1 when none came.
inline double WaitFirstSample(Arrivals &arrivals, long long start, long long limitMs = 2000)
{
    const long long limit = Now() + limitMs * 1'000'000LL;
    while (arrivals.first == 0 && Now() < limit)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return arrivals.first == 0 ? -1.0 : (arrivals.first - start) / 1e6;
}

class TimingSink : public espeak::Sink {
public:
    TimingSink(std::shared_ptr<Arrivals> arrivals, int sampleRate) : arrivals_(std::move(arrivals)), pacer_(sampleRate) {}
    void Write(const int16_t *samples, std::size_t count) override
    {
        if (count == 0)
            return;
        const long long now = Now();
        long long none = 0;
        arrivals_->first.compare_exchange_strong(none, now);
        arrivals_->last = now;
        pacer_.Write(samples, count);
    }
    void Drain() override { pacer_.Drain(); }
    void Flush() override { pacer_.Flush(); }

private:
    std::shared_ptr<Arrivals> arrivals_;
    espeak::SilentSink pacer_;
};

inline void Report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * (ms.size() - 1) + 0.5))]; };
    std::printf("%-40s n=%zu  median %.2f ms  p95 %.2f ms  max %.2f ms\n", what, ms.size(), at(0.5), at(0.95), ms.back());
}

} // namespace bench

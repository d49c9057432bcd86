// The window's thread while a long text is spoken, on one core, where real-time priority is
// granted (run as root, or with an RLIMIT_RTPRIO grant). The main thread stands in for a busy
// window's: at normal priority it works for 1 ms (reading the clock in a loop) and sleeps for
// 1 ms, over and over, and notes the longest time it was kept from running: the longest gap
// between two readings of the clock while working, or how late a wake came.
// The speaker plays at real-time pace with a 20 ms device buffer and counts dropouts (audio
// that arrived after what was before it had run out).
//
//   bench_rt_stall [--runs N] [--seconds S] [--words W] [--spin 0|1]
//
// --spin 1: the stand-in works all the time, never sleeping.
// Each run speaks W words (4,000) for S seconds (10), then stops the speech.

#include "EspeakVoiceFactory.h"
#include "RealTime.h"
#include "SpeechText.h"
#include "TimingSink.h"

#include <QCoreApplication>
#include <QDir>

#include <pthread.h>
#include <sched.h>

#include <cstring>
#include <mutex>
#include <thread>

using namespace bench;

namespace {

struct Dropouts {
    std::mutex mutex;
    int count = 0;
    double longestMs = 0;
};

// A sound card with a 20 ms buffer: a write that comes after the buffer ran dry mid-speech is a
// dropout. Drain and Flush end the speech, so the next write starts afresh.
class DropoutSink : public espeak::Sink {
public:
    DropoutSink(std::shared_ptr<Dropouts> dropouts, int sampleRate)
        : dropouts_(std::move(dropouts)), sampleRate_(sampleRate), pacer_(sampleRate, std::chrono::milliseconds(20))
    {
    }
    void Write(const int16_t *samples, std::size_t count) override
    {
        const Clock::time_point now = Clock::now();
        if (speaking_ && now > playedUntil_ + std::chrono::milliseconds(1)) {
            std::lock_guard lock(dropouts_->mutex);
            ++dropouts_->count;
            dropouts_->longestMs =
                std::max(dropouts_->longestMs, std::chrono::duration<double, std::milli>(now - playedUntil_).count());
        }
        speaking_ = true;
        playedUntil_ = std::max(playedUntil_, now) + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(double(count) / sampleRate_));
        pacer_.Write(samples, count);
    }
    void Drain() override
    {
        pacer_.Drain();
        speaking_ = false;
    }
    void Flush() override
    {
        speaking_ = false; // racy on purpose: a purge may count one dropout at most
        pacer_.Flush();
    }

private:
    std::shared_ptr<Dropouts> dropouts_;
    const int sampleRate_;
    espeak::SilentSink pacer_;
    bool speaking_ = false;
    Clock::time_point playedUntil_{};
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5, seconds = 10, words = 4000;
    bool spin = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--spin"))
            spin = std::atoi(argv[i + 1]) != 0;
        else if (!std::strcmp(argv[i], "--words"))
            words = std::max(1, std::atoi(argv[i + 1]));
    }
    // One core for every thread of the process, those started later included.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        std::perror("sched_setaffinity");
    QCoreApplication app(argc, argv);
    std::printf("one core; real-time priority %s\n", fakes::RealTimeGrantable() ? "granted" : "NOT granted");

    auto dropouts = std::make_shared<Dropouts>();
    espeak::EspeakVoiceFactory factory(
        [dropouts](int rate) { return std::make_unique<DropoutSink>(dropouts, rate); });
    auto voice = factory.CreateVoice();
    if (!voice)
        return 1;
    voice->Speak(QStringLiteral("warm up"), 0);
    const QString text = Prose(words);

    std::vector<double> stalls;
    for (int run = 0; run < runs; ++run) {
        {
            std::lock_guard lock(dropouts->mutex);
            dropouts->count = 0;
            dropouts->longestMs = 0;
        }
        double longest = 0;
        int realTime = 0;
        Clock::time_point before = Clock::now();
        const auto gap = [&](Clock::time_point after, double expectedMs) {
            longest = std::max(longest, std::chrono::duration<double, std::milli>(after - before).count() - expectedMs);
            before = after;
        };
        // Timed from before the call: the synthesis it wakes may take the core from the caller
        // at once, before the call even returns.
        voice->Speak(text, platform::SpeakAsync | platform::SpeakPurge);
        gap(Clock::now(), 0.0);
        const Clock::time_point end = before + std::chrono::seconds(seconds);
        while (before < end) {
            const Clock::time_point workEnd = before + std::chrono::milliseconds(1);
            while (before < workEnd)
                gap(Clock::now(), 0.0);
            if (!spin) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                gap(Clock::now(), 1.0);
            }
            const Clock::time_point after = before;
            if (realTime == 0 && after > end - std::chrono::seconds(seconds) / 2)
                realTime = static_cast<int>(fakes::RealTimeThreads().size());
        }
        voice->Speak(QString(), platform::SpeakAsync | platform::SpeakPurge);
        voice->WaitUntilDone(5000);
        stalls.push_back(longest);
        std::lock_guard lock(dropouts->mutex);
        std::printf("run %d: longest stall %.2f ms; dropouts %d (longest %.1f ms); real-time threads %d\n", run + 1,
                    longest, dropouts->count, dropouts->longestMs, realTime);
        std::fflush(stdout);
    }
    std::printf("window thread's longest stall over %d runs of %d words: median %.2f ms, max %.2f ms\n", runs, words,
                Median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}

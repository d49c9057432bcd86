/*
 * Keeps every sample written to a sink in a shared Capture, together with the time of the last
 * write and a count of drains, so a test can read what the engine produced. CaptureTo returns a
 * SinkFactory; each sink it makes, one per sample rate requested, appends to the same Capture.
 * When paced is set, each Write, Drain and Flush is also passed to a SilentSink built for that
 * rate, which supplies the playback pace. Readers use Count, Samples and Clear, which take the
 * same mutex as the writes.
 */
#pragma once
// A sink that keeps what it is given, with the time of each write, optionally at playback pace.

#include "Sinks.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace espeak::testing {

struct Capture {
    using Clock = std::chrono::steady_clock;
    // Guards all four fields, since the sink writes from whichever thread calls Write.
    std::mutex mutex;
    std::vector<int16_t> samples;
    Clock::time_point lastWrite{};
    int drains = 0;

    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return samples.size();
    }
    std::vector<int16_t> Samples()
    {
        std::lock_guard lock(mutex);
        // Returns a copy, so the caller can inspect it after the lock is released while writes go
        // on.
        return samples;
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        // Only the samples are cleared; lastWrite and drains keep their values.
        samples.clear();
    }
};

class CaptureSink : public Sink {
public:
    CaptureSink(std::shared_ptr<Capture> capture, int sampleRate, bool paced)
        : capture_(std::move(capture)), pacer_(paced ? std::make_unique<SilentSink>(sampleRate) : nullptr)
    {
    }
    void Write(const int16_t *samples, std::size_t count) override
    {
        {
            std::lock_guard lock(capture_->mutex);
            capture_->samples.insert(capture_->samples.end(), samples, samples + count);
            capture_->lastWrite = Capture::Clock::now();
        }
        // Pacing runs outside the lock, so the pacer's work never holds up readers of the capture.
        if (pacer_)
            pacer_->Write(samples, count);
    }
    void Drain() override
    {
        {
            std::lock_guard lock(capture_->mutex);
            ++capture_->drains;
        }
        if (pacer_)
            pacer_->Drain();
    }
    // Flush reaches only the pacer; samples already captured are kept.
    void Flush() override
    {
        if (pacer_)
            pacer_->Flush();
    }

private:
    std::shared_ptr<Capture> capture_;
    std::unique_ptr<SilentSink> pacer_;
};

inline SinkFactory CaptureTo(std::shared_ptr<Capture> capture, bool paced)
{
    // The lambda holds its own shared_ptr, so every sink it makes shares the same Capture and
    // keeps it alive.
    return [capture, paced](int sampleRate) { return std::make_unique<CaptureSink>(capture, sampleRate, paced); };
}

} // namespace espeak::testing

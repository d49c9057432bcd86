#pragma once
// The stock sinks behind VELNOR_AUDIO and the output files of recording voices.

#include "Sink.h"
#include "platform/BookSink.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

namespace espeak {

// Takes samples at once and forgets them.
class InstantSink : public Sink {
public:
    void Write(const int16_t *, std::size_t) override {}
    bool Discards() const override { return true; }
};

// Behaves like a sound card nobody listens to: samples are taken at the pace they would be
// played, with a small lead like a device buffer, so reading and waits take real time.
class SilentSink : public Sink {
public:
    explicit SilentSink(int sampleRate, std::chrono::milliseconds lead = std::chrono::milliseconds(40));
    void Write(const int16_t *samples, std::size_t count) override;
    void Drain() override;
    void Flush() override;

private:
    using Clock = std::chrono::steady_clock;
    // Sleeps until `until` or a Flush; false when flushed.
    bool SleepUntil(std::unique_lock<std::mutex> &lock, Clock::time_point until);

    const int sampleRate_;
    const std::chrono::milliseconds lead_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Clock::time_point playedUntil_{};
    unsigned long long flushes_ = 0;
};

// The largest data chunk whose RIFF size (36 + data) still fits in 32 bits.
constexpr std::uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - 36;

// A RIFF WAV file (16-bit mono PCM). The header sizes are brought up to date on every Drain
// and on Close, so the file is valid whenever the worker is idle.
class WavFileSink : public Sink {
public:
    // maxDataBytes: the most sound the file takes (the WAV format's limit; tests give less).
    WavFileSink(const QString &path, int sampleRate, std::uint64_t maxDataBytes = kMaxWavDataBytes);
    ~WavFileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    // True once a write, the header or the close has failed (a full disk): the file is
    // incomplete and gets no further samples.
    bool Failed() const { return failed_; }
    void Write(const int16_t *samples, std::size_t count) override;
    void Drain() override;
    // Completes the header and closes the file; later writes are dropped.
    void Close();

private:
    void UpdateHeader();

    std::FILE *file_ = nullptr;
    const int sampleRate_;
    const std::uint64_t maxDataBytes_;
    std::uint64_t dataBytes_ = 0;
    std::atomic<bool> failed_ = false;
};

// A recording voice's speech as samples of a one-file book.
class BookSampleSink : public Sink {
public:
    explicit BookSampleSink(std::shared_ptr<platform::BookSink> book) : book_(std::move(book)) {}
    void Write(const int16_t *samples, std::size_t count) override { book_->Append(samples, count); }
    bool Failed() const { return book_->Failed(); }

private:
    std::shared_ptr<platform::BookSink> book_;
};

// Process-wide settings for the sound server's client library (the stream's latency, 20 ms
// unless the user set PULSE_LATENCY_MSEC). main calls it first, before any thread starts:
// the environment may not change while other threads run.
void PrepareSoundServer();

// Makes the speaker sink for an audio choice: "device", "silent", "instant" or "wav:FILE".
// A device that cannot be opened falls back to the silent sink with one line on stderr.
std::unique_ptr<Sink> MakeSpeakerSink(const QString &audioSpec, int sampleRate);

} // namespace espeak

#include "Sinks.h"

#include "Player.h"
#include "files/FileNames.h"

#include <QFile>
#include <pcaudiolib/audio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace espeak {

// --- SilentSink ----------------------------------------------------------------------------

SilentSink::SilentSink(int sampleRate, std::chrono::milliseconds lead) : sampleRate_(sampleRate), lead_(lead) {}

bool SilentSink::SleepUntil(std::unique_lock<std::mutex> &lock, Clock::time_point until)
{
    const unsigned long long flushes = flushes_;
    wake_.wait_until(lock, until, [&] { return flushes_ != flushes; });
    return flushes_ == flushes;
}

void SilentSink::Write(const int16_t *, std::size_t count)
{
    std::unique_lock lock(mutex_);
    const auto now = Clock::now();
    if (playedUntil_ < now)
        playedUntil_ = now;
    playedUntil_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(count) / sampleRate_));
    // Like a full device buffer: hold the writer until only `lead` is left to play.
    SleepUntil(lock, playedUntil_ - lead_);
}

void SilentSink::Drain()
{
    std::unique_lock lock(mutex_);
    SleepUntil(lock, playedUntil_);
}

void SilentSink::Flush()
{
    {
        std::lock_guard lock(mutex_);
        playedUntil_ = Clock::now();
        ++flushes_;
    }
    wake_.notify_all();
}

// --- WavFileSink ---------------------------------------------------------------------------

namespace {

void PutLe(unsigned char *at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

WavFileSink::WavFileSink(const QString &path, int sampleRate, std::uint64_t maxDataBytes)
    : sampleRate_(sampleRate), maxDataBytes_(std::min(maxDataBytes, kMaxWavDataBytes))
{
    file_ = std::fopen(files::NameBytes(path).constData(), "wb");
    if (file_)
        UpdateHeader();
}

WavFileSink::~WavFileSink() { Close(); }

void WavFileSink::UpdateHeader()
{
    const auto data = static_cast<std::uint32_t>(dataBytes_); // Write keeps it in range
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    PutLe(h + 4, 36 + data, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutLe(h + 16, 16, 4);                          // fmt chunk size
    PutLe(h + 20, 1, 2);                           // PCM
    PutLe(h + 22, 1, 2);                           // mono
    PutLe(h + 24, static_cast<std::uint32_t>(sampleRate_), 4);
    PutLe(h + 28, static_cast<std::uint32_t>(sampleRate_) * 2, 4); // bytes per second
    PutLe(h + 32, 2, 2);                           // block align
    PutLe(h + 34, 16, 2);                          // bits per sample
    std::memcpy(h + 36, "data", 4);
    PutLe(h + 40, data, 4);
    const long end = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h)
        failed_ = true;
    if (end > static_cast<long>(sizeof h))
        std::fseek(file_, end, SEEK_SET);
    if (std::fflush(file_) != 0)
        failed_ = true;
}

void WavFileSink::Write(const int16_t *samples, std::size_t count)
{
    if (!file_ || count == 0 || failed_)
        return;
    static_assert(std::endian::native == std::endian::little, "WAV data is little-endian");
    // RIFF sizes are 32-bit: nothing is written past them. The recorder moves on to a new file
    // long before; should sound ever not fit, the file is marked failed, so that a recording
    // with its end missing is not taken for a whole one.
    const std::size_t room = (maxDataBytes_ - dataBytes_) / sizeof(int16_t);
    const bool fits = count <= room;
    count = std::min(count, room);
    const std::size_t written = count ? std::fwrite(samples, sizeof(int16_t), count, file_) : 0;
    dataBytes_ += written * sizeof(int16_t);
    if (written != count || !fits)
        failed_ = true;
}

void WavFileSink::Drain()
{
    if (file_)
        UpdateHeader();
}

void WavFileSink::Close()
{
    if (!file_)
        return;
    UpdateHeader();
    if (std::fclose(file_) != 0)
        failed_ = true;
    file_ = nullptr;
}

// --- DeviceSink ----------------------------------------------------------------------------

namespace {

// The sound server through pcaudiolib. pcaudiolib lets flush run while another thread is in
// write or drain, which is what purging needs.
class DeviceSink : public Sink {
public:
    explicit DeviceSink(audio_object *device) : device_(device) {}
    ~DeviceSink() override
    {
        audio_object_close(device_);
        audio_object_destroy(device_);
    }
    void Write(const int16_t *samples, std::size_t count) override
    {
        if (count)
            audio_object_write(device_, samples, count * sizeof(int16_t));
    }
    void Drain() override { audio_object_drain(device_); }
    void Flush() override { audio_object_flush(device_); }

private:
    audio_object *device_;
};

// While trying the sound back ends, ALSA prints a page of errors on machines without a sound
// card; the user gets our one line instead. This runs while the factory is made, before the
// window exists, so nothing else of ours is writing to stderr then.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

// pcaudiolib leaves the stream's buffering to the sound server's default (45 ms on PulseAudio),
// which every key echo waits through. PulseAudio's client library takes a latency wish from
// the environment when the stream opens; the user's own setting wins.
constexpr const char *kLatencyVariable = "PULSE_LATENCY_MSEC";
constexpr const char *kLatencyMs = "20";

std::unique_ptr<Sink> OpenDevice(int sampleRate)
{
    QuietStderr quiet;
    // The sound server's client library starts its own I/O thread when the stream opens, and
    // that thread inherits its creator's scheduling. It is created from a short-lived thread
    // at the playback priority, so that it feeds the server at that priority while the
    // window's thread is never made real-time.
    audio_object *device = nullptr;
    bool opened = false;
    std::thread opener([&] {
        RaiseToRealTime();
        device = create_audio_device_object(nullptr, "Velnor", "Speech");
        opened = device && audio_object_open(device, AUDIO_OBJECT_FORMAT_S16LE, static_cast<uint32_t>(sampleRate), 1) == 0;
    });
    opener.join();
    if (!opened) {
        if (device)
            audio_object_destroy(device);
        return nullptr;
    }
    return std::make_unique<DeviceSink>(device);
}

} // namespace

void PrepareSoundServer() { ::setenv(kLatencyVariable, kLatencyMs, 0); }

std::unique_ptr<Sink> MakeSpeakerSink(const QString &audioSpec, int sampleRate)
{
    if (audioSpec == QLatin1String("silent"))
        return std::make_unique<SilentSink>(sampleRate);
    if (audioSpec == QLatin1String("instant"))
        return std::make_unique<InstantSink>();
    if (audioSpec.startsWith(QLatin1String("wav:"))) {
        const QString path = audioSpec.mid(4);
        auto sink = std::make_unique<WavFileSink>(path, sampleRate);
        if (sink->IsOpen())
            return sink;
        std::fprintf(stderr, "velnor: cannot write speech to %s; speech is silent\n", QFile::encodeName(path).constData());
        return std::make_unique<SilentSink>(sampleRate);
    }
    if (!audioSpec.isEmpty() && audioSpec != QLatin1String("device"))
        std::fprintf(stderr, "velnor: unknown VELNOR_AUDIO \"%s\"; using the sound device\n", audioSpec.toLocal8Bit().constData());
    if (auto device = OpenDevice(sampleRate))
        return device;
    std::fprintf(stderr, "velnor: no sound device could be opened; speech is silent\n");
    return std::make_unique<SilentSink>(sampleRate);
}

} // namespace espeak

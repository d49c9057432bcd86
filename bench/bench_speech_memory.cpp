// Memory through a long utterance (a Hear Block of a long block): the process's VmRSS while
// one text of about MINUTES of speech is spoken. The speaker plays SPEEDUP times faster than
// real time (0: takes every sample at once), so an hour of speech takes minutes; the samples
// still pass through the playback thread as they do for the sound device.
//
//   bench_speech_memory [--minutes M] [--speedup X]

#include "EspeakVoiceFactory.h"
#include "SpeechText.h"
#include "Sinks.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// A sound card playing `speedup` seconds of sound a second (0: at once), counting what it played.
class FastSink : public espeak::Sink {
public:
    FastSink(std::shared_ptr<std::atomic<long long>> played, int sampleRate, int speedup)
        : played_(std::move(played)),
          pacer_(speedup ? std::make_unique<espeak::SilentSink>(sampleRate * speedup) : nullptr)
    {
    }
    void Write(const int16_t *samples, std::size_t count) override
    {
        *played_ += static_cast<long long>(count);
        if (pacer_)
            pacer_->Write(samples, count);
    }
    void Drain() override
    {
        if (pacer_)
            pacer_->Drain();
    }
    void Flush() override
    {
        if (pacer_)
            pacer_->Flush();
    }

private:
    std::shared_ptr<std::atomic<long long>> played_;
    std::unique_ptr<espeak::SilentSink> pacer_;
};

// A field of /proc/self/status in MB: VmRSS now, VmHWM the peak so far.
double StatusMb(const char *field = "VmRSS:")
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int minutes = 60, speedup = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes"))
            minutes = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--speedup"))
            speedup = std::max(0, std::atoi(argv[i + 1]));
    }
    auto played = std::make_shared<std::atomic<long long>>(0);
    espeak::EspeakVoiceFactory factory(
        [played, speedup](int rate) { return std::make_unique<FastSink>(played, rate, speedup); });
    auto voice = factory.CreateVoice();
    if (!voice)
        return 1;
    voice->Speak(QStringLiteral("warm up"), 0);
    // 175 words a minute at the normal rate.
    const QString text = bench::Prose(minutes * 175);
    *played = 0;
    const double start = StatusMb();
    double peak = start, last = start;
    const auto began = std::chrono::steady_clock::now();
    voice->Speak(text, platform::SpeakAsync);
    int tick = 0;
    while (!voice->WaitUntilDone(1000)) {
        last = StatusMb();
        peak = std::max(peak, last);
        if (++tick % 30 == 0) {
            std::printf("  %4d s: VmRSS %.1f MB\n", tick, last);
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("%d min of text, %.1f min of speech in one utterance (played in %.0f s): VmRSS at the start %.1f MB, peak %.1f MB, "
                "just before the end %.1f MB, after %.1f MB: grew %.1f MB (the process's VmHWM %.1f MB)\n",
                minutes, double(*played) / factory.SampleRate() / 60.0, seconds, start, peak, last, StatusMb(), peak - start, StatusMb("VmHWM:"));
    return 0;
}

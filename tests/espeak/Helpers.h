#pragma once

#include "CaptureSink.h"
#include "EspeakVoiceFactory.h"

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <thread>

namespace espeak::testing {

inline const QString kLongText = QStringLiteral(
    "It was a bright cold day in April, and the clocks were striking thirteen. Winston Smith, his chin nuzzled "
    "into his breast in an effort to escape the vile wind, slipped quickly through the glass doors of Victory "
    "Mansions, though not quickly enough to prevent a swirl of gritty dust from entering along with him.");

// A factory whose speaker is a capture; the voice it makes.
struct Rig {
    std::shared_ptr<Capture> capture = std::make_shared<Capture>();
    std::unique_ptr<EspeakVoiceFactory> factory;
    std::unique_ptr<platform::Voice> voice;

    explicit Rig(bool paced = false, const QString &speechLog = QString())
    {
        factory = std::make_unique<EspeakVoiceFactory>(CaptureTo(capture, paced), speechLog);
        voice = factory->CreateVoice();
    }
};

// The samples for text spoken synchronously by a fresh voice at persona and rate.
inline std::vector<int16_t> Render(const QString &text, int persona, int rate)
{
    Rig rig;
    if (persona >= 0)
        rig.voice->SetVoice(persona);
    rig.voice->SetRate(rate);
    rig.voice->Speak(text, 0);
    return rig.capture->Samples();
}

inline double Rms(const int16_t *samples, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / count) : 0.0;
}

// eSpeak NG varies its output slightly from one run to the next (a few samples of length, small
// waveform jitter), so voices and lengths are compared with tolerances.
inline bool NearCount(std::size_t actual, std::size_t expected)
{
    const double tolerance = std::max(300.0, expected * 0.005);
    return std::abs(double(actual) - double(expected)) <= tolerance;
}

// Zero-crossing rate and loudness: the same voice stays within a percent or two, while the
// personas' pitch and formants move one of them well beyond that.
struct Fingerprint {
    double crossings = 0;
    double rms = 0;
    explicit Fingerprint(const std::vector<int16_t> &samples)
    {
        std::size_t count = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            count += (samples[i - 1] < 0) != (samples[i] < 0);
        crossings = samples.empty() ? 0 : double(count) / samples.size();
        rms = Rms(samples.data(), samples.size());
    }
    bool SameVoiceAs(const Fingerprint &other) const
    {
        return std::abs(crossings - other.crossings) < 0.03 * other.crossings
               && std::abs(rms - other.rms) < 0.05 * other.rms;
    }
};

// Waits until the capture has at least `count` samples; false after a few seconds.
inline bool WaitForSamples(Capture &capture, std::size_t count)
{
    for (int i = 0; i < 500; ++i) {
        if (capture.Count() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace espeak::testing

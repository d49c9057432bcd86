// Synthesis ahead of playback, on the real engine:
//  - a recording voice's synchronous Speak (a sentence into a WAV file) while the main voice
//    plays a text of about 10 s at real-time pace, against that text's playing time;
//  - the length of one sentence at each of the 21 rates.
//
//   bench_overlap [--rounds N]

#include "EspeakVoiceFactory.h"
#include "Sinks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Converts a steady_clock duration to fractional milliseconds, so times under a millisecond keep
// their fraction instead of being cut to whole units.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy and takes the upper of the two middle values on an even count (index 2 of 4);
// every caller here passes at least one value, because rounds is at least 1.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const QString kTenSeconds = QStringLiteral(
    "It was a bright cold day in April, and the clocks were striking thirteen. Winston Smith, his chin nuzzled "
    "into his breast in an effort to escape the vile wind, slipped quickly through the glass doors.");
const QString kRecorded = QStringLiteral("The recording voice writes this sentence into its file meanwhile.");

// The main voice's Speak with flag 1 returns while its text plays, which is why WaitUntilDone
// follows; the recorder's Speak with flag 0 is timed alone, from its call to its return, while the
// main text is still playing.
void FileVoiceWhileSpeaking(int rounds)
{
    QTemporaryDir dir;
    espeak::EspeakVoiceFactory voices(QStringLiteral("silent"));
    auto main = voices.CreateVoice();
    auto recorder = voices.CreateVoice();
    std::vector<double> playing, speak;
    for (int i = 0; i < rounds; ++i) {
        // Each round writes to its own file, r0.wav, r1.wav and so on, in a folder removed when
        // the function returns.
        recorder->OpenOutputFile(dir.filePath(QStringLiteral("r%1.wav").arg(i)));
        const auto start = Clock::now();
        main->Speak(kTenSeconds, 1);
        // The pause lets the main text get under way before the recorder starts, so the two
        // overlap instead of the recorder going first.
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // well into the text
        const auto before = Clock::now();
        recorder->Speak(kRecorded, 0);
        speak.push_back(Ms(Clock::now() - before));
        recorder->CloseOutputFile();
        // The playing time runs from before the main Speak to the end of its text, so the pause
        // and the recorder's own time are inside it.
        main->WaitUntilDone(60000);
        playing.push_back(Ms(Clock::now() - start));
    }
    // The percentage relates the two medians: 30 ms of Speak against 10,000 ms of playing prints
    // 0.30%.
    const double p = Median(playing), s = Median(speak);
    std::printf("file voice's synchronous Speak while the main voice plays: median %.1f ms; the main text plays "
                "%.0f ms (%.2f%%)\n",
                s, p, 100.0 * s / p);
}

void RateTable()
{
    const QString sentence =
        QStringLiteral("The quick brown fox jumps over the lazy dog, and then it runs away into the forest.");
    espeak::EspeakVoiceFactory voices(QStringLiteral("instant"));
    std::printf("one sentence at each rate (seconds; ratio to the one before):\n");
    double previous = 0;
    for (int rate = -10; rate <= 10; ++rate) {
        // Each rate gets its own folder and voice, so each file holds only that rate's sentence.
        QTemporaryDir dir;
        auto voice = voices.CreateVoice();
        voice->SetRate(rate);
        const QString path = dir.filePath(QStringLiteral("s.wav"));
        voice->OpenOutputFile(path);
        voice->Speak(sentence, 0);
        voice->CloseOutputFile();
        // The length comes from the file size: a 44-byte header is dropped and two bytes make one
        // sample, so 88,244 bytes at 22,050 Hz is 88,200 / 2 / 22,050 = 2.0 s.
        const double seconds = (QFileInfo(path).size() - 44) / 2.0 / voices.SampleRate();
        // The first row has nothing before it to compare with, so it ends its line here; each
        // later row adds its ratio to the row before.
        std::printf("  rate %3d  %6.3f s%s", rate, seconds, previous > 0 ? "" : "\n");
        if (previous > 0)
            std::printf("  %.3f\n", seconds / previous);
        previous = seconds;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 7;
    // Arguments are read in pairs, so a lone last argument is ignored; a count that is not a
    // number reads as 0 and becomes 1.
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
    FileVoiceWhileSpeaking(rounds);
    RateTable();
    return 0;
}

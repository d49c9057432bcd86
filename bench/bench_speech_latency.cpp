// From Speak(text, async|purge) to the first sample reaching the speaker, for short texts as
// typed keys and moved words produce them, while the previous text may still be playing.

#include "EspeakVoiceFactory.h"
#include "TimingSink.h"

#include <thread>

using namespace bench;

int main()
{
    auto arrivals = std::make_shared<Arrivals>();
    espeak::EspeakVoiceFactory factory(
        [arrivals](int rate) { return std::make_unique<TimingSink>(arrivals, rate); });
    auto voice = factory.CreateVoice();
    if (!voice)
        return 1;
    const QString words[] = {QStringLiteral("a"), QStringLiteral("hello"), QStringLiteral("space"),
                             QStringLiteral("line 12"), QStringLiteral("The quick brown fox.")};
    voice->Speak(QStringLiteral("warm up"), 0);

    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        voice->SetRate(i % 3 == 0 ? 3 : 0);
        arrivals->Reset();
        const long long start = Now();
        voice->Speak(words[i % 5], 3);
        while (arrivals->first == 0)
            std::this_thread::yield();
        ms.push_back((arrivals->first - start) / 1e6);
        // Next key somewhere between at once and after the text is heard.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 37) % 120));
    }
    Report("Speak(text, 3) to first sample", ms);
    return 0;
}

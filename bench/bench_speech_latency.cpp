// From Speak(text, async|purge) to the first sample reaching the speaker, for short texts as
// typed keys and moved words produce them, while the previous text may still be playing; then
// the same when every text is in another language than the one before (English, Russian and
// French in turn), so that each one first switches the engine's voice.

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

    // The same words with the voice switched before each: the worst case, as a piece in
    // another language that follows one still playing is made while that one is heard.
    const std::pair<QString, QString> pieces[] = {
        {QString(), QStringLiteral("hello")},
        {QStringLiteral("ru"), QStringLiteral("Привет")},
        {QStringLiteral("fr"), QStringLiteral("bonjour")},
    };
    std::vector<double> switched;
    for (int i = 0; i < 200; ++i) {
        voice->SetRate(i % 3 == 0 ? 3 : 0);
        voice->SetLanguage(pieces[i % 3].first);
        arrivals->Reset();
        const long long start = Now();
        voice->Speak(pieces[i % 3].second, 3);
        while (arrivals->first == 0)
            std::this_thread::yield();
        switched.push_back((arrivals->first - start) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 37) % 120));
    }
    Report("the same, switching language each time", switched);
    // Russian has the largest dictionary (2 MB) to load at each switch.
    std::vector<double> russian;
    for (std::size_t i = 1; i < switched.size(); i += 3)
        russian.push_back(switched[i]);
    Report("  of them, switching to Russian", russian);
    return 0;
}

// From Speak("", async|purge) during a long text to the last sample the speaker receives.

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
    const QString text = QStringLiteral(
        "It was a bright cold day in April, and the clocks were striking thirteen. Winston Smith, his chin "
        "nuzzled into his breast in an effort to escape the vile wind, slipped quickly through the glass doors.");

    std::vector<double> ms, returns;
    for (int i = 0; i < 50; ++i) {
        arrivals->Reset();
        voice->Speak(text, 1);
        // The wait is 100 to 499 ms, stepping by 53 (153 ms on the second round), so the purge
        // lands at different points of the text.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + (i * 53) % 400));
        const long long start = Now();
        // Flags 3 ask for async and purge together; the empty text speaks nothing, and how long
        // the call itself takes is recorded on its own.
        voice->Speak(QString(), 3);
        returns.push_back((Now() - start) / 1e6);
        // The pause lets any samples still on their way reach the speaker before the last arrival
        // is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // If no sample arrived after the purge, the difference is negative and is recorded as 0.
        ms.push_back(std::max(0.0, (arrivals->last - start) / 1e6));
    }
    Report("Speak(\"\", 3) returns", returns);
    Report("purge to last sample received", ms);
    return 0;
}

// The engine's voices, rates, pauses, purging and waiting, on the real eSpeak NG.

#include "Engine.h"
#include "Helpers.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

using namespace espeak;
using namespace espeak::testing;
using Clock = std::chrono::steady_clock;

namespace {

// --- Voices ---------------------------------------------------------------------------------

TEST(Voices, EachPersonaIsFoundByItsNameExactlyOnceAndTheDefaultByNone)
{
    Rig rig;
    ASSERT_TRUE(rig.voice);
    const QStringList descriptions = rig.voice->GetVoices();
    ASSERT_EQ(descriptions.size(), 4);
    // GetVoices is read twice, so every later check that relies on a position also relies on the
    // list keeping its order between calls.
    EXPECT_EQ(descriptions, rig.voice->GetVoices()); // same order every call
    const struct {
        const char *name;
        int position;
    } rows[] = {{"mary", 1}, {"mike", 2}, {"sam", 3}};
    for (const auto &row : rows) {
        QList<int> found;
        for (int i = 0; i < descriptions.size(); ++i)
            if (descriptions[i].toLower().contains(QLatin1String(row.name)))
                found << i;
        // A name found at a second position would make it ambiguous which description SetVoice
        // picks, so the list of matches must hold exactly the one expected index.
        EXPECT_EQ(found, QList<int>{row.position}) << row.name;
        EXPECT_TRUE(descriptions[row.position].contains(QLatin1String(row.name), Qt::CaseInsensitive));
    }
    // Position 0 is the default voice: no persona name may appear in it, case-insensitively.
    EXPECT_FALSE(descriptions[0].contains(QRegularExpression(QStringLiteral("mary|mike|sam"),
                                                             QRegularExpression::CaseInsensitiveOption)));
}

// The parameter is a voice position passed to Render, 1 to 3 being the personas.
class PersonaSound : public ::testing::TestWithParam<int> {};

TEST_P(PersonaSound, SoundsDifferentFromTheDefault)
{
    const QString text = QStringLiteral("Good morning, how are you today?");
    const Fingerprint plain(Render(text, 0, 0));
    // Without this check that two renders of the same voice compare equal, the inequality below
    // could come from noise in the measure rather than from the voice.
    ASSERT_TRUE(Fingerprint(Render(text, 0, 0)).SameVoiceAs(plain)); // the measure is stable
    const Fingerprint persona(Render(text, GetParam(), 0));
    EXPECT_FALSE(persona.SameVoiceAs(plain)) << persona.crossings << " " << persona.rms;
    EXPECT_TRUE(Fingerprint(Render(text, GetParam(), 0)).SameVoiceAs(persona));
}

// Position 0 is left out because it is the plain default each persona is compared against.
INSTANTIATE_TEST_SUITE_P(Personas, PersonaSound, ::testing::Values(1, 2, 3));

TEST(Voices, ANewVoiceSpeaksInTheDefaultVoiceAndUnknownPositionsChangeNothing)
{
    const QString text = QStringLiteral("Good morning, how are you today?");
    const Fingerprint plain(Render(text, 0, 0));
    EXPECT_TRUE(Fingerprint(Render(text, -1, 0)).SameVoiceAs(plain)); // never SetVoice
    // The engine keeps the last persona it was set to; a new voice must not inherit it.
    const Fingerprint mike(Render(text, 2, 0));
    // This render comes after the engine was set to position 2, so a match with plain proves a
    // fresh voice starts from the default.
    EXPECT_TRUE(Fingerprint(Render(text, -1, 0)).SameVoiceAs(plain));

    Rig rig;
    rig.voice->SetVoice(2);
    // After position 2 is chosen, -1, 4 and 100 are all outside 0..3, and each must leave that
    // choice in place: the speech afterwards still matches mike.
    for (int bad : {-1, 4, 100})
        rig.voice->SetVoice(bad);
    rig.voice->Speak(text, 0);
    EXPECT_TRUE(Fingerprint(rig.capture->Samples()).SameVoiceAs(mike));
}

// --- Rate -------------------------------------------------------------------------------------

struct WpmRow {
    int rate;
    int wpm;
};
// Each row pairs an engine rate with the words a minute it must give: 175 times 3 to the power
// rate/10, rounded, with rates beyond ±10 clamped.
class WordsPerMinuteRows : public ::testing::TestWithParam<WpmRow> {};

TEST_P(WordsPerMinuteRows, FollowsThePowerOfThree)
{
    EXPECT_EQ(WordsPerMinute(GetParam().rate), GetParam().wpm);
}

// Worked rows: rate 5 gives 175·√3 ≈ 303.1, so 303; rate -9 gives 175·3^-0.9 ≈ 65.1, so 65; rate
// 30 clamps to 10, which gives 175·3 = 525; rate -30 clamps to -10, which gives 175/3 ≈ 58.3, so
// 58.
INSTANTIATE_TEST_SUITE_P(Rates, WordsPerMinuteRows,
                         ::testing::Values(WpmRow{0, 175}, WpmRow{5, 303}, WpmRow{-5, 101}, WpmRow{3, 243},
                                           WpmRow{-10, 58}, WpmRow{10, 525}, WpmRow{-30, 58}, WpmRow{30, 525},
                                           WpmRow{-9, 65}, WpmRow{-7, 81}, WpmRow{9, 470}));

// Every one of the 21 rates is a speed of its own, beyond eSpeak NG's 80..450 words a minute
// too: a sentence grows strictly longer at each step down, roughly by the power of three.
TEST(Rate, EachOfTheTwentyOneStepsIsItsOwnSpeed)
{
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog, and then it runs away into the forest.");
    std::map<int, double> seconds;
    for (int rate = -10; rate <= 10; ++rate)
        seconds[rate] = Render(text, 0, rate).size() / 22050.0;
    for (int rate = -10; rate <= 10; ++rate) {
        // Rate 10 should take one third of the rate-0 time and rate -10 three times that time; 20%
        // tolerance is allowed around each value.
        const double expected = seconds[0] * std::pow(3.0, -rate / 10.0);
        EXPECT_NEAR(seconds[rate], expected, expected * 0.2) << "rate " << rate;
        if (rate > -10) {
            // The 1.03 factor means each step down must lengthen the sentence by more than 3%, so
            // no two neighbouring rates may collapse into one speed.
            EXPECT_LT(seconds[rate] * 1.03, seconds[rate - 1]) << "rate " << rate << " against " << rate - 1;
        }
    }
}

TEST(Rate, IsClampedAndKeptPerVoice)
{
    Rig rig;
    EXPECT_EQ(rig.voice->Rate(), 0);
    // Each pair is {set, read back}: 11 clamps to 10 and -42 clamps to -10, inside the range
    // -10..10.
    const int rows[][2] = {{5, 5}, {-10, -10}, {11, 10}, {-42, -10}, {0, 0}};
    for (const auto &row : rows) {
        rig.voice->SetRate(row[0]);
        EXPECT_EQ(rig.voice->Rate(), row[1]);
    }
    // The engine's rate follows each job: two voices alternating rates get their own lengths.
    const QString text = QStringLiteral("Seventy seven sheep");
    const auto slow = Render(text, 0, -10);
    const auto fast = Render(text, 0, 10);
    auto second = rig.factory->CreateVoice();
    rig.voice->SetRate(-10);
    second->SetRate(10);
    // The two voices alternate twice, so a rate left behind in the shared engine by one voice
    // would show up in the other voice's length on the second pass.
    for (int i = 0; i < 2; ++i) {
        rig.capture->Clear();
        rig.voice->Speak(text, 0);
        EXPECT_PRED2(NearCount, rig.capture->Count(), slow.size());
        rig.capture->Clear();
        second->Speak(text, 0);
        EXPECT_PRED2(NearCount, rig.capture->Count(), fast.size());
    }
}

// --- Blanks -----------------------------------------------------------------------------------

struct BlankRow {
    const char *text;
    int rate;
    double ms; // expected pause
};
// Each row gives blank text, a rate, and the expected pause in milliseconds.
class Blank : public ::testing::TestWithParam<BlankRow> {};

TEST_P(Blank, IsAShortSilenceScaledByRate)
{
    Rig rig;
    rig.voice->SetRate(GetParam().rate);
    rig.voice->Speak(QString::fromUtf8(GetParam().text), 0);
    const auto samples = rig.capture->Samples();
    // The milliseconds come from the captured sample count over the factory's sample rate.
    const double ms = 1000.0 * samples.size() / rig.factory->SampleRate();
    EXPECT_NEAR(ms, GetParam().ms, GetParam().ms * 0.1);
    // The pause must be pure silence: every sample is zero, not merely quiet.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

// At rate 0 a blank lasts 150 ms whether it is one space, three spaces or a tab. Other rates scale
// it by 175/wpm, so rate 10 gives 150·175/525 = 50 ms and rate -10 about 452.6 ms.
INSTANTIATE_TEST_SUITE_P(Blanks, Blank,
                         ::testing::Values(BlankRow{" ", 0, 150}, BlankRow{"   ", 0, 150}, BlankRow{"\t", 0, 150},
                                           BlankRow{" ", 10, 150 * 175 / 525.0}, BlankRow{" ", -10, 150 * 175 / 58.0},
                                           BlankRow{" ", 5, 150 * 175 / 303.0}));

TEST(Blank, EmptyTextSaysNothing)
{
    Rig rig;
    for (int flags : {0, 1, 2, 3})
        rig.voice->Speak(QString(), flags);
    EXPECT_TRUE(rig.voice->WaitUntilDone(1000));
    EXPECT_EQ(rig.capture->Count(), 0u);
}

// --- Synchronous speech and waiting -----------------------------------------------------------

class SyncSpeak : public ::testing::TestWithParam<int> {};

TEST_P(SyncSpeak, ReturnsOnceTheAudioIsWritten)
{
    const QString text = QStringLiteral("Synchronous speech returns after the sound.");
    const auto reference = Render(text, 0, 0);
    Rig rig;
    rig.voice->Speak(text, GetParam());
    // The count is taken the moment Speak returns, so a synchronous call must already have
    // delivered the whole text.
    const std::size_t atReturn = rig.capture->Count();
    EXPECT_PRED2(NearCount, atReturn, reference.size());
    // A zero timeout succeeds only when nothing is still pending.
    EXPECT_TRUE(rig.voice->WaitUntilDone(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // If nothing is added in the following 100 ms, no audio was still in flight when the call
    // returned.
    EXPECT_EQ(rig.capture->Count(), atReturn);
}

// Flags 0 and 2 are the values expected to make Speak block until the audio is written.
INSTANTIATE_TEST_SUITE_P(Flags, SyncSpeak, ::testing::Values(0, 2));

TEST(SyncSpeak, OnAPacedSinkTakesThePlayingTime)
{
    const QString text = QStringLiteral("One two three four five.");
    const auto reference = Render(text, 0, 0);
    // On the paced sink writing takes real playing time, so the elapsed time of a synchronous
    // Speak can be checked against the audio length.
    Rig rig(/*paced=*/true);
    const double seconds = double(reference.size()) / rig.factory->SampleRate();
    const auto start = Clock::now();
    rig.voice->Speak(text, 0);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(took, seconds * 0.9);
    // The extra second allows for synthesis and scheduling overhead on top of the playing time.
    EXPECT_LT(took, seconds + 1.0);
    EXPECT_PRED2(NearCount, rig.capture->Count(), reference.size());
}

TEST(Wait, TimesOutWhileSpeakingAndSucceedsAfter)
{
    Rig rig(/*paced=*/true);
    // A voice that has spoken nothing counts as done even with a zero timeout.
    EXPECT_TRUE(rig.voice->WaitUntilDone(0));
    rig.voice->Speak(QStringLiteral("Counting one, two, three, four."), 1);
    // Flag 1 returns at once, and the paced sink is still playing after 50 ms, so the short wait
    // has to time out.
    EXPECT_FALSE(rig.voice->WaitUntilDone(50));
    EXPECT_TRUE(rig.voice->WaitUntilDone(10000));
    EXPECT_GT(rig.capture->Count(), 0u);
}

TEST(Wait, AsyncTextsAreSpokenInOrder)
{
    const QString first = QStringLiteral("First.");
    const QString second = QStringLiteral(" ");
    const auto a = Render(first, 0, 0);
    Rig rig;
    // Three asynchronous texts are queued: the blank in the middle should become the 150 ms pause
    // between two copies of the first text.
    rig.voice->Speak(first, 1);
    rig.voice->Speak(second, 1);
    rig.voice->Speak(first, 1);
    ASSERT_TRUE(rig.voice->WaitUntilDone(5000));
    const auto all = rig.capture->Samples();
    // At 22050 Hz this is lround(3307.5) = 3308 samples.
    const std::size_t pause = std::size_t(std::lround(0.150 * rig.factory->SampleRate()));
    ASSERT_PRED2(NearCount, all.size(), 2 * a.size() + pause);
    // The pause sits between the two texts: a run of silence at least that long starts near the
    // end of the first one.
    std::size_t run = 0, longest = 0, longestEnd = 0;
    // run counts consecutive zero samples and is reset by any non-zero sample; longestEnd records
    // the index just past the end of the longest run.
    for (std::size_t i = 0; i < all.size(); ++i) {
        run = all[i] == 0 ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = i + 1;
        }
    }
    EXPECT_GE(longest, pause);
    // If the texts were in order, the longest silence ends about one text plus one pause into the
    // capture.
    EXPECT_PRED2(NearCount, longestEnd, a.size() + pause);
    // An RMS above 500 at both the start and the end shows that speech, not silence, sits on
    // either side of the pause.
    EXPECT_GT(Rms(all.data(), a.size() / 2), 500);
    EXPECT_GT(Rms(all.data() + all.size() - a.size(), a.size()), 500);
}

// --- Purge ------------------------------------------------------------------------------------

struct PurgeRow {
    const char *name;
    const char *replacement; // spoken with the purge
    int flags;
};
class Purge : public ::testing::TestWithParam<PurgeRow> {};

TEST_P(Purge, StopsTheCurrentAndQueuedSpeechAtOnce)
{
    const QString replacement = QString::fromUtf8(GetParam().replacement);
    // Right after a text it abandoned, eSpeak NG may make the next one up to about 100 ms
    // longer (its start is the same: nothing of the old text comes through).
    const std::size_t replacementSamples =
        replacement.isEmpty() ? 0 : Render(replacement, 0, 0).size() + std::size_t(0.1 * 22050);
    Rig rig(/*paced=*/true);
    rig.voice->Speak(kLongText, 1);
    rig.voice->Speak(kLongText, 1);
    // The test waits for the first sample and then another 150 ms, so the purge lands in the
    // middle of speech, with a second long text still queued behind it.
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    const auto start = Clock::now();
    rig.voice->Speak(replacement, GetParam().flags);
    // Audio counted after this point is what slipped past the purge plus the replacement text.
    const std::size_t atReturn = rig.capture->Count();
    ASSERT_TRUE(rig.voice->WaitUntilDone(5000));
    // The time limit is one second plus the replacement's playing time in milliseconds, for
    // example 2205 samples × 1000 / 22050 = 100 ms for a blank replacement.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1) + std::chrono::milliseconds(replacementSamples * 1000 / 22050));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // At most one engine buffer slips through after the purge, besides the new text.
    EXPECT_LE(rig.capture->Count(), atReturn + std::size_t(rig.factory->ChunkSamples()) + replacementSamples);
    EXPECT_LT(rig.capture->Count(), std::size_t(22050)); // far less than even one long text
}

// The lambda turns each row's name into the test name. Flag 3 purges and returns at once, and flag
// 2 purges and speaks synchronously.
INSTANTIATE_TEST_SUITE_P(Flags, Purge,
                         ::testing::Values(PurgeRow{"silence", "", 3}, PurgeRow{"silenceSync", "", 2},
                                           PurgeRow{"newText", "Stop.", 3}, PurgeRow{"newTextSync", "Stop.", 2},
                                           PurgeRow{"blank", " ", 3}),
                         [](const auto &info) { return info.param.name; });

TEST(Purge, LeavesOtherVoicesAlone)
{
    const QString text = QStringLiteral("Another voice keeps talking.");
    const auto reference = Render(text, 0, 0);
    Rig rig;
    auto other = rig.factory->CreateVoice();
    other->Speak(text, 1);
    // Purging with empty text on one voice must leave the other voice's whole text in the shared
    // capture.
    rig.voice->Speak(QString(), 3);
    ASSERT_TRUE(other->WaitUntilDone(5000));
    EXPECT_PRED2(NearCount, rig.capture->Count(), reference.size());
}

// --- Lifetime ---------------------------------------------------------------------------------

TEST(Lifetime, DestroyingAVoiceMidSpeechStopsIt)
{
    Rig rig(/*paced=*/true);
    auto doomed = rig.factory->CreateVoice();
    doomed->Speak(kLongText, 1);
    doomed->Speak(kLongText, 1);
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    // Destroying the voice while it speaks must stop both the current text and the one queued
    // behind it.
    doomed.reset();
    const std::size_t afterDestroy = rig.capture->Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Within 150 ms no more than one engine chunk may arrive after the voice is destroyed.
    EXPECT_LE(rig.capture->Count(), afterDestroy + std::size_t(rig.factory->ChunkSamples()));
    rig.voice->Speak(QStringLiteral("Still here."), 0); // the engine goes on
    EXPECT_GT(rig.capture->Count(), afterDestroy);
}

TEST(Lifetime, AVoiceMayOutliveItsFactory)
{
    Rig rig(/*paced=*/true);
    rig.voice->Speak(kLongText, 1);
    // The factory is released while the voice is still speaking, so the voice alone keeps the
    // engine alive for the purge and wait that follow.
    rig.factory.reset();
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    rig.voice->Speak(QStringLiteral("Bye."), 3);
    EXPECT_TRUE(rig.voice->WaitUntilDone(5000));
    rig.voice.reset(); // last user: the engine stops here
}

TEST(Lifetime, MissingEngineDataIsReportedByCreateVoice)
{
    // eSpeak NG starts once per process, so this runs in a fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child prints its state for the matcher and exits with 0 only if the factory is not
    // ready, CreateVoice returned null, the number is non-zero and the error is non-empty.
    // std::_Exit skips destructors and exit handlers.
    EXPECT_EXIT(
        {
            QTemporaryDir empty; // eSpeak NG looks elsewhere for a folder that does not exist
            EspeakVoiceFactory::Options options;
            options.audio = QStringLiteral("instant");
            options.dataPath = empty.path();
            EspeakVoiceFactory factory(options);
            int number = 0;
            QString error;
            const bool refused = factory.CreateVoice(&number, &error) == nullptr;
            std::fprintf(stderr, "ready=%d refused=%d number=%d error=%s\n", factory.IsReady(), refused, number,
                         qPrintable(error));
            std::_Exit(!factory.IsReady() && refused && number != 0 && !error.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "ready=0 refused=1");
}

TEST(Lifetime, TheEngineStartsAgainAfterAllFactoriesAreGone)
{
    // Each pass creates and destroys a Rig, so the second and third passes need the engine to
    // start again from nothing.
    for (int i = 0; i < 3; ++i) {
        Rig rig;
        ASSERT_TRUE(rig.voice);
        rig.voice->Speak(QStringLiteral("Again."), 0);
        EXPECT_GT(rig.capture->Count(), 0u);
    }
}

} // namespace

// The five speech channels and the deferred special announcement.
#include "Harness.h"

#include <gtest/gtest.h>

using fakes::Harness;
using fakes::SpokenCall;

namespace {

// Positions that the fakes' default voices are found at, as in ShellTest; they are the default
// main and special voices.
constexpr int kMary = 1, kMike = 2;

TEST(SpeechChannels, EachChannelPreparesAndFlagsAsItShould)
{
    Harness h;
    // The quick and full channels spell letters and digits apart. System speech only trims its
    // text, and the special full channel uses Mike. Flags 2 mark FullSay and SpecialFullSay, and
    // flags 3 the others.
    h.v.speech.QuickSay(QStringLiteral("NBC 12"));
    h.v.speech.FullSay(QStringLiteral("NBC"));
    h.v.speech.SystemSay(QStringLiteral("  NBC 12 go to "));
    h.v.speech.SpecialFullSay(QStringLiteral("NBC"));
    const std::vector<SpokenCall> expected = {
        {kMary, 3, QStringLiteral("N B C  1  2")},
        {kMary, 2, QStringLiteral("N B C")},
        {kMary, 3, QStringLiteral("NBC 12 go to")}, // dictionary only, trimmed first
        {kMike, 2, QStringLiteral("N B C")},
    };
    EXPECT_EQ(h.spoken(), expected);
}

TEST(SpeechChannels, QuickSayEmptyPurges)
{
    Harness h;
    // An empty QuickSay still makes a call, with empty text and flags 3.
    h.v.speech.QuickSay(QString());
    ASSERT_EQ(h.spoken().size(), 1u);
    EXPECT_EQ(h.spoken()[0], (SpokenCall{kMary, 3, QString()}));
}

TEST(SpeechChannels, SpecialSayIsSpokenByTheNextTickInTheSpecialVoice)
{
    Harness h;
    h.v.speech.SpecialSay(QStringLiteral("Docs"));
    EXPECT_TRUE(h.spoken().empty());
    EXPECT_TRUE(h.window.timer.enabled);
    // SpecialSay speaks nothing yet: it starts the timer with a 5 interval. The tick then speaks
    // in Mike and puts the timer back to disabled with a 100 interval.
    EXPECT_EQ(h.window.timer.interval, 5);
    h.v.Timer1Tick();
    ASSERT_EQ(h.spoken().size(), 1u);
    EXPECT_EQ(h.spoken()[0], (SpokenCall{kMike, 3, QStringLiteral("Docs")}));
    EXPECT_FALSE(h.window.timer.enabled);
    EXPECT_EQ(h.window.timer.interval, 100);
    EXPECT_FALSE(h.v.speech.specialSpeechPending);
}

TEST(SpeechChannels, QuickSayBeforeTheTickDropsTheSpecialAnnouncement)
{
    Harness h;
    h.v.speech.SpecialSay(QStringLiteral("Docs"));
    // A QuickSay before the tick cancels the pending announcement, so only "line" is heard and the
    // timer stops.
    h.v.speech.QuickSay(QStringLiteral("line"));
    h.v.Timer1Tick();
    const std::vector<SpokenCall> expected = {{kMary, 3, QStringLiteral("line")}};
    EXPECT_EQ(h.spoken(), expected);
    EXPECT_FALSE(h.window.timer.enabled);
}

TEST(SpeechChannels, SystemSayBeforeTheTickMakesTheAnnouncementMainVoiced)
{
    Harness h;
    h.v.speech.SpecialSay(QStringLiteral("Docs"));
    // After a SystemSay, the pending announcement is still spoken on the tick, but in Mary and
    // after the message.
    h.v.speech.SystemSay(QStringLiteral("message"));
    h.v.Timer1Tick();
    const std::vector<SpokenCall> expected = {{kMary, 3, QStringLiteral("message")},
                                              {kMary, 3, QStringLiteral("Docs")}};
    EXPECT_EQ(h.spoken(), expected);
}

TEST(SpeechChannels, FullSayBeforeTheTickIsHeardOutFirst)
{
    Harness h;
    h.v.speech.SpecialSay(QStringLiteral("Docs"));
    // The FullSay is heard first, and the announcement follows in Mary, not Mike.
    h.v.speech.FullSay(QStringLiteral("wait"));
    h.v.Timer1Tick();
    const std::vector<SpokenCall> expected = {{kMary, 2, QStringLiteral("wait")}, {kMary, 3, QStringLiteral("Docs")}};
    EXPECT_EQ(h.spoken(), expected);
}

TEST(SpeechChannels, PrefixBeforeIsPreparedPrefixAfterIsSpokenAsItStands)
{
    Harness h;
    // A prefix set before SpecialSay is used up at once (it is emptied on the next check) and
    // prepared with the text.
    h.v.speech.specialPrefix = QStringLiteral("Selecting ");
    h.v.speech.SpecialSay(QStringLiteral("x"));
    EXPECT_TRUE(h.v.speech.specialPrefix.isEmpty());
    h.v.Timer1Tick();
    h.v.speech.SpecialSay(QStringLiteral("my.docs"));
    // A prefix set after SpecialSay is added at the tick instead. "my.docs" is then spoken as it
    // stands, and the prefix is emptied again.
    h.v.speech.specialPrefix = QStringLiteral("We are now inn, ");
    h.v.Timer1Tick();
    ASSERT_EQ(h.spoken().size(), 2u);
    EXPECT_EQ(h.spoken()[0].text, QStringLiteral("Selecting x"));
    EXPECT_EQ(h.spoken()[1].text, QStringLiteral("We are now inn, my.docs"));
    EXPECT_TRUE(h.v.speech.specialPrefix.isEmpty());
}

TEST(SpeechChannels, SecondSpecialSayReplacesTheFirst)
{
    Harness h;
    h.v.speech.SpecialSay(QStringLiteral("one"));
    h.v.speech.SpecialSay(QStringLiteral("two"));
    h.v.Timer1Tick();
    // The second tick speaks nothing, so the first announcement was replaced and not queued.
    h.v.Timer1Tick();
    const std::vector<SpokenCall> expected = {{kMike, 3, QStringLiteral("two")}};
    EXPECT_EQ(h.spoken(), expected);
}

TEST(SpeechChannels, SpecialSayLetsEventsRunOnceBeforePreparing)
{
    Harness h;
    h.window.pumps = 0;
    // The hook sets the prefix during the single event pump that SpecialSay runs before preparing,
    // so "late " still reaches the announcement.
    h.window.onProcessEvents = [&] { h.v.speech.specialPrefix = QStringLiteral("late "); };
    h.v.speech.SpecialSay(QStringLiteral("word"));
    h.window.onProcessEvents = nullptr;
    EXPECT_EQ(h.window.pumps, 1);
    h.v.Timer1Tick();
    EXPECT_EQ(h.spoken().back().text, QStringLiteral("late word"));
}

TEST(SpeechChannels, SpellingSpellsQuickSayButNotSystemSay)
{
    Harness h;
    h.v.pronunciation.spellingOn = true;
    h.v.speech.QuickSay(QStringLiteral("Ok"));
    h.v.speech.SystemSay(QStringLiteral("Ok"));
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("Capitl O k"), QStringLiteral("Ok")}));
}

TEST(SpeechChannels, VoiceIsSetOnlyWhenTheWantedPositionChanges)
{
    Harness h;
    // Switches are counted from after start-up. Repeated calls on the same channel do not switch
    // the voice, so five calls give three switches.
    const int before = h.voice().voiceSwitches;
    h.v.speech.QuickSay(QStringLiteral("a"));
    h.v.speech.QuickSay(QStringLiteral("b"));
    h.v.speech.SpecialFullSay(QStringLiteral("c"));
    h.v.speech.SpecialFullSay(QStringLiteral("d"));
    h.v.speech.QuickSay(QStringLiteral("e"));
    EXPECT_EQ(h.voice().voiceSwitches - before, 3); // to Mary, to Mike, back to Mary
}

TEST(SpeechChannels, BothRolesOnOnePositionNeverSwitchAgain)
{
    Harness h(false);
    h.voices.voices = QStringList{QStringLiteral("Only voice")};
    // With one voice and no names matched, both roles fall on position 0, so no switch is ever
    // made.
    h.v.Load(QStringLiteral("/x"), QString());
    EXPECT_EQ(h.v.speech.mainVoiceIndex, 0);
    EXPECT_EQ(h.v.speech.specialVoiceIndex, 0);
    h.v.speech.SpecialFullSay(QStringLiteral("a"));
    h.v.speech.QuickSay(QStringLiteral("b"));
    EXPECT_EQ(h.voice().voiceSwitches, 0);
}

TEST(SpeechChannels, WithoutAVoiceObjectEverythingIsSilentAndGoesOn)
{
    Harness h(false);
    h.voices.fail = true;
    h.v.Load(QStringLiteral("/x"), QString());
    // When the voice object cannot be made, Load shows one message. After that, every channel and
    // tick is silent and nothing stops, and the voice positions stay 0.
    ASSERT_EQ(h.window.messages.size(), 1u);
    EXPECT_EQ(h.window.messages[0].text, QStringLiteral("No speech engine"));
    EXPECT_EQ(h.window.messages[0].buttons, 0);
    EXPECT_EQ(h.window.messages[0].title, QStringLiteral("-2147221164"));
    h.v.speech.QuickSay(QStringLiteral("x"));
    h.v.speech.FullSay(QStringLiteral("x"));
    h.v.speech.SpecialSay(QStringLiteral("x"));
    h.v.Timer1Tick();
    EXPECT_TRUE(h.spoken().empty());
    EXPECT_EQ(h.v.speech.maryIndex, 0);
}

} // namespace

// Keeping a running screen reader out of the window: the decision, and what the user hears.
#include "Harness.h"
#include "app/ScreenReader.h"

#include <gtest/gtest.h>

using app::PlanScreenReader;
using app::ScreenReaderModeFrom;
using app::ScreenReaderProbes;
using fakes::Harness;
using fakes::SpokenCall;

namespace {

// Tests PlanScreenReader, which turns a mode parsed from the setting and two probes into whether
// to keep the accessibility bridge off and whether to tell the user, then the order in which it
// calls the probes, and the note spoken after the welcome at start-up.
struct PlanRow {
    const char *setting; // VELNOR_SCREEN_READER, nullptr when unset
    bool listeners;
    bool orca;
    bool bridgeOff;
    bool tell;
};

TEST(ScreenReader, DecisionTable)
{
    // Parsing ignores case and surrounding spaces. "", "on" and "off" give the same results as
    // auto. Share never keeps the bridge off; quiet always does but tells the user only when
    // something was found; auto does both only when a probe finds a reader.
    const PlanRow rows[] = {
        {nullptr, false, false, false, false},
        {nullptr, true, false, true, true},
        {nullptr, false, true, true, true},
        {nullptr, true, true, true, true},
        {"auto", false, false, false, false},
        {"auto", true, false, true, true},
        {"auto", false, true, true, true},
        {"Auto ", true, true, true, true},
        {"share", false, false, false, false},
        {"share", true, false, false, false},
        {"share", false, true, false, false},
        {"SHARE", true, true, false, false},
        {"quiet", false, false, true, false},
        {"quiet", true, false, true, true},
        {"quiet", false, true, true, true},
        {" Quiet", true, true, true, true},
        {"", true, false, true, true},
        {"on", false, true, true, true},
        {"off", false, false, false, false},
    };
    for (const PlanRow &r : rows) {
        const QString setting = r.setting ? QString::fromLatin1(r.setting) : QString();
        // The first callable is the process probe and the second the bus probe, matching the
        // counters in the next test.
        const ScreenReaderProbes probes{[&] { return r.orca; }, [&] { return r.listeners; }};
        const app::ScreenReaderPlan plan = PlanScreenReader(ScreenReaderModeFrom(setting), probes);
        const std::string label = std::string(r.setting ? r.setting : "(unset)") + (r.listeners ? " listeners" : "") +
                                  (r.orca ? " orca" : "");
        EXPECT_EQ(plan.keepBridgeOff, r.bridgeOff) << label;
        EXPECT_EQ(plan.tellUser, r.tell) << label;
    }
}

TEST(ScreenReader, AsksTheBusOnlyWhenTheProcessTableSaysNothing)
{
    int processAsked = 0, busAsked = 0;
    bool orca = true;
    const ScreenReaderProbes probes{[&] { ++processAsked; return orca; }, [&] { ++busAsked; return true; }};

    // Share decides without calling either probe.
    PlanScreenReader(app::ScreenReaderMode::Share, probes);
    EXPECT_EQ(processAsked + busAsked, 0) << "share mode probes nothing";

    // The process probe runs first, and a hit skips the bus probe.
    PlanScreenReader(app::ScreenReaderMode::Auto, probes);
    EXPECT_EQ(processAsked, 1);
    EXPECT_EQ(busAsked, 0) << "orca found: no D-Bus round trip at start-up";

    // With the process probe empty, auto falls back to the bus probe, which reports a reader here.
    orca = false;
    EXPECT_TRUE(PlanScreenReader(app::ScreenReaderMode::Auto, probes).keepBridgeOff);
    EXPECT_EQ(busAsked, 1);

    // A missing probe counts as "not found".
    EXPECT_FALSE(PlanScreenReader(app::ScreenReaderMode::Auto, ScreenReaderProbes{}).keepBridgeOff);
}

// The flag is set before Load, because Load speaks the welcome and then this note.
TEST(StartUp, ScreenReaderNoteIsQueuedBehindTheWelcome)
{
    Harness h(false);
    h.v.screenReaderKeptQuiet = true;
    h.v.Load(QStringLiteral("/x"), QString());
    ASSERT_EQ(h.spoken().size(), 2u);
    EXPECT_EQ(h.spoken()[0].text, QStringLiteral("Welcome to Vel Nor, the talking text editor. Vel Nor is ready."));
    // Asynchronous without purge: it follows the welcome instead of cutting it off, in the same voice.
    EXPECT_EQ(h.spoken()[1], (SpokenCall{-1, platform::SpeakAsync,
                                         QStringLiteral("Your screen reader stays quiet inside Vel Nor, and speaks "
                                                        "again in other windows.")}));
}

} // namespace

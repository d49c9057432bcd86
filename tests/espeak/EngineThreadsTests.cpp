// The engine's threads: their priorities, how far the speaker's synthesis runs ahead, that
// played audio is let go, and that the window's thread never waits without limit on a sink.

#include "Helpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RealTime.h"

#include <atomic>
#include <set>

using namespace espeak;
using namespace espeak::testing;
using Clock = std::chrono::steady_clock;

using fakes::RealTimeGrantable;
using fakes::RealTimeThreads;

namespace {

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Plays at real-time pace and notes which thread feeds it.
class ThreadNotingSink : public Sink {
public:
    ThreadNotingSink(std::shared_ptr<std::atomic<pid_t>> writer, int sampleRate)
        : writer_(std::move(writer)), pacer_(sampleRate)
    {
    }
    void Write(const int16_t *samples, std::size_t count) override
    {
        *writer_ = gettid();
        pacer_.Write(samples, count);
    }
    void Drain() override { pacer_.Drain(); }
    void Flush() override { pacer_.Flush(); }

private:
    std::shared_ptr<std::atomic<pid_t>> writer_;
    SilentSink pacer_;
};

QString Repeated(const QString &text, int times)
{
    QStringList copies;
    for (int i = 0; i < times; ++i)
        copies << text;
    return copies.join(QLatin1Char(' '));
}

} // namespace

// Synthesis may keep a core busy, so it runs at the normal priority with the caller (the
// window's thread); only the thread feeding the speaker is real-time, where that is allowed.
TEST(Priorities, OnlyPlaybackRunsAtRealTimePriority)
{
    auto writer = std::make_shared<std::atomic<pid_t>>(0);
    EspeakVoiceFactory factory([writer](int rate) { return std::make_unique<ThreadNotingSink>(writer, rate); });
    auto voice = factory.CreateVoice();
    voice->Speak(Repeated(kLongText, 3), platform::SpeakAsync);
    const auto start = Clock::now();
    while (*writer == 0 && SecondsSince(start) < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(*writer, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // synthesis well under way
    const std::set<pid_t> realTime = RealTimeThreads();
    voice->Speak(QString(), platform::SpeakAsync | platform::SpeakPurge);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    if (!RealTimeGrantable()) {
        EXPECT_TRUE(realTime.empty());
        GTEST_SKIP() << "real-time priority is not granted here: nothing more to see";
    }
    EXPECT_EQ(realTime, std::set<pid_t>{writer->load()});
}

// Opening the sound device (or failing to, without a sound server) leaves the calling thread
// at its normal priority.
TEST(Priorities, OpeningTheSoundDeviceLeavesTheCallerAlone)
{
    EspeakVoiceFactory factory(QStringLiteral("device"));
    auto voice = factory.CreateVoice();
    voice->Speak(QStringLiteral("A."), 0);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

// A long text: the speaker's synthesis keeps a few seconds ahead of what is heard, not the
// whole text.
TEST(ReadAhead, TheSpeakersSynthesisStaysAFewSecondsAhead)
{
    Rig rig(/*paced=*/true);
    const std::size_t rate = static_cast<std::size_t>(rig.factory->SampleRate());
    rig.voice->Speak(Repeated(kLongText, 4), platform::SpeakAsync); // over a minute
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    std::size_t most = 0, least = SIZE_MAX;
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t held = rig.factory->SpeakerHeldSamples();
        most = std::max(most, held);
        least = std::min(least, held);
    }
    rig.voice->Speak(QString(), platform::SpeakAsync | platform::SpeakPurge);
    EXPECT_GT(least, rate);       // ahead all along
    EXPECT_LE(most, 3 * rate + rate / 10); // three seconds, and what eSpeak NG hands over at once
}

// Audio is let go as it is played, not when its text ends: what is held falls while a text
// made in one go plays.
TEST(ReadAhead, PlayedAudioIsLetGoAsItPlays)
{
    Rig rig(/*paced=*/true);
    const std::size_t rate = static_cast<std::size_t>(rig.factory->SampleRate());
    rig.voice->Speak(QStringLiteral("The clocks were striking thirteen."), platform::SpeakAsync); // about 2 s
    ASSERT_TRUE(WaitForSamples(*rig.capture, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::size_t before = rig.factory->SpeakerHeldSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const std::size_t after = rig.factory->SpeakerHeldSamples();
    EXPECT_GT(before, rate);
    EXPECT_LT(after + rate / 2, before);
    EXPECT_TRUE(rig.voice->WaitUntilDone(5000));
    EXPECT_EQ(rig.factory->SpeakerHeldSamples(), 0u);
}

// An output file that takes nothing more (a pipe nobody reads, as a hung disk): closing it
// gives up within its bound and reports the file incomplete, and ending the voice returns
// within its own while the worker is still stuck. Once the pipe is read again, the worker
// finishes, the file is closed, and the engine serves the speaker as before.
TEST(BoundedWaits, AStuckOutputFileHoldsUpNeitherCloseNorTheVoicesEnd)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("stuck.wav")));
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Rig rig;
    auto recorder = rig.factory->CreateVoice();
    ASSERT_TRUE(recorder->OpenOutputFile(QFile::decodeName(path)));
    recorder->Speak(kLongText, platform::SpeakAsync); // far more than the pipe holds

    auto start = Clock::now();
    EXPECT_FALSE(recorder->CloseOutputFile());
    EXPECT_LT(SecondsSince(start), 15.0);
    recorder->Speak(QStringLiteral("More."), platform::SpeakAsync);
    start = Clock::now();
    recorder.reset();
    EXPECT_LT(SecondsSince(start), 5.0);

    // Read the pipe until its writer has closed it (closing ours first would kill the writer).
    bool closed = false;
    start = Clock::now();
    char buffer[65536];
    while (!closed && SecondsSince(start) < 30) {
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got == 0)
            closed = true;
        else if (got < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(closed);
    ::close(reader);
    rig.voice->Speak(QStringLiteral("Still here."), 0);
    EXPECT_GT(rig.capture->Count(), 0u);
}

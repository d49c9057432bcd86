// Read To Me pacing: how long the silence between two read pieces is beyond what the design
// asks for (one heartbeat interval and the breath).
//
// The real Velnor core reads a document of short sentences with the heartbeat on a real
// QTimer in a QCoreApplication event loop. The voice is simulated: it "plays" every text on
// its own thread in real time (a blank is a breath of silence, as the engine makes it; other
// text lasts in proportion to its length) and stamps when each text starts and ends. For each
// pair of consecutive pieces the gap is the time from the end of one piece's audio to the
// start of the next piece's audio; the overhead is that gap minus the heartbeat interval and
// the breath's silence.
//
//   velnor_bench_reading_pacing [--sentences N] [--ms-per-char N] [--breath N]...

#include "FakeWindow.h"
#include "app/Velnor.h"
#include "platform/Voice.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The engine's breath: a lone blank is about 150 ms of silence at rate 0, shorter when faster.
double SilenceMs(int rate) { return 150.0 * std::pow(3.0, -rate / 10.0); }

struct Played {
    QString text;
    Clock::time_point start, end;
    bool finished; // played to its end, not purged
};

class SimulatedVoice : public platform::Voice {
public:
    explicit SimulatedVoice(double msPerChar) : msPerChar_(msPerChar), worker_([this] { Run(); }) {}
    ~SimulatedVoice() override
    {
        {
            std::lock_guard lock(m_);
            quit_ = true;
            ++generation_;
        }
        cv_.notify_all();
        worker_.join();
    }

    QStringList GetVoices() override { return {QStringLiteral("Simulated")}; }
    void SetVoice(int) override {}
    int Rate() const override { return rate_; }
    void SetRate(int rate) override { rate_ = std::clamp(rate, -10, 10); }

    void Speak(const QString &text, int flags) override
    {
        std::unique_lock lock(m_);
        if (flags & platform::SpeakPurge) {
            ++generation_;
            queue_.clear();
        }
        const long id = ++lastQueued_;
        queue_.push_back({id, text, rate_});
        cv_.notify_all();
        if (!(flags & platform::SpeakAsync))
            cv_.wait(lock, [&] { return lastDone_ >= id || quit_; });
    }

    bool WaitUntilDone(int ms) override
    {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return queue_.empty() && !playing_; });
    }
    bool OpenOutputFile(const QString &) override { return false; }
    bool OutputFileFailed() override { return false; }
    bool CloseOutputFile() override { return false; }

    std::vector<Played> Log()
    {
        std::lock_guard lock(m_);
        return log_;
    }

private:
    struct Job {
        long id;
        QString text;
        int rate;
    };

    void Run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            if (quit_)
                return;
            const Job job = queue_.front();
            queue_.pop_front();
            playing_ = true;
            const long generation = generation_;
            const bool blank = job.text.trimmed().isEmpty();
            const double ms = blank ? SilenceMs(job.rate)
                                    : job.text.size() * msPerChar_ * std::pow(3.0, -job.rate / 10.0);
            const Clock::time_point start = Clock::now();
            const Clock::time_point deadline = start + std::chrono::microseconds(static_cast<long>(ms * 1000));
            const bool purged = cv_.wait_until(lock, deadline, [&] { return generation_ != generation || quit_; });
            log_.push_back({job.text, start, Clock::now(), !purged});
            playing_ = false;
            lastDone_ = std::max(lastDone_, job.id);
            cv_.notify_all();
        }
    }

    const double msPerChar_;
    int rate_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    std::vector<Played> log_;
    long lastQueued_ = 0;
    long lastDone_ = 0;
    long generation_ = 0;
    bool playing_ = false;
    bool quit_ = false;
    std::thread worker_; // last: starts once everything above exists
};

class SimulatedVoiceFactory : public platform::VoiceFactory {
public:
    explicit SimulatedVoiceFactory(double msPerChar) : msPerChar_(msPerChar) {}
    std::unique_ptr<platform::Voice> CreateVoice(int *, QString *) override
    {
        auto voice = std::make_unique<SimulatedVoice>(msPerChar_);
        main = voice.get();
        return voice;
    }
    SimulatedVoice *main = nullptr;

private:
    double msPerChar_;
};

// The heartbeat on a real QTimer, stamping every start and every tick.
class HeartbeatTimer : public platform::Timer {
public:
    QTimer timer;
    std::vector<Clock::time_point> starts, ticks;
    int Interval() const override { return timer.interval(); }
    void SetInterval(int ms) override { timer.setInterval(ms); }
    bool Enabled() const override { return timer.isActive(); }
    void Start() override
    {
        starts.push_back(Clock::now());
        timer.start();
    }
    void Stop() override { timer.stop(); }
};

// The scripted window of the tests, with the heartbeat on a real QTimer and a real event pump.
class HeadlessWindow : public fakes::FakeWindow {
public:
    platform::Timer &Timer1() override { return heartbeat; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    int ShowMessageBox(const QString &, int, const QString &) override { return platform::AnswerOk; }

    HeartbeatTimer heartbeat;
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

void RunOnce(int sentences, double msPerChar, int breathSize)
{
    SimulatedVoiceFactory voices(msPerChar);
    HeadlessWindow window;
    Velnor v(window, voices);
    QObject::connect(&window.heartbeat.timer, &QTimer::timeout, [&v, &window] {
        window.heartbeat.ticks.push_back(Clock::now());
        v.Timer1Tick();
    });
    v.Load(QCoreApplication::applicationDirPath(), QString());
    v.reader.breathSize = breathSize;
    const char *words[] = {"river", "morning", "garden", "letter", "window", "harbour", "meadow", "candle"};
    for (int i = 0; i < sentences; ++i)
        v.editor.lines.Append(QStringLiteral("The %1 was quiet near the %2 today.")
                                  .arg(QString::fromLatin1(words[i % 8]), QString::fromLatin1(words[(i * 3 + 1) % 8])));
    v.editor.GoToLine(1);
    voices.main->WaitUntilDone(5000); // the welcome

    v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!v.reader.readingActive && voices.main->WaitUntilDone(0))
            QCoreApplication::exit(0);
    });
    done.start(20);
    QCoreApplication::exec();

    // Pieces are what was spoken after "starting to reed now." other than blanks and the stop.
    std::vector<Played> pieces;
    bool reading = false;
    for (const Played &p : voices.main->Log()) {
        if (p.text.startsWith(QLatin1String("starting")))
            reading = true;
        else if (reading && !p.text.trimmed().isEmpty() && !p.text.startsWith(QLatin1String("stopping")))
            pieces.push_back(p);
    }
    const int rate = voices.main->Rate();
    const int interval = window.heartbeat.timer.interval();
    const double breath = std::lrint(breathSize / 2.0) * SilenceMs(rate);
    auto firstAtOrAfter = [](const std::vector<Clock::time_point> &stamps, Clock::time_point t) {
        return *std::lower_bound(stamps.begin(), stamps.end(), t);
    };
    // The final piece is spoken in the same step as the one before it: no heartbeat between.
    std::vector<double> gaps, overheads, toStart, timerLate, toSound;
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        const Clock::time_point end = pieces[i - 1].end, next = pieces[i].start;
        const double gap = Ms(next - end);
        gaps.push_back(gap);
        overheads.push_back(gap - interval - breath);
        const Clock::time_point started = firstAtOrAfter(window.heartbeat.starts, end);
        const Clock::time_point ticked = firstAtOrAfter(window.heartbeat.ticks, started);
        toStart.push_back(Ms(started - end));
        timerLate.push_back(Ms(ticked - started) - interval);
        toSound.push_back(Ms(next - ticked) - breath);
    }
    if (gaps.empty()) {
        std::printf("breath size %d: too few pieces read\n", breathSize);
        return;
    }
    const double lastGap = Ms(pieces.back().start - pieces[pieces.size() - 2].end);
    std::printf("breath size %d (%ld blanks of %.1f ms at rate %d): %zu pieces, %zu gaps between heartbeats\n",
                breathSize, std::lrint(breathSize / 2.0), SilenceMs(rate), rate, pieces.size(), gaps.size());
    auto row = [](const char *name, const std::vector<double> &v) {
        std::printf("  %-38s median %7.2f ms  p90 %7.2f  min %7.2f  max %7.2f\n", name, Percentile(v, 0.5),
                    Percentile(v, 0.9), Percentile(v, 0.0), Percentile(v, 1.0));
    };
    row("gap (end of audio to next audio)", gaps);
    std::printf("  %-38s %7.2f ms (heartbeat %d ms + breath %.1f ms)\n", "asked for by the design", interval + breath,
                interval, breath);
    row("OVERHEAD (gap - asked)", overheads);
    row("  end of audio -> heartbeat restarted", toStart);
    row("  heartbeat tick late (- interval)", timerLate);
    row("  tick -> first sample (- breath)", toSound);
    std::printf("  final piece (same step, breath only): gap %.2f ms, overhead %.2f ms\n", lastGap, lastGap - breath);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int sentences = 50;
    double msPerChar = 10.0;
    std::vector<int> breaths;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sentences"))
            sentences = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--ms-per-char"))
            msPerChar = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--breath"))
            breaths.push_back(std::atoi(argv[i + 1]));
    }
    if (breaths.empty())
        breaths = {1, 3};
    std::printf("Read To Me pacing against a simulated real-time voice (%d sentences, %.1f ms per character)\n",
                sentences, msPerChar);
    for (int b : breaths)
        RunOnce(sentences, msPerChar, b);
    return 0;
}

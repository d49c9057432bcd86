// Read To Me pacing with the real engine: the real core on a real QTimer heartbeat reads 50
// short sentences through eSpeak NG into a speaker that plays at real-time pace without sound.
// The speaker notes when each utterance's audio starts (its first sample) and ends (when it
// has been heard, at the drain). The overhead of one step is the time from the end of a
// piece's audio to the start of the next piece's audio, less the heartbeat interval and the
// breath's silence (the blanks' own audio, measured the same way).
// With --record the recorder writes every piece into WAV files as well, and the event thread's
// longest stall (the longest gap between ticks of a 1 ms timer) is reported too.
//
//   bench_reading_real [--breath N]... [--record]

#include "EspeakVoiceFactory.h"
#include "FakeWindow.h"
#include "Sinks.h"
#include "app/Velnor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Utterance {
    Clock::time_point start, end;
    bool silent = true; // only zero samples: a breath
};

// Plays at real-time pace (the silent sink) and stamps every utterance.
class StampingSink : public espeak::Sink {
public:
    StampingSink(std::vector<Utterance> *log, std::mutex *lock, int rate) : log_(log), lock_(lock), pacer_(rate) {}
    void Write(const int16_t *samples, std::size_t count) override
    {
        if (count == 0)
            return;
        {
            std::lock_guard<std::mutex> guard(*lock_);
            if (!open_) {
                log_->push_back({Clock::now(), {}, true});
                open_ = true;
            }
            if (std::any_of(samples, samples + count, [](int16_t s) { return s != 0; }))
                log_->back().silent = false;
        }
        pacer_.Write(samples, count);
    }
    void Drain() override
    {
        pacer_.Drain();
        std::lock_guard<std::mutex> guard(*lock_);
        if (open_)
            log_->back().end = Clock::now();
        open_ = false;
    }
    void Flush() override { pacer_.Flush(); }

private:
    std::vector<Utterance> *log_;
    std::mutex *lock_;
    espeak::SilentSink pacer_;
    bool open_ = false;
};

class HeadlessWindow : public fakes::FakeWindow {
public:
    HeadlessWindow() { QObject::connect(&timer, &QTimer::timeout, [this] { if (tick) tick(); }); }
    platform::Timer &Timer1() override { return heartbeat; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

    struct Heartbeat : platform::Timer {
        explicit Heartbeat(QTimer *timer) : t(timer) {}
        QTimer *t;
        int Interval() const override { return t->interval(); }
        void SetInterval(int ms) override { t->setInterval(ms); }
        bool Enabled() const override { return t->isActive(); }
        void Start() override { t->start(); }
        void Stop() override { t->stop(); }
    };
    QTimer timer;
    Heartbeat heartbeat{&timer};
    std::function<void()> tick;
};

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * (v.size() - 1) + 0.5))];
}

void Run(int breathSize, bool record)
{
    QTemporaryDir folder;
    std::vector<Utterance> log;
    std::mutex lock;
    espeak::EspeakVoiceFactory voices([&](int rate) { return std::make_unique<StampingSink>(&log, &lock, rate); });
    HeadlessWindow window;
    Velnor v(window, voices);
    window.tick = [&] { v.Timer1Tick(); };
    v.Load(QCoreApplication::applicationDirPath(), QString());
    v.reader.breathSize = breathSize;
    const char *words[] = {"river", "morning", "garden", "letter", "window", "harbour", "meadow", "candle"};
    for (int i = 0; i < 50; ++i)
        v.editor.lines.Append(QStringLiteral("The %1 was quiet near the %2 today.")
                                  .arg(QString::fromLatin1(words[i % 8]), QString::fromLatin1(words[(i * 3 + 1) % 8])));
    v.editor.GoToLine(1);
    if (record) {
        v.recorder.recorderOn = true;
        v.recorder.recordWave = true;
        v.recorder.recordingDir = folder.path();
        window.answers = {platform::AnswerYes, platform::AnswerOk}; // begin creating; created
    }
    v.speech.WaitUntilDone(5000);
    {
        std::lock_guard<std::mutex> guard(lock);
        log.clear();
    }
    // The event thread's stalls, from the start's own announcement on: gaps between the ticks
    // of a 1 ms timer.
    std::vector<double> stalls;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.isValid())
            stalls.push_back(sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start(1);
    v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!v.reader.readingActive && v.speech.WaitUntilDone(0))
            QCoreApplication::exit(0);
    });
    done.start(20);
    QCoreApplication::exec();
    ticker.stop();

    std::lock_guard<std::mutex> guard(lock);
    // log: "starting to reed now.", then per piece its breath blanks and the piece, then the stop.
    std::vector<double> overheads, breaths;
    const int interval = 100;
    int lastPiece = -1;
    double silence = 0;
    for (int i = 1; i + 1 < static_cast<int>(log.size()); ++i) {
        if (log[i].silent) {
            silence += Ms(log[i].end - log[i].start);
            continue;
        }
        if (lastPiece >= 1) {
            const double gap = Ms(log[i].start - log[lastPiece].end);
            overheads.push_back(gap - interval - silence);
            breaths.push_back(silence);
        }
        lastPiece = i;
        silence = 0;
    }
    if (overheads.size() < 2) {
        std::printf("breath size %d: too few pieces\n", breathSize);
        return;
    }
    overheads.pop_back(); // the last piece follows in the same step, without a heartbeat
    std::printf("breath size %d%s: %zu steps; breath silence median %.1f ms; overhead median %.2f ms  p90 %.2f ms  "
                "max %.2f ms; event thread stalls p99 %.1f ms, longest %.1f ms\n",
                breathSize, record ? ", recording" : "", overheads.size(), Percentile(breaths, 0.5),
                Percentile(overheads, 0.5), Percentile(overheads, 0.9), Percentile(overheads, 1.0),
                Percentile(stalls, 0.99), Percentile(stalls, 1.0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> breaths;
    bool record = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--record"))
            record = true;
        else if (!std::strcmp(argv[i], "--breath") && i + 1 < argc)
            breaths.push_back(std::atoi(argv[++i]));
    }
    if (breaths.empty())
        breaths = {1, 3};
    std::printf("Read To Me pacing with eSpeak NG at real-time pace, 50 sentences\n");
    for (int b : breaths)
        Run(b, record);
    return 0;
}

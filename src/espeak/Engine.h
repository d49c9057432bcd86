#pragma once
// The one eSpeak NG engine of the process. eSpeak NG keeps its state in globals, so a single
// worker thread owns it and synthesises the jobs of every voice object, in the order they come,
// at the normal priority: audible jobs go to a Player, which plays them in real time and holds
// their synthesis a few seconds ahead of what is heard; file jobs are written as fast as it can.

#include "Sink.h"
#include "platform/Voice.h"

#include <QString>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace espeak {

// The voices offered to the user, by position. Position 0 is the engine's default voice.
struct Persona {
    const char *description;
    const char *engineVoice; // name for espeak_ng_SetVoiceByName
    const char *logName;     // name in the speech log
};
const std::array<Persona, 4> &Personas();

// Rate -10..10 (clamped) to words per minute: 175 × 3^(rate/10), 58 to 525. eSpeak NG speeds
// up beyond 450 through libsonic; below its 80 the engine lengthens the pauses between words.
int WordsPerMinute(int rate);
// The pause added between words (eSpeak's units of 10 ms) to slow 80 words a minute down to
// wordsPerMinute; 0 from 80 up.
int WordGap(int wordsPerMinute);
// Length of the pause spoken for a text of blanks: 150 ms at the normal 175 wpm.
int BlankSamples(int wordsPerMinute, int sampleRate);

class Player;

// What a voice object shares with its jobs: which of them have not ended yet. A job ends when
// it was heard (speaker), written (file), stopped or dropped; the worker and the player end
// jobs, so they may end out of order when a voice switches between speaker and file.
class VoiceCore {
public:
    // Numbers a new job.
    std::uint64_t Add();
    void Finish(std::uint64_t number);
    // Waits until job `number` and all before it (0: everything added so far) have ended.
    // ms < 0 waits as long as it takes. False on timeout.
    bool WaitFor(std::uint64_t number, int ms);

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::uint64_t added_ = 0;
    std::set<std::uint64_t> pending_;
};

struct Job {
    std::shared_ptr<VoiceCore> owner;
    Player *player = nullptr;   // audible output; the voice keeps the player alive
    std::shared_ptr<Sink> sink; // otherwise written here directly (an output file)
    std::string text; // UTF-8
    int persona = 0;
    std::string language; // an eSpeak NG language code; empty: the persona's own English
    int wordsPerMinute = 175;
    bool blank = false; // speak a pause instead of the text
    std::uint64_t number = 0;
    std::atomic<bool> stop{false};
    // An audible job a file voice's job waits behind: synthesised without waiting for playback.
    std::atomic<bool> hurry{false};
};

class Engine {
public:
    // The process's engine, started (and eSpeak initialised, eagerly) if none is running.
    // dataPath: eSpeak NG's data folder; empty for the installed one.
    static std::shared_ptr<Engine> Acquire(const QString &dataPath = QString());
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    bool IsReady() const { return ready_; }
    int ErrorNumber() const { return errorNumber_; }
    QString Error() const { return error_; }
    int SampleRate() const { return sampleRate_; }
    // The languages eSpeak NG reads, by code, with their English names (a language that is
    // another's alias, such as "fr" of "fr-fr", is named without its region: "French").
    const QList<platform::Language> &Languages() const { return languages_; }
    // Samples per synthesis callback at most; what a purge may still let through.
    int ChunkSamples() const { return sampleRate_ * kBufferMs / 1000; }

    // Queues a job; returns its number for WaitFor (0 when there is no engine).
    std::uint64_t Enqueue(const std::shared_ptr<Job> &job);
    // Drops the owner's queued jobs, stops its current one and flushes the sink it writes to.
    // Audio already handed to a player is the player's to drop.
    void Purge(const std::shared_ptr<VoiceCore> &owner);

private:
    static constexpr int kBufferMs = 20;
    explicit Engine(const QString &dataPath);
    void Run(QString dataPath);
    bool Initialise(const QString &dataPath);
    void Synthesize(Job &job);
    void SynthesizeSilence(Job &job);
    void ListLanguages();
    // The engine's voice for a persona reading a language: the language's voice with the
    // persona's variant; the persona's own voice for English or a language it does not know.
    std::string VoiceFor(int persona, const std::string &language) const;

    std::mutex mutex_;
    std::condition_variable work_;  // worker: a job came or we are stopping
    std::condition_variable ended_; // waiters: a job ended
    std::deque<std::shared_ptr<Job>> queue_;
    std::shared_ptr<Job> current_;
    bool stopping_ = false;
    bool started_ = false;

    // Set once by the worker before the constructor returns.
    bool ready_ = false;
    int errorNumber_ = 0;
    QString error_;
    int sampleRate_ = 22050;
    QList<platform::Language> languages_;
    std::vector<std::string> voiceFiles_; // the voice file of each of languages_

    // Worker only.
    std::string engineVoice_;
    int engineWpm_ = 175;
    int engineGap_ = 0;
    std::vector<int16_t> zeros_;

    std::thread worker_;
};

} // namespace espeak

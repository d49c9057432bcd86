#include "Engine.h"

#include <QFile>
#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <cmath>

namespace espeak {

const std::array<Persona, 4> &Personas()
{
    // Each persona's name appears in its own description only: the editor finds a persona
    // by searching the descriptions for it.
    static const std::array<Persona, 4> personas = {{
        {"eSpeak NG English", ESPEAKNG_DEFAULT_VOICE, "default"},
        {"Mary (eSpeak NG English, female)", "en+f3", "Mary"},
        {"Mike (eSpeak NG English, male)", "en+Mike", "Mike"},
        {"Sam (eSpeak NG American English, deep male)", "en-us+m3", "Sam"},
    }};
    return personas;
}

int WordsPerMinute(int rate)
{
    rate = std::clamp(rate, -10, 10);
    const long wpm = std::lround(espeakRATE_NORMAL * std::pow(3.0, rate / 10.0));
    return static_cast<int>(std::clamp<long>(wpm, espeakRATE_MINIMUM, espeakRATE_MAXIMUM));
}

int BlankSamples(int wordsPerMinute, int sampleRate)
{
    return static_cast<int>(std::lround(0.150 * espeakRATE_NORMAL / wordsPerMinute * sampleRate));
}

namespace {

std::mutex instanceMutex;
std::weak_ptr<Engine> instance;

// eSpeak NG is initialised once per process and never terminated: espeak_ng_Terminate of
// this eSpeak NG release can hang on its internal thread, and starting eSpeak NG again is not
// supported. A later engine's worker takes over the already initialised eSpeak NG.
// Touched only by the worker threads, one at a time (an engine joins its worker before the
// next can start).
bool espeakStarted = false;
// Held by a worker for its whole life, so a new engine's worker cannot touch eSpeak NG while
// the previous one is still finishing.
std::mutex espeakOwner;

// The job being synthesised; only the worker thread touches it.
Job *playing = nullptr;

int OnSynth(short *samples, int count, espeak_EVENT *)
{
    // Returning 1 makes eSpeak abandon the text at once.
    if (!playing || playing->stop.load(std::memory_order_relaxed))
        return 1;
    if (samples && count > 0)
        playing->sink->Write(samples, static_cast<std::size_t>(count));
    return playing->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

std::shared_ptr<Engine> Engine::Acquire(const QString &dataPath)
{
    std::lock_guard lock(instanceMutex);
    if (auto engine = instance.lock())
        return engine;
    std::shared_ptr<Engine> engine(new Engine(dataPath));
    instance = engine;
    return engine;
}

Engine::Engine(const QString &dataPath)
{
    worker_ = std::thread(&Engine::Run, this, dataPath);
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return started_; });
}

Engine::~Engine()
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        job = current_;
        if (job)
            job->stop = true;
    }
    if (job)
        job->sink->Flush();
    work_.notify_all();
    worker_.join();
}

bool Engine::Initialise(const QString &dataPath)
{
    if (espeakStarted) {
        espeak_ng_SetVoiceByName(Personas()[0].engineVoice);
        espeak_ng_SetParameter(espeakRATE, engineWpm_, 0);
        sampleRate_ = espeak_ng_GetSampleRate();
        zeros_.assign(static_cast<std::size_t>(ChunkSamples()), 0);
        return true;
    }
    const QByteArray path = QFile::encodeName(dataPath);
    espeak_ng_InitializePath(dataPath.isEmpty() ? nullptr : path.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBufferMs, nullptr);
    if (status == ENS_OK)
        status = espeak_ng_SetVoiceByName(Personas()[0].engineVoice);
    if (status != ENS_OK) {
        char message[512] = {};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
        errorNumber_ = static_cast<int>(status);
        error_ = QStringLiteral("eSpeak NG could not start: %1").arg(QString::fromLocal8Bit(message));
        return false;
    }
    espeakStarted = true;
    espeak_SetSynthCallback(OnSynth);
    espeak_ng_SetParameter(espeakRATE, engineWpm_, 0);
    sampleRate_ = espeak_ng_GetSampleRate();
    zeros_.assign(static_cast<std::size_t>(ChunkSamples()), 0);
    return true;
}

void Engine::Run(QString dataPath)
{
    std::lock_guard owner(espeakOwner);
    const bool ok = Initialise(dataPath);
    {
        std::lock_guard lock(mutex_);
        ready_ = ok;
        started_ = true;
    }
    ended_.notify_all();

    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                break;
            job = std::move(queue_.front());
            queue_.pop_front();
            current_ = job;
        }
        Play(*job);
        bool drain = false;
        {
            std::lock_guard lock(mutex_);
            // Wait for the sound to be heard only when nothing else follows on the same sink;
            // otherwise the next text would start late.
            drain = !job->stop && std::none_of(queue_.begin(), queue_.end(), [&](const auto &next) {
                return next->sink == job->sink;
            });
        }
        if (drain)
            job->sink->Drain();
        const std::shared_ptr<VoiceCore> owner = job->owner;
        {
            std::lock_guard lock(mutex_);
            current_.reset();
        }
        // The job may hold the last reference to an output file: let it go before the voice
        // learns that its speech has ended, so the file is complete by then.
        job.reset();
        {
            std::lock_guard lock(mutex_);
            ++owner->finished;
        }
        ended_.notify_all();
    }

    std::lock_guard lock(mutex_);
    queue_.clear();
}

void Engine::Play(Job &job)
{
    if (job.persona != enginePersona_) {
        if (espeak_ng_SetVoiceByName(Personas()[static_cast<std::size_t>(job.persona)].engineVoice) == ENS_OK)
            enginePersona_ = job.persona;
        engineWpm_ = 0; // a new voice comes with its own rate
    }
    if (job.wordsPerMinute != engineWpm_ && espeak_ng_SetParameter(espeakRATE, job.wordsPerMinute, 0) == ENS_OK)
        engineWpm_ = job.wordsPerMinute;

    if (job.blank) {
        PlaySilence(job);
        return;
    }
    playing = &job;
    espeak_ng_Synthesize(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         nullptr);
    playing = nullptr;
}

void Engine::PlaySilence(Job &job)
{
    // eSpeak says nothing for blanks; the pause goes to the sink in engine-sized chunks so a
    // purge stops it just as quickly as speech.
    int left = BlankSamples(job.wordsPerMinute, sampleRate_);
    while (left > 0 && !job.stop.load(std::memory_order_relaxed)) {
        const int count = std::min(left, static_cast<int>(zeros_.size()));
        job.sink->Write(zeros_.data(), static_cast<std::size_t>(count));
        left -= count;
    }
}

std::uint64_t Engine::Enqueue(const std::shared_ptr<Job> &job)
{
    {
        std::lock_guard lock(mutex_);
        if (!ready_ || stopping_)
            return 0;
        job->number = ++job->owner->queued;
        queue_.push_back(job);
    }
    work_.notify_one();
    return job->number;
}

void Engine::Purge(const std::shared_ptr<VoiceCore> &owner)
{
    std::shared_ptr<Sink> toFlush;
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = queue_.begin(); it != queue_.end();) {
            if ((*it)->owner == owner) {
                dropped.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        owner->finished += dropped.size();
        if (current_ && current_->owner == owner) {
            current_->stop = true;
            toFlush = current_->sink;
        }
    }
    if (toFlush)
        toFlush->Flush();
    dropped.clear();
    ended_.notify_all();
}

bool Engine::WaitFor(const std::shared_ptr<VoiceCore> &owner, std::uint64_t number, int ms)
{
    std::unique_lock lock(mutex_);
    if (number == 0)
        number = owner->queued;
    const auto done = [&] { return owner->finished >= number; };
    if (ms < 0) {
        ended_.wait(lock, done);
        return true;
    }
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), done);
}

} // namespace espeak

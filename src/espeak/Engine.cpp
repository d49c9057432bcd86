#include "Engine.h"

#include "Player.h"

#include <QFile>
#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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
    return static_cast<int>(std::lround(espeakRATE_NORMAL * std::pow(3.0, rate / 10.0)));
}

int WordGap(int wordsPerMinute)
{
    if (wordsPerMinute >= espeakRATE_MINIMUM)
        return 0;
    // Measured on prose at 80 words a minute: a gap of g units stretches it by about
    // 1.097 + 0.054 g. The smallest gap that slows it down far enough.
    const double stretch = double(espeakRATE_MINIMUM) / wordsPerMinute;
    return std::max(1, static_cast<int>(std::ceil((stretch - 1.097) / 0.054 - 1e-9)));
}

// --- VoiceCore -------------------------------------------------------------------------------

std::uint64_t VoiceCore::Add()
{
    std::lock_guard lock(mutex_);
    pending_.insert(++added_);
    return added_;
}

void VoiceCore::Finish(std::uint64_t number)
{
    {
        std::lock_guard lock(mutex_);
        pending_.erase(number);
    }
    ended_.notify_all();
}

bool VoiceCore::WaitFor(std::uint64_t number, int ms)
{
    std::unique_lock lock(mutex_);
    if (number == 0)
        number = added_;
    const auto done = [&] { return pending_.empty() || *pending_.begin() > number; };
    if (ms < 0) {
        ended_.wait(lock, done);
        return true;
    }
    return ended_.wait_for(lock, std::chrono::milliseconds(ms), done);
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

void Out(Job &job, const int16_t *samples, std::size_t count)
{
    if (job.player)
        job.player->Append(job, samples, count);
    else
        job.sink->Write(samples, count);
}

int OnSynth(short *samples, int count, espeak_EVENT *)
{
    // Returning 1 makes eSpeak abandon the text at once.
    if (!playing || playing->stop.load(std::memory_order_relaxed))
        return 1;
    if (samples && count > 0)
        Out(*playing, samples, static_cast<std::size_t>(count));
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
    if (job && job->player)
        job->player->Wake();
    else if (job)
        job->sink->Flush();
    work_.notify_all();
    worker_.join();
}

bool Engine::Initialise(const QString &dataPath)
{
    if (espeakStarted) {
        // A previous engine may have left its own settings behind.
        espeak_ng_SetVoiceByName(Personas()[0].engineVoice);
        espeak_ng_SetParameter(espeakRATE, engineWpm_, 0);
        espeak_ng_SetParameter(espeakWORDGAP, engineGap_, 0);
        sampleRate_ = espeak_ng_GetSampleRate();
        zeros_.assign(static_cast<std::size_t>(ChunkSamples()), 0);
        ListLanguages();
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
    ListLanguages();
    return true;
}

void Engine::ListLanguages()
{
    struct Entry {
        platform::Language language;
        std::string file;
        int priority;
    };
    std::vector<Entry> entries;
    const espeak_VOICE **voices = espeak_ListVoices(nullptr);
    for (int i = 0; voices && voices[i]; ++i) {
        const espeak_VOICE &voice = *voices[i];
        if (!voice.name || !voice.languages || !voice.identifier)
            continue;
        const QString name = QString::fromUtf8(voice.name).replace(QLatin1Char('_'), QLatin1Char(' '));
        // languages: a priority byte, then a code and its NUL, again and again; a 0 ends them.
        bool own = true;
        for (const char *p = voice.languages; *p; p += std::strlen(p + 1) + 2) {
            const QString code = QString::fromUtf8(p + 1).toLower();
            const int priority = static_cast<unsigned char>(*p);
            platform::Language language{code, own ? name : name.section(QLatin1String(" ("), 0, 0)};
            auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry &e) { return e.language.code == code; });
            if (same == entries.end())
                entries.push_back({language, voice.identifier, priority});
            else if (priority < same->priority) // the voice that reads it best
                *same = {language, voice.identifier, priority};
            own = false;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.language.code < b.language.code; });
    for (const Entry &e : entries) {
        languages_.append(e.language);
        voiceFiles_.push_back(e.file);
    }
}

std::string Engine::VoiceFor(int persona, const std::string &language) const
{
    const std::string own = Personas()[static_cast<std::size_t>(persona)].engineVoice;
    if (language.empty())
        return own;
    const auto find = [&](const QString &code) -> qsizetype {
        for (qsizetype i = 0; i < languages_.size(); ++i)
            if (languages_.at(i).code == code)
                return i;
        return -1;
    };
    const QString code = QString::fromStdString(language).toLower();
    qsizetype at = find(code);
    if (at < 0)
        at = find(code.section(QLatin1Char('-'), 0, 0)); // "ru-ru": the language without its region
    if (at < 0)
        return own;
    const std::size_t plus = own.find('+');
    return voiceFiles_[static_cast<std::size_t>(at)] + (plus == std::string::npos ? std::string() : own.substr(plus));
}

void Engine::Run(QString dataPath)
{
    std::lock_guard owner(espeakOwner);
    const bool ok = Initialise(dataPath);
    if (ok)
        engineVoice_ = Personas()[0].engineVoice;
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
        // A speaker job is handed to its player, which ends it once heard; the worker goes on.
        const bool handedOver = job->player && job->player->Begin(job);
        // Speech that nobody would hear (velnor-record's speaker) is not made at all; its
        // voice still finishes in order, at once.
        const bool discarded = job->player ? job->player->Discards() : job->sink && job->sink->Discards();
        if ((handedOver || !job->player) && !discarded)
            Synthesize(*job);
        if (handedOver) {
            job->player->End();
        } else if (job->sink && !job->stop) {
            bool more = false;
            {
                std::lock_guard lock(mutex_);
                more = std::any_of(queue_.begin(), queue_.end(), [&](const auto &next) { return next->sink == job->sink; });
            }
            // Brings a file's header up to date whenever its voice falls idle.
            if (!more)
                job->sink->Drain();
        }
        {
            std::lock_guard lock(mutex_);
            current_.reset();
        }
        const std::shared_ptr<VoiceCore> owner = job->owner;
        const std::uint64_t number = job->number;
        // The job may hold the last reference to an output file: let it go before the voice
        // learns that its speech has ended, so the file is complete by then.
        job.reset();
        if (!handedOver)
            owner->Finish(number);
    }

    std::lock_guard lock(mutex_);
    queue_.clear();
}

void Engine::Synthesize(Job &job)
{
    const std::string voice = VoiceFor(job.persona, job.language);
    if (voice != engineVoice_) {
        if (espeak_ng_SetVoiceByName(voice.c_str()) == ENS_OK)
            engineVoice_ = voice;
        engineWpm_ = 0; // a new voice comes with its own rate and gap
        engineGap_ = -1;
    }
    const int wpm = std::max<int>(job.wordsPerMinute, espeakRATE_MINIMUM);
    if (wpm != engineWpm_ && espeak_ng_SetParameter(espeakRATE, wpm, 0) == ENS_OK)
        engineWpm_ = wpm;
    const int gap = WordGap(job.wordsPerMinute);
    if (gap != engineGap_ && espeak_ng_SetParameter(espeakWORDGAP, gap, 0) == ENS_OK)
        engineGap_ = gap;

    if (job.blank) {
        SynthesizeSilence(job);
        return;
    }
    playing = &job;
    espeak_ng_Synthesize(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         nullptr);
    playing = nullptr;
}

void Engine::SynthesizeSilence(Job &job)
{
    // eSpeak says nothing for blanks; the pause goes out in engine-sized chunks so a purge
    // stops it just as quickly as speech.
    int left = BlankSamples(job.wordsPerMinute, sampleRate_);
    while (left > 0 && !job.stop.load(std::memory_order_relaxed)) {
        const int count = std::min(left, static_cast<int>(zeros_.size()));
        Out(job, zeros_.data(), static_cast<std::size_t>(count));
        left -= count;
    }
}

std::uint64_t Engine::Enqueue(const std::shared_ptr<Job> &job)
{
    {
        std::lock_guard lock(mutex_);
        if (!ready_ || stopping_)
            return 0;
        job->number = job->owner->Add();
        queue_.push_back(job);
        // A file job must not wait for the speaker to play what is ahead of it: the audible
        // jobs before it are synthesised without waiting for playback.
        if (!job->player) {
            const auto hurry = [&](const std::shared_ptr<Job> &ahead) {
                if (ahead && ahead->player && !ahead->hurry.exchange(true))
                    ahead->player->Wake(); // under the lock, as in Purge
            };
            hurry(current_);
            for (const auto &ahead : queue_)
                hurry(ahead);
        }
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
        if (current_ && current_->owner == owner) {
            current_->stop = true;
            if (current_->player)
                current_->player->Wake();
            else
                toFlush = current_->sink;
        }
    }
    if (toFlush)
        toFlush->Flush();
    for (auto &job : dropped) {
        const std::uint64_t number = job->number;
        job.reset();
        owner->Finish(number);
    }
}

} // namespace espeak

/*
 * Builds voice objects on the process's one engine. The constructor acquires the engine and opens
 * the speech log. When the engine is ready, it also makes a single Player for the speaker. That
 * Player writes to the caller's sink factory, or else to the sink named by the audio spec. Every
 * voice created then shares the engine, the Player and the log.
 */
#include "EspeakVoiceFactory.h"

#include "Engine.h"
#include "EspeakVoice.h"
#include "Player.h"
#include "Sinks.h"
#include "SpeechLog.h"

namespace espeak {

EspeakVoiceFactory::EspeakVoiceFactory(Options options)
    : engine_(Engine::Acquire(options.dataPath)), log_(std::make_shared<SpeechLog>(options.speechLog))
{
    // With no ready engine no Player is made, so speaker_ stays null. CreateVoice then returns
    // null with the engine's error, and SpeakerHeldSamples reports 0.
    if (!engine_->IsReady())
        return;
    const int rate = engine_->SampleRate();
    std::unique_ptr<Sink> device = options.speaker ? options.speaker(rate) : MakeSpeakerSink(options.audio, rate);
    // A device that could not be made falls back to an InstantSink, so the voices still have a
    // player.
    if (!device)
        device = std::make_unique<InstantSink>();
    // The speaker's synthesis runs this far ahead of what is heard before it waits: enough to
    // ride out a busy moment of the machine, little enough to hold in memory.
    constexpr std::size_t kMaxAheadSeconds = 3;
    // At 22050 Hz this gives chunks of 22050 × 20 / 1000 = 441 samples and a limit of 3 × 22050 =
    // 66150 samples ahead.
    speaker_ = std::make_shared<Player>(std::move(device), static_cast<std::size_t>(engine_->ChunkSamples()),
                                        kMaxAheadSeconds * static_cast<std::size_t>(rate));
}

EspeakVoiceFactory::EspeakVoiceFactory(const QString &audioSpec, const QString &speechLogSpec)
    : EspeakVoiceFactory(Options{audioSpec, {}, speechLogSpec, {}})
{
}

EspeakVoiceFactory::EspeakVoiceFactory(SinkFactory speaker, const QString &speechLogSpec)
    : EspeakVoiceFactory(Options{{}, std::move(speaker), speechLogSpec, {}})
{
}

EspeakVoiceFactory::~EspeakVoiceFactory() = default;

std::unique_ptr<EspeakVoiceFactory> EspeakVoiceFactory::FromEnvironment()
{
    Options options;
    const QString audio = qEnvironmentVariable("VELNOR_AUDIO");
    // An unset or empty variable keeps the Options default, "device".
    if (!audio.isEmpty())
        options.audio = audio;
    options.speechLog = qEnvironmentVariable("VELNOR_SPEECH_LOG");
    return std::make_unique<EspeakVoiceFactory>(std::move(options));
}

std::unique_ptr<platform::Voice> EspeakVoiceFactory::CreateVoice(int *errorNumber, QString *error)
{
    if (!engine_->IsReady()) {
        if (errorNumber)
            *errorNumber = engine_->ErrorNumber();
        if (error)
            *error = engine_->Error();
        return nullptr;
    }
    return std::make_unique<EspeakVoice>(engine_, speaker_, log_);
}

bool EspeakVoiceFactory::IsReady() const { return engine_->IsReady(); }
// Gives 0 rather than a rate when the engine did not start.
int EspeakVoiceFactory::SampleRate() const { return engine_->IsReady() ? engine_->SampleRate() : 0; }
int EspeakVoiceFactory::ChunkSamples() const { return engine_->ChunkSamples(); }
std::size_t EspeakVoiceFactory::SpeakerHeldSamples() const { return speaker_ ? speaker_->Held() : 0; }

} // namespace espeak

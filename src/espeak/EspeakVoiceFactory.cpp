#include "EspeakVoiceFactory.h"

#include "Engine.h"
#include "EspeakVoice.h"
#include "Sinks.h"
#include "SpeechLog.h"

namespace espeak {

EspeakVoiceFactory::EspeakVoiceFactory(Options options)
    : engine_(Engine::Acquire(options.dataPath)), log_(std::make_shared<SpeechLog>(options.speechLog))
{
    if (!engine_->IsReady())
        return;
    const int rate = engine_->SampleRate();
    speaker_ = options.speaker ? std::shared_ptr<Sink>(options.speaker(rate)) : std::shared_ptr<Sink>(MakeSpeakerSink(options.audio, rate));
    if (!speaker_)
        speaker_ = std::make_shared<InstantSink>();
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
int EspeakVoiceFactory::SampleRate() const { return engine_->IsReady() ? engine_->SampleRate() : 0; }
int EspeakVoiceFactory::ChunkSamples() const { return engine_->ChunkSamples(); }

} // namespace espeak

#pragma once
// The speech engine on eSpeak NG. main() creates the factory before the window: starting the
// engine switches the process's LC_CTYPE to C.UTF-8.

#include "Sink.h"
#include "platform/Voice.h"

#include <QString>
#include <memory>

namespace espeak {

class Engine;
class Player;
class SpeechLog;

class EspeakVoiceFactory : public platform::VoiceFactory {
public:
    struct Options {
        // The speaker: "device" (default), "silent", "instant" or "wav:FILE".
        QString audio = QStringLiteral("device");
        // Used instead of `audio` when set, e.g. a probe in tests and benchmarks.
        SinkFactory speaker;
        // The speech log: "" (none), "-" (stderr) or a file appended to.
        QString speechLog;
        // eSpeak NG's data folder; empty for the installed one.
        QString dataPath;
    };

    explicit EspeakVoiceFactory(Options options);
    explicit EspeakVoiceFactory(const QString &audioSpec = QStringLiteral("device"), const QString &speechLogSpec = QString());
    EspeakVoiceFactory(SinkFactory speaker, const QString &speechLogSpec = QString());
    ~EspeakVoiceFactory() override;

    // Speaker from VELNOR_AUDIO (default "device"), speech log from VELNOR_SPEECH_LOG.
    static std::unique_ptr<EspeakVoiceFactory> FromEnvironment();

    std::unique_ptr<platform::Voice> CreateVoice(int *errorNumber = nullptr, QString *error = nullptr) override;

    bool IsReady() const;
    int SampleRate() const;
    // The most samples one synthesis step hands to a sink.
    int ChunkSamples() const;
    // Samples of the speaker's speech made and not yet played: how far its synthesis is ahead.
    std::size_t SpeakerHeldSamples() const;

private:
    std::shared_ptr<Engine> engine_;
    std::shared_ptr<Player> speaker_;
    std::shared_ptr<SpeechLog> log_;
};

} // namespace espeak

#pragma once
// A voice object on the shared engine: its own persona, rate, queue and output.

#include "Engine.h"
#include "Player.h"
#include "Sink.h"
#include "Sinks.h"
#include "SpeechLog.h"
#include "platform/Voice.h"

#include <memory>

namespace espeak {

class EspeakVoice : public platform::Voice {
public:
    EspeakVoice(std::shared_ptr<Engine> engine, std::shared_ptr<Player> speaker, std::shared_ptr<SpeechLog> log);
    // Stops this voice's speech; an open output file is completed with what was written.
    // Waits two seconds at most: a stuck sink's jobs are seen out by a thread of their own.
    ~EspeakVoice() override;

    QStringList GetVoices() override;
    void SetVoice(int position) override;
    int Rate() const override { return rate_; }
    void SetRate(int rate) override;
    void Speak(const QString &text, int flags) override;
    bool WaitUntilDone(int ms) override;
    bool OpenOutputFile(const QString &path) override;
    bool OutputFileFailed() override;
    bool CloseOutputFile() override;
    bool OpenOutputBook(std::shared_ptr<platform::BookSink> book) override;
    void SetLanguage(const QString &code) override { language_ = code; }
    QList<platform::Language> Languages() override { return engine_->Languages(); }

private:
    // Drops this voice's queued and playing speech everywhere.
    void Purge();

    std::shared_ptr<Engine> engine_;
    std::shared_ptr<VoiceCore> core_ = std::make_shared<VoiceCore>();
    std::shared_ptr<Player> speaker_;
    std::shared_ptr<SpeechLog> log_;
    int persona_ = 0;
    int rate_ = 0;
    QString language_; // empty: the persona's own English
    bool toFile_ = false;
    std::shared_ptr<WavFileSink> file_; // null in output-file mode when the file could not be made
    std::shared_ptr<BookSampleSink> book_; // in output-file mode, speech into a book instead
    QString fileName_;
};

} // namespace espeak

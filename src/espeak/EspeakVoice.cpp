#include "EspeakVoice.h"

#include "files/DiskFiles.h"
#include "files/FileNames.h"

#include <algorithm>

namespace espeak {

namespace {

bool IsBlank(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Where speech goes while an output file could not be created.
std::shared_ptr<Sink> Nowhere()
{
    static const std::shared_ptr<Sink> sink = std::make_shared<InstantSink>();
    return sink;
}

} // namespace

EspeakVoice::EspeakVoice(std::shared_ptr<Engine> engine, std::shared_ptr<Player> speaker, std::shared_ptr<SpeechLog> log)
    : engine_(std::move(engine)), speaker_(std::move(speaker)), log_(std::move(log))
{
}

EspeakVoice::~EspeakVoice()
{
    Purge();
    core_->WaitFor(0, -1);
    if (file_)
        file_->Close();
}

void EspeakVoice::Purge()
{
    // The engine first, so that no more of this voice's audio reaches the player.
    engine_->Purge(core_);
    speaker_->Drop(core_);
}

QStringList EspeakVoice::GetVoices()
{
    QStringList descriptions;
    for (const Persona &persona : Personas())
        descriptions << QString::fromUtf8(persona.description);
    return descriptions;
}

void EspeakVoice::SetVoice(int position)
{
    if (position >= 0 && position < static_cast<int>(Personas().size()))
        persona_ = position;
}

void EspeakVoice::SetRate(int rate) { rate_ = std::clamp(rate, -10, 10); }

void EspeakVoice::Speak(const QString &text, int flags)
{
    if (log_)
        log_->Write(QString::fromUtf8(Personas()[static_cast<std::size_t>(persona_)].logName), rate_, flags,
                    toFile_ ? fileName_ : QStringLiteral("speaker"), text);
    if (flags & platform::SpeakPurge)
        Purge();
    if (text.isEmpty())
        return;

    auto job = std::make_shared<Job>();
    job->owner = core_;
    if (toFile_)
        job->sink = file_ ? std::shared_ptr<Sink>(file_) : Nowhere();
    else
        job->player = speaker_.get();
    job->persona = persona_;
    job->wordsPerMinute = WordsPerMinute(rate_);
    job->blank = IsBlank(text);
    if (!job->blank) {
        job->text = text.toStdString();
        // eSpeak NG reads a C string: a NUL from the file would end the text there.
        std::replace(job->text.begin(), job->text.end(), '\0', ' ');
    }
    const std::uint64_t number = engine_->Enqueue(job);
    if (number && !(flags & platform::SpeakAsync))
        core_->WaitFor(number, -1);
}

bool EspeakVoice::WaitUntilDone(int ms) { return core_->WaitFor(0, ms); }

bool EspeakVoice::OpenOutputFile(const QString &path)
{
    CloseOutputFile();
    toFile_ = true;
    // The speech log stays UTF-8: a byte of the name that is not is logged as its letter.
    fileName_ = files::ReadableName(files::LastName(path));
    file_ = std::make_shared<WavFileSink>(path, engine_->SampleRate());
    if (!file_->IsOpen())
        file_.reset();
    return file_ != nullptr;
}

bool EspeakVoice::OutputFileFailed() { return toFile_ && (!file_ || file_->Failed()); }

bool EspeakVoice::CloseOutputFile()
{
    if (!toFile_)
        return false;
    core_->WaitFor(0, -1);
    bool complete = false;
    if (file_) {
        file_->Close();
        complete = !file_->Failed();
    }
    file_.reset();
    toFile_ = false;
    fileName_.clear();
    return complete;
}

} // namespace espeak

#include "EspeakVoice.h"

#include "files/DiskFiles.h"
#include "files/FileNames.h"

#include <algorithm>
#include <thread>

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

// How long the window's thread waits, at most, for a purged voice to let go (its speech stops
// within a buffer, unless a sink is stuck) and for a file voice's queued speech before its file
// is closed (written at synthesis speed: ten seconds are well over an hour of speech).
constexpr int kLetGoMs = 2000;
constexpr int kCloseMs = 10000;

// The longest a synchronous Speak waits: three times the text's playing time at its rate
// (about six characters a word), and ten seconds more.
int SpeakLimitMs(const std::string &text, int wordsPerMinute)
{
    const double seconds = static_cast<double>(text.size()) / 6.0 * 60.0 / std::max(wordsPerMinute, 1);
    return static_cast<int>(std::min(3.0 * seconds * 1000.0 + 10000.0, 24.0 * 3600 * 1000));
}

} // namespace

EspeakVoice::EspeakVoice(std::shared_ptr<Engine> engine, std::shared_ptr<Player> speaker, std::shared_ptr<SpeechLog> log)
    : engine_(std::move(engine)), speaker_(std::move(speaker)), log_(std::move(log))
{
}

EspeakVoice::~EspeakVoice()
{
    Purge();
    if (core_->WaitFor(0, kLetGoMs)) {
        if (file_)
            file_->Close();
        return;
    }
    // A sink is stuck (a hung disk or sound server). The voice's jobs still point at the
    // player, the engine and the file: a thread of its own keeps them until the jobs end and
    // then completes the file, so that the window's thread goes on meanwhile.
    std::thread([core = core_, engine = engine_, speaker = speaker_, file = file_] {
        core->WaitFor(0, -1);
        if (file)
            file->Close();
    }).detach();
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
    // A text read in another language than English is logged as the voice's name and the
    // language's code: "Mary/fr".
    if (log_)
        log_->Write(QString::fromUtf8(Personas()[static_cast<std::size_t>(persona_)].logName) +
                        (language_.isEmpty() ? QString() : QLatin1Char('/') + language_),
                    rate_, flags,
                    toFile_ ? fileName_ : QStringLiteral("speaker"), text);
    if (flags & platform::SpeakPurge)
        Purge();
    if (text.isEmpty())
        return;

    auto job = std::make_shared<Job>();
    job->owner = core_;
    if (toFile_)
        job->sink = file_ ? std::shared_ptr<Sink>(file_) : book_ ? std::shared_ptr<Sink>(book_) : Nowhere();
    else
        job->player = speaker_.get();
    job->persona = persona_;
    job->language = language_.toStdString();
    job->wordsPerMinute = WordsPerMinute(rate_);
    job->blank = IsBlank(text);
    if (!job->blank) {
        job->text = text.toStdString();
        // eSpeak NG reads a C string: a NUL from the file would end the text there.
        std::replace(job->text.begin(), job->text.end(), '\0', ' ');
    }
    const std::uint64_t number = engine_->Enqueue(job);
    // Past the limit (a stuck sink) the speech goes on in the background.
    if (number && !(flags & platform::SpeakAsync))
        core_->WaitFor(number, SpeakLimitMs(job->text, job->wordsPerMinute));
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

bool EspeakVoice::OpenOutputBook(std::shared_ptr<platform::BookSink> book)
{
    CloseOutputFile();
    if (!book)
        return false;
    toFile_ = true;
    fileName_ = QStringLiteral("book");
    book_ = std::make_shared<BookSampleSink>(std::move(book));
    return true;
}

bool EspeakVoice::OutputFileFailed()
{
    if (book_)
        return book_->Failed();
    return toFile_ && (!file_ || file_->Failed());
}

bool EspeakVoice::CloseOutputFile()
{
    if (!toFile_)
        return false;
    bool complete = false;
    if (core_->WaitFor(0, kCloseMs)) {
        if (file_) {
            file_->Close();
            complete = !file_->Failed();
        } else if (book_) {
            complete = !book_->Failed();
        }
    } else {
        // The file could not be written in time (a hung disk): what is queued for it is
        // dropped and the file counts as incomplete. The worker may still be writing it; the
        // last job to let go of it closes it.
        engine_->Purge(core_);
    }
    file_.reset();
    book_.reset();
    toFile_ = false;
    fileName_.clear();
    return complete;
}

} // namespace espeak

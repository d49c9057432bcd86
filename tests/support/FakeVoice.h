#pragma once
// A voice that keeps a log of what it was asked to say: (voice position, flags, text).

#include "Mp3Fixture.h"
#include "files/DiskFiles.h"
#include "platform/Voice.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace fakes {

struct SpokenCall {
    int voice; // position set on the voice, -1 for the engine's default
    int flags;
    QString text;
    QString language = {}; // the language it was read in; empty: English
    bool operator==(const SpokenCall &) const = default;
    friend void PrintTo(const SpokenCall &c, std::ostream *os)
    {
        *os << "{voice " << c.voice << ", flags " << c.flags << ", \"" << c.text.toStdString() << "\"";
        if (!c.language.isEmpty())
            *os << ", " << c.language.toStdString();
        *os << "}";
    }
};

// A few of the engine's languages, named as it names them.
inline QList<platform::Language> StandardLanguages()
{
    return {{QStringLiteral("de"), QStringLiteral("German")},
            {QStringLiteral("el"), QStringLiteral("Greek")},
            {QStringLiteral("en"), QStringLiteral("English")},
            {QStringLiteral("en-us"), QStringLiteral("English (America)")},
            {QStringLiteral("fr"), QStringLiteral("French")},
            {QStringLiteral("fr-be"), QStringLiteral("French (Belgium)")},
            {QStringLiteral("fr-fr"), QStringLiteral("French (France)")},
            {QStringLiteral("ru"), QStringLiteral("Russian")}};
}

class FakeVoice : public platform::Voice {
public:
    // Shared log so that a test can read what was spoken after the voice is handed over.
    explicit FakeVoice(std::vector<SpokenCall> *log, QStringList voices) : log_(log), voices_(std::move(voices)) {}

    QStringList GetVoices() override { return voices_; }
    void SetVoice(int position) override
    {
        if (position >= 0 && position < voices_.size())
            current_ = position;
        ++voiceSwitches;
    }
    int Rate() const override { return rate_; }
    void SetRate(int rate) override { rate_ = qBound(-10, rate, 10); }
    void Speak(const QString &text, int flags) override
    {
        log_->push_back({current_, flags, text, language_});
        ratesSpoken.push_back(rate_);
        busyLeft_ = busyWaits;
        if (book) {
            // A blank is a breath of kBreathSamples; text takes kSamplesPerCharacter a character.
            const bool blank = text.trimmed().isEmpty();
            const std::vector<std::int16_t> samples(blank ? kBreathSamples : text.size() * kSamplesPerCharacter, 1);
            book->Append(samples.data(), samples.size());
            return;
        }
        if (bytesPerCharacter > 0 && !outputFile.isEmpty()) {
            QFile file(outputFile);
            if (file.open(QIODevice::ReadWrite)) {
                const qint64 data = qMax<qint64>(0, file.size() - 44) + text.size() * bytesPerCharacter;
                file.write(WavHeader(static_cast<quint32>(data)));
                file.seek(file.size());
                file.write(QByteArray(text.size() * bytesPerCharacter, '\0'));
            }
        }
        if (outputFile.isEmpty() || !writesLeft || *writesLeft < 0)
            return;
        if (*writesLeft == 0)
            writeFailed = true;
        else
            --*writesLeft;
    }
    bool WaitUntilDone(int) override
    {
        ++waitCalls;
        if (busyLeft_ <= 0)
            return true;
        --busyLeft_;
        return false;
    }
    // Creates the file with an empty WAV header, as the real engine does, so that code working
    // on the files finds them.
    bool OpenOutputFile(const QString &path) override
    {
        outputFile = path;
        QFile file; // by the name's bytes, as the real sink opens it
        return files::OpenFile(file, path, QIODevice::WriteOnly | QIODevice::Truncate) && file.write(WavHeader(0)) == 44;
    }
    bool OutputFileFailed() override
    {
        if (book)
            return book->Failed();
        return !outputFile.isEmpty() && writeFailed;
    }
    void SetLanguage(const QString &code) override { language_ = code; }
    QList<platform::Language> Languages() override { return languages; }
    bool CloseOutputFile() override
    {
        if (book) {
            const bool complete = !book->Failed();
            book.reset();
            return complete;
        }
        const bool complete = !outputFile.isEmpty() && !writeFailed;
        outputFile.clear();
        return complete;
    }
    bool OpenOutputBook(std::shared_ptr<platform::BookSink> into) override
    {
        book = std::move(into);
        return book != nullptr;
    }

    static constexpr int kBreathSamples = 100;
    static constexpr int kSamplesPerCharacter = 10;
    std::shared_ptr<platform::BookSink> book; // speech goes here as samples while set

    int voiceSwitches = 0;
    std::vector<int> ratesSpoken; // the rate of each Speak call, in order
    QString outputFile;
    // Speak calls into output files that succeed before every further one fails (a full
    // disk), counted across the voices sharing it; -1: never. Null: never.
    int *writesLeft = nullptr;
    bool writeFailed = false;
    // Bytes appended to the output file per character spoken into it (0: the file stays empty).
    int bytesPerCharacter = 0;
    // WaitUntilDone calls after each Speak that report the voice still busy (time running out).
    int busyWaits = 0;
    // WaitUntilDone calls so far.
    long long waitCalls = 0;
    // The languages offered, as the real engine names them.
    QList<platform::Language> languages = StandardLanguages();

private:
    int busyLeft_ = 0;
    QString language_;
    std::vector<SpokenCall> *log_;
    QStringList voices_;
    int current_ = -1;
    int rate_ = 0;
};

// The engine's voice list as the real engine shows it: the default first, then the personas.
inline QStringList StandardVoices()
{
    return {QStringLiteral("English (default)"), QStringLiteral("Mary, English female"),
            QStringLiteral("Mike, English male"), QStringLiteral("Sam, American English male")};
}

class FakeVoiceFactory : public platform::VoiceFactory {
public:
    std::unique_ptr<platform::Voice> CreateVoice(int *errorNumber, QString *error) override
    {
        if (fail) {
            if (errorNumber)
                *errorNumber = -2147221164;
            if (error)
                *error = QStringLiteral("No speech engine");
            return nullptr;
        }
        auto voice = std::make_unique<FakeVoice>(&spoken, voices);
        voice->writesLeft = &fileWritesBeforeFailure;
        voice->bytesPerCharacter = bytesPerCharacter;
        created.push_back(voice.get());
        return voice;
    }

    bool fail = false;
    int fileWritesBeforeFailure = -1; // writes into sound files before the disk is full; -1: never
    int bytesPerCharacter = 0; // given to every voice made from now on
    QStringList voices = StandardVoices();
    std::vector<SpokenCall> spoken;
    std::vector<FakeVoice *> created;
};

} // namespace fakes

#pragma once
// One line per Speak call, for tools and tests that follow what the editor said:
// ms-since-start \t voice \t rate \t flags \t output \t escaped text
// where the voice is its name, followed by "/" and the language's code when the text is read
// in another language than English ("Mary/fr").

#include <QString>
#include <cstdio>
#include <mutex>

namespace espeak {

class SpeechLog {
public:
    // where: "" = no log, "-" = stderr, anything else = a file appended to.
    explicit SpeechLog(const QString &where);
    ~SpeechLog();
    SpeechLog(const SpeechLog &) = delete;
    SpeechLog &operator=(const SpeechLog &) = delete;

    bool IsEnabled() const { return out_ != nullptr; }
    void Write(const QString &voiceName, int rate, int flags, const QString &output, const QString &text);

    // Backslash, tab, CR and LF written as \\ \t \r \n so a line stays one line.
    static QString Escape(const QString &text);
    // Milliseconds since the process started.
    static long long Elapsed();

private:
    std::FILE *out_ = nullptr;
    bool ownsFile_ = false;
    std::mutex mutex_;
};

} // namespace espeak

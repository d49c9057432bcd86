#pragma once
// The speech engine as the editor sees it: one voice object per role (the main voice, a
// recording voice per sound file), all speaking through one engine.

#include "platform/BookSink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A language the engine can read text in.
struct Language {
    QString code; // the engine's code, such as "fr" or "en-us"
    QString name; // its English name, such as "French"
};

// Flags of Speak.
enum SpeakFlag : int {
    SpeakAsync = 1, // return at once; speaking goes on in the background
    SpeakPurge = 2, // drop whatever this voice is speaking or has queued first
};

// What every engine must provide. Every call is safe to make at any time from the window's
// thread; a call that cannot be carried out is skipped without a word.
class Voice {
public:
    virtual ~Voice() = default;

    // Descriptions of the installed voices by position, in the same order on every call.
    virtual QStringList GetVoices() = 0;
    // Later Speak calls use the voice at this position; an unknown position changes nothing.
    virtual void SetVoice(int position) = 0;
    // Speaking rate, -10 (slowest) to 10 (fastest), 0 the engine's normal speed.
    virtual int Rate() const = 0;
    virtual void SetRate(int rate) = 0;
    // Speaks text with the SpeakFlag bits. Without SpeakAsync it returns once the text has
    // been played or written to the output file, or when the output has been stuck for far
    // longer than the text takes (speaking then goes on in the background). A text of blanks
    // alone is a short silence.
    virtual void Speak(const QString &text, int flags) = 0;
    // True once nothing is being spoken or queued; false when ms ran out first.
    virtual bool WaitUntilDone(int ms) = 0;
    // From now on speech goes into a new WAV file at path instead of the speaker.
    // False when the file cannot be created (speech then goes nowhere).
    virtual bool OpenOutputFile(const QString &path) = 0;
    // False once writing to the output file has failed (a full disk): what is in the file
    // is incomplete, and later speech goes nowhere. Call it after speech has been written.
    virtual bool OutputFileFailed() = 0;
    // Waits for queued speech, then completes the WAV file (header sizes right). True when
    // the file is complete; false when no file was open, a write to it failed, or writing
    // was stuck for seconds (a hung disk: what was queued is then dropped).
    virtual bool CloseOutputFile() = 0;

    // What an engine may provide: from now on speech goes as samples into book instead of the
    // speaker. OutputFileFailed then tells of the book's failure, and CloseOutputFile waits for
    // queued speech and leaves the book to its owner. False when the engine cannot (the default).
    virtual bool OpenOutputBook(std::shared_ptr<BookSink> book)
    {
        (void)book;
        return false;
    }
    // What an engine may provide: reading in other languages. Later Speak calls read their
    // text in the language with this code, in the chosen voice's character (its variant and
    // rate); an empty code is the voice's own English. An engine without languages ignores it.
    virtual void SetLanguage(const QString &code) { (void)code; }
    // The languages SetLanguage takes, in the same order on every call.
    virtual QList<Language> Languages() { return {}; }
};

// Makes voice objects. One factory per engine.
class VoiceFactory {
public:
    virtual ~VoiceFactory() = default;
    // A voice speaking to the default output in the engine's default voice, or nullptr when
    // there is no engine; then errorNumber and error describe the failure.
    virtual std::unique_ptr<Voice> CreateVoice(int *errorNumber = nullptr, QString *error = nullptr) = 0;
};

} // namespace platform

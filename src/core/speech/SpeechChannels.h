#pragma once
// The five ways the program speaks, over one voice object: the main voice for ordinary
// output, the special voice for what the user must notice, and a deferred special
// announcement that the heartbeat speaks after the current handler has returned.

#include "platform/Voice.h"
#include "reader/BookInfo.h"
#include "speech/Languages.h"

#include <QList>
#include <QString>
#include <optional>
#include <memory>
#include <span>

class Velnor;

namespace speech {

// Longest the event thread waits on speech (or an encoder) without letting events run.
constexpr int kSpeechWaitSlice = 5;

class SpeechChannels {
public:
    explicit SpeechChannels(Velnor &v) : v_(v) {}

    std::unique_ptr<platform::Voice> voice; // null when there is no engine: then all is silent

    int mikeIndex = 0;
    int maryIndex = 0;
    int samIndex = 0;
    int mainVoiceIndex = 0;
    int specialVoiceIndex = 0;
    int activeVoiceIndex = 0; // the position a channel last set on the voice
    QString pendingSpecialText;
    QString specialPrefix;
    bool specialSpeechPending = false;
    // The language the user chose to read in (empty: none chosen, the book's own or English),
    // and whether text in a script its voice cannot read goes to a voice that can.
    QString chosenLanguage;
    // The document the choice was made for (its file, empty for a new one); none for a choice
    // remembered from an earlier run. A book that names its own language is read in it unless
    // the choice was made for that book: a French book chosen once must not make every English
    // book French.
    std::optional<QString> chosenFor;
    bool autoLanguage = true;

    // The document is read in the user's choice, else the book's language, else English ("").
    QString ReadingLanguage() const;
    // A language as the engine is asked for it: "" (English, with Velnor's rules) for English
    // and for a code no voice of the engine reads, such as a book's "und" or "x-none".
    QString EngineLanguage(const QString &code) const;
    // The open document's file (a book's own file while a book is open); empty for a new one.
    QString CurrentDocument() const;
    // The document's text cut into pieces by language, each made ready for the engine (English
    // by Velnor's pronunciation rules, other languages as written); pieces with nothing to say
    // are left out.
    QList<LanguagePiece> SpeakablePieces(const QString &text, std::span<const reader::LanguageSpan> spans = {}) const;

    // Main voice, prepared text, returns at once; drops a pending special announcement.
    void QuickSay(const QString &text);
    // As QuickSay, for the document's own words: each piece in its language.
    void SayText(const QString &text, std::span<const reader::LanguageSpan> spans = {});
    // A character of the document passed over: a mark by its English name, a letter read in
    // the reading language.
    void SayCharacter(const QString &ch);
    // Main voice, prepared text, returns once spoken.
    void FullSay(const QString &text);
    // As FullSay, but returns at once; the caller waits for it (WaitUntilDone).
    void FullSayAsync(const QString &text);
    // Main voice, dictionary only (never spelled), returns at once: program messages.
    void SystemSay(const QString &text);
    // Special voice, spoken by the heartbeat a few milliseconds later.
    void SpecialSay(const QString &text);
    // Special voice, returns once spoken.
    void SpecialFullSay(const QString &text);

    // Heartbeat: speak the pending special announcement with whatever prefix was added.
    void SpeakPendingSpecial();
    // Sets the voice at a position when it differs from the one last set.
    void ChooseVoice(int wanted);
    // Looks up Mike, Mary and Sam in the engine's voice descriptions.
    void LookUpVoices();

    // --- the channels' choices, changed by the commands and settings through these ----------
    // The voice at position speaks as main voice from the next main-voice speech on.
    void SetMainVoice(int position) { mainVoiceIndex = position; }
    // The voice at position speaks the special announcements from the next one on.
    void SetSpecialVoice(int position) { specialVoiceIndex = position; }
    // The document is read in code from now on; the choice is the open document's, so another
    // book that names its own language is still read in that one.
    void ChooseLanguage(const QString &code);
    // The reading language remembered from an earlier run; the document it was chosen for is
    // left as it is (none, at start-up).
    void RestoreLanguage(const QString &code) { chosenLanguage = code; }
    // Text in a script its voice cannot read goes to a voice that can (on), or stays with it.
    void SetAutoLanguage(bool on) { autoLanguage = on; }
    // The open document has just been saved under another file: a language chosen for it when
    // it was before (its CurrentDocument then) stays with it.
    void FollowRenamedDocument(const QString &before);
    // Words put in front of the next special announcement, or of the one the heartbeat has yet
    // to speak; empty drops them.
    void SetSpecialPrefix(const QString &prefix) { specialPrefix = prefix; }
    // The pending special announcement loses its text: a tick still due speaks only a prefix
    // added since.
    void ClearPendingSpecialText() { pendingSpecialText.clear(); }
    // The pending special announcement is never spoken; the heartbeat is left as it is.
    void CancelPendingSpecial() { specialSpeechPending = false; }

    // Direct voice calls, skipped when there is no voice object. language: the engine's code
    // the text is read in, empty for English.
    void Speak(const QString &text, int flags, const QString &language = QString());
    void SetVoice(int position);
    int Rate() const { return voice ? voice->Rate() : 0; }
    void SetRate(int rate);
    bool WaitUntilDone(int ms) { return voice ? voice->WaitUntilDone(ms) : true; }

private:
    Velnor &v_;
    QString activeLanguage_; // the language last set on the voice
    void StopHeartbeatUnlessReading();
    void DropPendingSpecial();
    void SetLanguage(const QString &language);
    // Speak without showing the text on the braille display.
    void SpeakToEngine(const QString &text, int flags, const QString &language);
};

} // namespace speech

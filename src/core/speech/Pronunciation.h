#pragma once
// Rewriting text before it reaches the speech engine, so that digits, capitals, runs of
// characters, punctuation and some words come out right for a listener who edits text.

#include <QString>
#include <span>

namespace speech {

// Walks the text character by character (digits one by one, runs cut to four, capitals set
// apart, spelling mode, dots as words), then applies the pronunciation dictionary.
QString SpeakableText(const QString &text, bool spellingOn, bool sayDots);

// The pronunciation dictionary: trims blanks, then applies its replacements in order.
QString FixPronunciation(const QString &text);

// One replacement of the dictionary. onPurpose: the engine says the result differently from
// the plain text, and that is what the row is for; every other row must leave the engine's
// phonemes as they were, and the engine tests measure that.
struct DictionaryRow {
    const char *find;
    const char *replacement;
    bool onPurpose;
};
std::span<const DictionaryRow> DictionaryRows();
void ApplyRow(QString &text, const DictionaryRow &row);

// The spoken name of one punctuation character, or the character itself. A blank is named
// "space" only when nameSpaces is set.
QString CharacterName(const QString &ch, bool nameSpaces);

// The two switches that steer SpeakableText.
struct Pronunciation {
    bool spellingOn = false; // every character spoken separately, capitals announced
    bool sayDots = false;    // "." read as " dot " (folder and file names)

    QString SpeakableText(const QString &text) const { return speech::SpeakableText(text, spellingOn, sayDots); }
    // Spelling mode for every text prepared from now on.
    void SetSpelling(bool on) { spellingOn = on; }
    // "." read as " dot " in the texts prepared from now on (on), as folder and file names need.
    void SetSayDots(bool on) { sayDots = on; }
};

} // namespace speech

#pragma once
// Which language each part of the document is read in: the reading language, the passages a
// book marks in another one, and text in a script the reading voice cannot read, which goes to
// a voice of a language written in that script instead of being spelled letter by letter.

#include "platform/Voice.h"
#include "reader/BookInfo.h"

#include <QList>
#include <QString>
#include <span>

namespace speech {

// A stretch of text and the language it is read in; an empty language is English, read with
// the voice's own English and Velnor's pronunciation rules.
struct LanguagePiece {
    QString text;
    QString language;
    bool operator==(const LanguagePiece &) const = default;
};

// The reading language as the voices take it: "en" and its like read in the personas' own
// English, which is the empty code.
QString VoiceLanguage(const QString &code);

// Cuts a line into the pieces to speak, in order, each with its language. Text outside the
// spans is in readingLanguage, text inside one in the span's language. With autoSwitch, a run
// of letters in a script other than its language's goes to a language of that script (Latin
// letters to English); blanks, digits and marks stay with the run before them. Neighbours of
// the same language are one piece. An empty text is one empty piece.
QList<LanguagePiece> LanguagePieces(const QString &text, std::span<const reader::LanguageSpan> spans,
                                    const QString &readingLanguage, bool autoSwitch);

// The engine's code for what the user typed: a code ("fr") or an English name ("French",
// "french", "French (France)"), from the engine's list. Empty when none matches.
QString FindLanguage(const QString &answer, const QList<platform::Language> &languages);
// The English name of a code from the engine's list; the code itself when it is not there.
QString LanguageName(const QString &code, const QList<platform::Language> &languages);

} // namespace speech

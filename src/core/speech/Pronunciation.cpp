#include "speech/Pronunciation.h"

#include "editor/TextColumns.h"
#include "files/FileNames.h"

#include <array>
#include <utility>

namespace speech {

namespace {

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Respellings, applied in this order. Each either keeps a word as eSpeak NG says the plain
// word (measured over a dictionary's words and the whole King James text: the engine's phonemes
// for the rewritten text equal those of the plain text), or changes it on purpose.
const std::array<DictionaryRow, 10> kDictionary = {{
    {" A ", " eigh ", true},     // the letter, not the article
    {" a ", " uh ", true},       // the article, not the letter
    {" no.", " know. ", false},  // never "number"
    {" No.", " know. ", false},
    {" P ", " Pee ", false},
    {" velnor", " vel nor", true}, // the program's name as two words
    {"velnor ", "vel nor ", true},
    {" Velnor", " Vel Nor", true},
    {"Velnor ", "Vel Nor ", true},
    {"L O R D", "Lord", true}, // scripture's spaced capitals
}};

// Every mark the engine says nothing for when it stands alone has a name here, so that no
// character passed over is silent; the marks it does say ("#", "/", "~" ...) keep its words.
// Plain words: eSpeak NG says them right as they are.
const std::array<std::pair<char16_t, const char *>, 25> kCharacterNames = {{
    {u'.', "dot"},
    {u'-', "dash"},
    {u'?', "question mark"},
    {u':', "colon"},
    {u';', "semicolon"},
    {u'\'', "apostrophe"},
    {u' ', "space"},
    {u'(', "left paren"},
    {u')', "right paren"},
    {u'*', "star"},
    {u'&', "ampersand"},
    {u'^', "caret"},
    {u'@', "at sign"},
    {u'!', "exclamation point"},
    {u'"', "quote"},
    {u',', "comma"},
    {u'<', "less than"},
    {u'>', "greater than"},
    {u'[', "left bracket"},
    {u']', "right bracket"},
    {u'{', "left brace"},
    {u'}', "right brace"},
    {u'|', "vertical bar"},
    {u'_', "underscore"},
    {u'`', "back quote"},
}};

// The engine reads a lone "a" between spelled letters as the article ("uh"); spelled, the
// letter is given by its name, as the dictionary spells it.
const char *const kLetterA = "eigh";

bool IsLetterA(QChar c) { return c == QLatin1Char('a') || c == QLatin1Char('A'); }

} // namespace

QString SpeakableText(const QString &text, bool spellingOn, bool sayDots)
{
    QString out;
    out.reserve(text.size() * 2);
    QChar previous;
    bool first = true;
    int run = 0;
    bool afterBlank = false;
    // A file name's byte that is not UTF-8 is heard as its letter ("café"), not as nothing.
    for (const QChar c : files::ReadableName(text)) {
        // Digits are padded with blanks so the engine reads them one at a time.
        const bool digit = IsAsciiDigit(c);
        // A digit's padded piece never equals the character before it.
        run = (!digit && !first && c == previous) ? run + 1 : 0;
        // A character with a lower case is a capital; a single character's case needs no
        // string of its own (a long line is millions of them).
        const bool capital = !digit && c.toLower() != c;
        // A run of equal characters is heard as four at most.
        if (run <= 3) {
            if (spellingOn || (capital && !afterBlank))
                out += QLatin1Char(' ');
            if (capital && spellingOn)
                out += QLatin1String("Capitl ");
            if (spellingOn && IsLetterA(c)) {
                out += QLatin1String(kLetterA);
            } else if (digit) {
                out += QLatin1Char(' ');
                out += c;
                out += QLatin1Char(' ');
            } else {
                out += c;
            }
        }
        afterBlank = c == QLatin1Char(' ');
        previous = c;
        first = false;
    }
    if (sayDots)
        out.replace(QLatin1Char('.'), QStringLiteral(" dot "));
    return FixPronunciation(out);
}

QString FixPronunciation(const QString &text)
{
    QString s = editor::TrimSpaces(files::ReadableName(text)); // blanks only; tabs stay
    for (const DictionaryRow &row : kDictionary)
        ApplyRow(s, row);
    return s;
}

std::span<const DictionaryRow> DictionaryRows() { return kDictionary; }

void ApplyRow(QString &text, const DictionaryRow &row)
{
    text.replace(QLatin1String(row.find), QLatin1String(row.replacement), Qt::CaseSensitive);
}

QString CharacterName(const QString &ch, bool nameSpaces)
{
    const QString lower = ch.toLower();
    if (lower.size() != 1)
        return ch;
    const char16_t c = lower.at(0).unicode();
    if (c == u' ' && !nameSpaces)
        return ch;
    for (const auto &[character, name] : kCharacterNames)
        if (character == c)
            return QString::fromLatin1(name);
    return ch;
}

} // namespace speech

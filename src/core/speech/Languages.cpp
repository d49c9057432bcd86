/*
 * Splits a line into pieces, each paired with the language that reads it, and matches typed
 * language codes or names against the engine's list. LanguagePieces first cuts the text by the
 * book's spans. It then either merges neighbours of one language with Append, or, with switching
 * on, passes each piece through SwitchScripts. SwitchScripts asks Reads whether the piece's
 * language reads each letter's script; when it does not, it takes the script's voice from
 * kScriptVoices.
 */
#include "speech/Languages.h"

#include <algorithm>
#include <optional>

namespace speech {

namespace {

// The scripts a language is written in, by the engine's code or its first part.
struct LanguageScripts {
    const char *code;
    // A row naming fewer than three scripts leaves the rest zero, which is Script_Unknown. Reads
    // is only asked about scripts that are not neutral, so that padding never matches.
    QChar::Script scripts[3];
};

const LanguageScripts kLanguageScripts[] = {
    {"ru", {QChar::Script_Cyrillic}},  {"uk", {QChar::Script_Cyrillic}},  {"be", {QChar::Script_Cyrillic}},
    {"bg", {QChar::Script_Cyrillic}},  {"mk", {QChar::Script_Cyrillic}},  {"kk", {QChar::Script_Cyrillic}},
    {"ky", {QChar::Script_Cyrillic}},  {"ba", {QChar::Script_Cyrillic}},  {"tt", {QChar::Script_Cyrillic}},
    {"cv", {QChar::Script_Cyrillic}},  {"el", {QChar::Script_Greek}},     {"grc", {QChar::Script_Greek}},
    {"sr", {QChar::Script_Latin, QChar::Script_Cyrillic}}, // Serbian is written in both
    {"ar", {QChar::Script_Arabic}},    {"fa", {QChar::Script_Arabic}},    {"ur", {QChar::Script_Arabic}},
    {"sd", {QChar::Script_Arabic}},    {"ug", {QChar::Script_Arabic}},    {"he", {QChar::Script_Hebrew}},
    {"hi", {QChar::Script_Devanagari}}, {"mr", {QChar::Script_Devanagari}}, {"ne", {QChar::Script_Devanagari}},
    {"kok", {QChar::Script_Devanagari}}, {"bn", {QChar::Script_Bengali}},  {"as", {QChar::Script_Bengali}},
    {"bpy", {QChar::Script_Bengali}},  {"cmn", {QChar::Script_Han}},      {"yue", {QChar::Script_Han}},
    {"zh", {QChar::Script_Han}},       {"ja", {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}},
    {"ko", {QChar::Script_Hangul, QChar::Script_Han}}, {"th", {QChar::Script_Thai}}, {"hy", {QChar::Script_Armenian}},
    {"ka", {QChar::Script_Georgian}},  {"ta", {QChar::Script_Tamil}},     {"te", {QChar::Script_Telugu}},
    {"kn", {QChar::Script_Kannada}},   {"ml", {QChar::Script_Malayalam}}, {"gu", {QChar::Script_Gujarati}},
    {"pa", {QChar::Script_Gurmukhi}},  {"si", {QChar::Script_Sinhala}},   {"or", {QChar::Script_Oriya}},
    {"am", {QChar::Script_Ethiopic}},  {"my", {QChar::Script_Myanmar}},
};

// The voice that reads a script the reading voice cannot: one language written in it.
struct ScriptVoice {
    QChar::Script script;
    const char *language; // "" is English
};

// Han maps to "cmn", but a "ja" or "ko" piece keeps its Han letters, because Reads finds Han in
// those rows first.
const ScriptVoice kScriptVoices[] = {
    {QChar::Script_Latin, ""},        {QChar::Script_Cyrillic, "ru"}, {QChar::Script_Greek, "el"},
    {QChar::Script_Arabic, "ar"},     {QChar::Script_Hebrew, "he"},   {QChar::Script_Devanagari, "hi"},
    {QChar::Script_Bengali, "bn"},    {QChar::Script_Han, "cmn"},     {QChar::Script_Hiragana, "ja"},
    {QChar::Script_Katakana, "ja"},   {QChar::Script_Hangul, "ko"},   {QChar::Script_Thai, "th"},
    {QChar::Script_Armenian, "hy"},   {QChar::Script_Georgian, "ka"}, {QChar::Script_Tamil, "ta"},
    {QChar::Script_Telugu, "te"},     {QChar::Script_Kannada, "kn"},  {QChar::Script_Malayalam, "ml"},
    {QChar::Script_Gujarati, "gu"},   {QChar::Script_Gurmukhi, "pa"}, {QChar::Script_Sinhala, "si"},
    {QChar::Script_Oriya, "or"},      {QChar::Script_Ethiopic, "am"}, {QChar::Script_Myanmar, "my"},
};

// Spaces, digits and punctuation (Common), combining marks (Inherited) and unassigned code points
// (Unknown) choose no language; they join the run they fall in.
bool IsNeutral(QChar::Script s) { return s == QChar::Script_Common || s == QChar::Script_Inherited || s == QChar::Script_Unknown; }

// Whether a language's voice reads letters of this script; every language not listed reads
// Latin letters.
bool Reads(const QString &language, QChar::Script script)
{
    // "en-gb" is looked up as "en". The empty English code matches no row, so it reads only Latin.
    const QString first = language.section(QLatin1Char('-'), 0, 0);
    for (const LanguageScripts &l : kLanguageScripts)
        if (first == QLatin1String(l.code))
            return std::find(std::begin(l.scripts), std::end(l.scripts), script) != std::end(l.scripts);
    return script == QChar::Script_Latin;
}

std::optional<QString> VoiceOfScript(QChar::Script script)
{
    for (const ScriptVoice &s : kScriptVoices)
        if (s.script == script)
            return QString::fromLatin1(s.language);
    return std::nullopt; // a script with no voice here: the piece's own language tries it
}

// Joins the text onto the last piece when their languages match, so no two neighbours share a
// language; otherwise it adds a new piece, even for empty text.
void Append(QList<LanguagePiece> &pieces, const QString &text, const QString &language)
{
    if (!pieces.isEmpty() && pieces.last().language == language)
        pieces.last().text += text;
    else
        pieces.append({text, language});
}

// One stretch in one language, cut where its letters change to a script its voice cannot read.
void SwitchScripts(QList<LanguagePiece> &pieces, const QString &text, const QString &language)
{
    QString run;
    // Leading blanks therefore join the run of the first letter that follows them.
    std::optional<QString> runLanguage; // unknown until the run's first letter
    for (qsizetype i = 0; i < text.size();) {
        // A character beyond the Basic Multilingual Plane takes two UTF-16 units, and its script
        // is looked up on the joined code point; a surrogate without its partner is taken alone.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t ucs = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const QChar::Script script = QChar::script(ucs);
        if (!IsNeutral(script)) {
            // Example, reading English (the empty code): "Hi Привет!". The "H" is Latin, which
            // English reads. The "П" is Cyrillic, which it does not, so the wanted language
            // becomes "ru". "Hi " then goes out as English and "Привет!" follows as Russian.
            const QString wanted = Reads(language, script) ? language : VoiceOfScript(script).value_or(language);
            if (runLanguage && *runLanguage != wanted) {
                Append(pieces, run, *runLanguage);
                run.clear();
            }
            runLanguage = wanted;
        }
        run += text.mid(i, width);
        i += width;
    }
    // A run made only of neutral characters keeps the piece's own language.
    Append(pieces, run, runLanguage.value_or(language));
}

} // namespace

QString VoiceLanguage(const QString &code)
{
    // "EN_us" becomes empty and "fr_FR" becomes "fr-fr"; "eng", which is neither "en" nor starts
    // with "en-", is kept as it is.
    const QString c = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (c == QLatin1String("en") || c.startsWith(QLatin1String("en-")))
        return {};
    return c;
}

QList<LanguagePiece> LanguagePieces(const QString &text, std::span<const reader::LanguageSpan> spans,
                                    const QString &readingLanguage, bool autoSwitch)
{
    const QString reading = VoiceLanguage(readingLanguage);
    QList<reader::LanguageSpan> sorted(spans.begin(), spans.end());
    // The sort is stable, so of two spans with equal starts the one given first claims the text.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.start < b.start; });
    QList<LanguagePiece> marked; // by the book's marks alone
    qsizetype at = 0;
    for (const reader::LanguageSpan &span : sorted) {
        // Example with a text of 10 characters and spans (2,5,fr) then (4,10,de). The first span
        // yields 0–2 in the reading language and 2–7 in fr, and at becomes 7. The second span is
        // clamped to 7–10 in de.
        const qsizetype start = std::clamp<qsizetype>(span.start, at, text.size());
        const qsizetype end = std::clamp<qsizetype>(qsizetype(span.start) + span.length, start, text.size());
        if (start > at)
            marked.append({text.mid(at, start - at), reading});
        if (end > start)
            marked.append({text.mid(start, end - start), VoiceLanguage(span.language)});
        at = std::max(at, end);
    }
    // This also turns an empty text with no spans into one empty piece in the reading language.
    if (at < text.size() || marked.isEmpty())
        marked.append({text.mid(at), reading});

    QList<LanguagePiece> pieces;
    for (const LanguagePiece &piece : marked) {
        if (autoSwitch)
            SwitchScripts(pieces, piece.text, piece.language);
        else
            Append(pieces, piece.text, piece.language);
    }
    return pieces;
}

QString FindLanguage(const QString &answer, const QList<platform::Language> &languages)
{
    // In the code pass spaces become dashes, so "en_gb" and "en gb" both match the code "en-gb".
    const QString wanted = answer.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
    if (wanted.isEmpty())
        return {};
    for (const platform::Language &l : languages)
        if (l.code.toLower() == QString(wanted).replace(QLatin1Char(' '), QLatin1Char('-')))
            return l.code;
    for (const platform::Language &l : languages)
        if (l.name.toLower() == wanted)
            return l.code;
    // "French" for "French (France)": the shortest code of that name, the language itself.
    QString best;
    // Only a strictly shorter code replaces best, so a tie keeps the first one listed.
    for (const platform::Language &l : languages)
        if (l.name.section(QLatin1String(" ("), 0, 0).toLower() == wanted && (best.isEmpty() || l.code.size() < best.size()))
            best = l.code;
    return best;
}

QString LanguageName(const QString &code, const QList<platform::Language> &languages)
{
    for (const platform::Language &l : languages)
        if (l.code.compare(code, Qt::CaseInsensitive) == 0)
            return l.name;
    return code;
}

} // namespace speech

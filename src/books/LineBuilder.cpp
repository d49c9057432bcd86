/*
 * Turns incoming text into the book's lines. Text appends characters to the line under way, folds
 * blanks into one pending space and records runs in a non-base language as spans. Break moves the
 * line, its spans and any chapter mark into the book. Finish closes the last line and tidies the
 * chapter list.
 */
#include "LineBuilder.h"

#include <algorithm>

namespace books {

QString LanguageCode(const QString &tag)
{
    QString code = tag.trimmed().toLower();
    code.replace(QLatin1Char('_'), QLatin1Char('-'));
    return code;
}

namespace {

// Control characters, DEL and anything Qt calls a space all count as blanks.
bool IsBlank(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace(); }

} // namespace

void LineBuilder::Text(QStringView text, const QString &language)
{
    const QString lang = language == base_ ? QString() : language;
    for (const QChar c : text) {
        if (IsBlank(c)) {
            // A blank only becomes a pending space once the line has text, so no line starts with
            // a space; the space is written just before the next visible character.
            space_ = !line_.isEmpty();
            continue;
        }
        if (c.category() == QChar::Other_Format && c.unicode() != 0x200D && c.unicode() != 0x200C)
            continue; // soft hyphens and other invisible marks are not heard
        if (space_) {
            line_ += QLatin1Char(' ');
            space_ = false;
        }
        const int at = static_cast<int>(line_.size());
        line_ += c;
        // An empty lang means the base language, which takes no span. Example: for a span at 10 of
        // length 3, a character at 13, or at 14 after one blank, extends it to length 4 or 5.
        if (lang.isEmpty())
            continue;
        // One span for a passage: a blank between two of its words joins them.
        if (!spans_.empty() && spans_.back().language == lang && spans_.back().start + spans_.back().length >= at - 1)
            spans_.back().length = at + 1 - spans_.back().start;
        else
            spans_.push_back({at, 1, lang});
    }
}

void LineBuilder::Break()
{
    space_ = false;
    if (line_.isEmpty())
        return;
    // The index is taken before the line is appended, so the chapter and span entries point at it.
    const int n = NextLine();
    if (chapter_)
        book_.chapterLines.push_back(n);
    chapter_ = false;
    for (const reader::LanguageSpan &span : spans_)
        book_.languages.push_back({n, span});
    spans_.clear();
    book_.lines << line_;
    line_.clear();
}

void LineBuilder::Finish()
{
    Break();
    std::vector<int> &chapters = book_.chapterLines;
    std::sort(chapters.begin(), chapters.end());
    chapters.erase(std::unique(chapters.begin(), chapters.end()), chapters.end());
    // Entries that name no existing line are dropped; sorting first puts them all at the end.
    while (!chapters.empty() && chapters.back() >= NextLine())
        chapters.pop_back();
}

} // namespace books

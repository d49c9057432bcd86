/*
 * Converts between the editor's 1-based columns and QString's 0-based indexes, trimming and
 * searching for blanks only. Every function returns an empty string or 0 for out-of-range columns
 * rather than failing.
 */
#include "editor/TextColumns.h"

namespace editor {

QString Mid(const QString &text, int start, int length)
{
    // A start past the last character gives an empty string. A length running past the end is cut
    // short by mid.
    if (start < 1 || length <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, length);
}

QString MidToEnd(const QString &text, int start)
{
    if (start < 1)
        start = 1;
    if (start > text.size())
        return {};
    return text.mid(start - 1);
}

QString TrimSpaces(const QString &text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString &TrimLeadingSpaces(QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == QLatin1Char(' '))
        ++n;
    text.remove(0, n);
    return text;
}

int LastSpaceAtOrBefore(const QString &text, int column)
{
    if (column < 1)
        return 0;
    // For "ab cd" and column 4, from is 3 and the blank is found at index 2, giving 3. With no
    // blank, -1 + 1 gives 0.
    const qsizetype from = qMin<qsizetype>(column, text.size()) - 1;
    return from < 0 ? 0 : static_cast<int>(text.lastIndexOf(QLatin1Char(' '), from) + 1);
}

int FirstSpaceAfter(const QString &text, int column)
{
    if (column < 0)
        column = 0;
    if (column >= text.size())
        return 0;
    // Searching from index column begins at the character after the 1-based column. For "ab cd"
    // and column 1, the blank at index 2 gives 3.
    return static_cast<int>(text.indexOf(QLatin1Char(' '), column) + 1);
}

} // namespace editor

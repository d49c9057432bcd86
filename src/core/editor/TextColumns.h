#pragma once
// Text helpers in the editor's terms: 1-based columns, blanks (code 32) only.

#include <QString>

namespace editor {

// length characters from 1-based column start; empty where the text has none.
QString Mid(const QString &text, int start, int length);
// The text from 1-based column start to its end.
QString MidToEnd(const QString &text, int start);
// Without blanks at either end (tabs stay).
QString TrimSpaces(const QString &text);
// Removes every leading blank in place and returns the result.
QString &TrimLeadingSpaces(QString &text);
// 1-based position of the last blank at or before column, 0 when there is none.
int LastSpaceAtOrBefore(const QString &text, int column);
// 1-based position of the first blank after column, 0 when there is none.
int FirstSpaceAfter(const QString &text, int column);

} // namespace editor

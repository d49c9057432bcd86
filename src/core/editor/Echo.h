#pragma once
// What a single-line box says as the user types and moves in it: the word just typed, the
// character passed over. The current line and every input box speak alike.

#include <QString>

namespace editor {

extern const char *const kEndOfLine; // Right onto the last character

// The key (its KeyCode: Shift state and virtual-key code) ends the word being typed: Space
// and the marks that close a word.
bool EndsTypedWord(int code);

// The word typed from column start (1-based; 0 is the line's start) to the caret's column.
QString TypedWord(const QString &text, int start, int column);

// The character Left passes over from the caret's column, named (a blank is "space").
QString CharacterLeftOf(const QString &text, int column);
// Right from the caret's column: the character the caret moves onto, or while painting the
// one it takes in, named.
QString CharacterRightOf(const QString &text, int column, bool painting);

} // namespace editor

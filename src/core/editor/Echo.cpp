/*
 * Decides what the editor and input boxes say while typing and moving: whether a key ends a word,
 * which text counts as the word just typed, and the name of the character that a Left or Right
 * step crosses.
 */
#include "editor/Echo.h"

#include "editor/TextColumns.h"
#include "editor/VirtualKeys.h"
#include "speech/Pronunciation.h"

namespace editor {

const char *const kEndOfLine = "end of line";

bool EndsTypedWord(int code)
{
    switch (code) {
    case VkSpace:
    case VkOem1:
    case VkOemComma:
    case VkOemPeriod:
    case KeyCode(ShiftBit, '1'):    // !
    case KeyCode(ShiftBit, VkOem1): // :
    case KeyCode(ShiftBit, VkOem2): // ?
        return true;
    default:
        return false;
    }
}

QString TypedWord(const QString &text, int start, int column)
{
    if (start == 0)
        start = 1;
    // With the caret left of start, qAbs keeps the length positive: start 5 and column 2 take 3
    // characters from column 5.
    return Mid(text, start, qAbs(column - start));
}

QString CharacterLeftOf(const QString &text, int column)
{
    // At column 1 or less there is nothing to the left, so column 1's own character is named.
    const int c = column > 1 ? column - 1 : 1;
    return speech::CharacterName(Mid(text, c, 1), true);
}

QString CharacterRightOf(const QString &text, int column, bool painting)
{
    return speech::CharacterName(Mid(text, column + (painting ? 0 : 1), 1), true);
}

} // namespace editor

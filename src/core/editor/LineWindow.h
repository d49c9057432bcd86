#pragma once
// The three-line window onto the document, the current line and the cursor column, and the
// editing state that the keyboard and block commands share.

#include "editor/Document.h"

#include <QString>
#include <QStringList>

class Velnor;

namespace editor {

class LineWindow {
public:
    explicit LineWindow(Velnor &v) : v_(v) {}

    // --- the document and where the user is -------------------------------------------
    Document lines;
    int currentLine = 0; // 0 only before the first line exists

    // --- cursor column tracking (see CursorColumn) --------------------------------------
    int lastStartColumn = 0;
    int lastEndColumn = 0;
    int lastCursorColumn = 0;

    // --- remembered columns -------------------------------------------------------------
    int cursorColumn = 0;   // column when the last key or mouse button was released in Text2
    int typedWordStart = 0; // where the word being typed began; 0 = start of line

    // --- editing state shared by the key handler and the block commands ------------------
    QString lineTextBeforeKey;
    int columnBeforeKey = 0;
    bool restoreLineOnKeyUp = false;
    bool restoreCaretOnKeyUp = false;
    bool shiftWasDown = false;
    int anchorLine = 0;
    int anchorColumn = 0;
    int anchorCaretColumn = 0;
    bool selectionAtAnchor = false;
    bool verticalSelectionKey = false;
    bool lineWrapped = false;
    int blockStartLine = 0;
    int blockStartColumn = 0;
    int blockEndLine = 0;
    int blockEndColumn = 0;

    // Puts text into line n, growing the document with empty lines as needed; n below 1
    // becomes 1 in the caller's variable. Inert while Read To Me runs.
    void StoreLine(const QString &text, int &n);
    // Makes line currentLine + delta current (clamped) and shows it.
    void MoveLines(int delta);
    // Makes line n (clamped into the document) current and shows it; never speaks.
    void GoToLine(int n);
    // Makes line n current as it is, without showing it: the caller shows it, or reads on
    // from it.
    void SetCurrentLine(int n) { currentLine = n; }
    // Empties the three line boxes and makes line 1 current, for a document with no lines.
    void ShowNoLines();
    // The cursor's 1-based column in Text2: the end of the selection that moved last.
    int CursorColumn();
    // An empty document gets the current line box's text as line 1.
    void EnsureFirstLine();
    // Fills Text2, Text1 and Text3 from the document around currentLine.
    void ShowLineWindow();

    // Stores Text2 into the current line: the step most commands begin with.
    void StoreCurrentLine();
    // Puts the caret of Text2 at a 1-based column with no selection.
    void SetCaretColumn(int column);

private:
    Velnor &v_;
};

} // namespace editor

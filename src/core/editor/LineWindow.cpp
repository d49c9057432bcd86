/*
 * Keeps the document and the three line boxes in step: Text2 holds the current line, and Text1 and
 * Text3 hold the lines above and below it. Commands first store Text2 with StoreCurrentLine,
 * change the document, then call GoToLine, which clamps the number and redraws. CursorColumn
 * compares Text2's selection with the previous call to tell which end the user last moved.
 */
#include "editor/LineWindow.h"

#include "app/Velnor.h"

namespace editor {

void LineWindow::StoreLine(const QString &text, int &n)
{
    // While reading is active nothing is stored, and n is left as the caller passed it.
    if (v_.reader.readingActive)
        return;
    if (n < 1)
        n = 1;
    while (lines.Count() < n)
        lines.Append(QString());
    // Line n is replaced; every other line keeps its number.
    lines.Replace(n, text);
}

void LineWindow::MoveLines(int delta) { GoToLine(currentLine + delta); }

void LineWindow::GoToLine(int n)
{
    // This is reset even when the document is empty and nothing else changes.
    typedWordStart = 0;
    if (lines.IsEmpty())
        return;
    if (n < 1)
        n = 1;
    if (n > lines.Count())
        n = lines.Count();
    currentLine = n;
    ShowLineWindow();
}

void LineWindow::ShowNoLines()
{
    platform::Window &w = v_.window;
    for (platform::LineBox *box : {&w.Text1(), &w.Text2(), &w.Text3()})
        box->SetText(QString());
    currentLine = 1;
}

int LineWindow::CursorColumn()
{
    platform::LineBox &box = v_.window.Text2();
    const int s = box.SelStart() + 1;
    const int e = s + box.SelLength();
    int result;
    // The end that changed since the last call wins. Caret at 5 gives s = 5, e = 5. After
    // Shift+Left, SelStart is 3 and the length 1, so s = 4 and e = 5. e is unchanged but s moved,
    // so the result is 4.
    if (e != lastEndColumn) {
        result = e;
        lastCursorColumn = result;
    } else if (s != lastStartColumn) {
        result = s;
        lastCursorColumn = result;
    } else {
        result = lastCursorColumn;
    }
    lastStartColumn = s;
    lastEndColumn = e;
    return result;
}

void LineWindow::EnsureFirstLine()
{
    if (!lines.IsEmpty())
        return;
    lines.Append(v_.window.Text2().Text());
    currentLine = 1;
}

void LineWindow::ShowLineWindow()
{
    platform::Window &w = v_.window;
    w.Text2().SetText(lines.Line(currentLine));
    w.Text1().SetText(currentLine == 1 ? QString() : lines.Line(currentLine - 1));
    w.Text3().SetText(currentLine == lines.Count() ? QString() : lines.Line(currentLine + 1));
}

void LineWindow::StoreCurrentLine() { StoreLine(v_.window.Text2().Text(), currentLine); }

// Columns of 1 or below all put the caret before the first character.
void LineWindow::SetCaretColumn(int column) { v_.window.Text2().SetSelection(qMax(0, column - 1), 0); }

} // namespace editor

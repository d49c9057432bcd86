/*
 * Carries out the Edit menu's block commands on the block bounds held in v_.editor: a block start
 * and end, each a line number and a column. Lines count from 1, and a line of 0 means there is no
 * block. Copy puts the block's pieces into copyBuffer and then onto the clipboard. A paste reads
 * the clipboard back into copyBuffer, with the blank lines between its pieces, and splices it in
 * at the caret. Cut copies first, then joins the text before and after the block into one line.
 * Most commands call NormaliseBlock before reading the bounds, so the start comes before the end.
 */
#include "editor/Blocks.h"
#include "menus/MenuItems.h"

#include "app/Velnor.h"
#include "editor/TextColumns.h"

namespace editor {

namespace {
const char *const kSwapped = "Your block end was before your block start so I swapped them.";
const char *const kNoBlock = "no block";
const char *const kBlockSet = "block set";
const char *const kHearBlock = "hear block";
const char *const kCopyBlock = "copy block";
const char *const kCopied = "Block is copied.";
const char *const kCutBlock = "cut block";
const char *const kDeleted = "Block is deleted, but it's in the copy buffer.";
const char *const kPasteQuestion = "Paste Insert Block?";
const char *const kPasteAborted = "Paste operation aborted.";
const char *const kNothingToPaste = "Nothing to paste.";
const char *const kNothingToPasteLower = "nothing to paste";
const char *const kReplaceQuestion =
    "Your block is active. Do you want me to replace its contents with your pasted material?";
const char *const kInserted = "Block inserted.";
// These mode strings are compared by value with autoSpaceMode in Cut and PasteInsert, so a stored
// setting must match one of them exactly.
const QString kNever = QStringLiteral("Never");
const QString kAlways = QStringLiteral("Always");
const QString kLineToLine = QStringLiteral("Line to Line");
const QString kCrLf = QStringLiteral("\r\n");

// A number in a question, written as the classic program did: a blank before it.
QString Numbered(int n) { return QLatin1Char(' ') + QString::number(n); }
} // namespace

// Each command is registered under its menu item's name. Each lambda holds this and calls back
// into this object.
Blocks::Blocks(Velnor &v) : v_(v)
{
    v.RegisterCommand(QString::fromLatin1(menus::item::EditCut), [this] { Cut(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditCopy), [this] { Copy(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditPasteInsert), [this] { PasteInsert(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditBeginBlock), [this] { BeginBlock(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditEndBlock), [this] { EndBlock(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditHearBlock), [this] { HearBlock(); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditAutoSpaceAlways), [this] { SetAutoSpace(kAlways); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditAutoSpaceLineToLine), [this] { SetAutoSpace(kLineToLine); });
    v.RegisterCommand(QString::fromLatin1(menus::item::EditAutoSpaceNever), [this] { SetAutoSpace(kNever); });
}

bool Blocks::HasBlock() const
{
    const LineWindow &e = v_.editor;
    return e.blockStartLine != 0 && e.blockEndLine != 0;
}

// Start and end are ordered by line, then by column, and the line and column are swapped together.
// For example, start (5,3) and end (2,7) become start (2,7) and end (5,3).
void Blocks::NormaliseBlock()
{
    LineWindow &e = v_.editor;
    if (e.blockEndLine < e.blockStartLine ||
        (e.blockEndLine == e.blockStartLine && e.blockEndColumn < e.blockStartColumn)) {
        std::swap(e.blockStartLine, e.blockEndLine);
        std::swap(e.blockStartColumn, e.blockEndColumn);
    }
}

void Blocks::ResetBlockToTop()
{
    LineWindow &e = v_.editor;
    e.blockStartLine = e.blockEndLine = 1;
    e.blockStartColumn = e.blockEndColumn = 1;
}

void Blocks::BeginBlock()
{
    LineWindow &e = v_.editor;
    v_.menus.BeginMenuCommand();
    e.EnsureFirstLine();
    e.blockStartLine = e.currentLine;
    e.blockStartColumn = e.cursorColumn;
    // The start has just moved to the caret: if an end set earlier now lies before it, the two are
    // swapped. The swap is announced unless verticalSelectionKey is set.
    if (e.blockEndLine < e.blockStartLine ||
        (e.blockEndLine == e.blockStartLine && e.blockEndColumn < e.blockStartColumn)) {
        NormaliseBlock();
        if (!e.verticalSelectionKey)
            v_.speech.SystemSay(QString::fromLatin1(kSwapped));
    }
}

void Blocks::EndBlock()
{
    LineWindow &e = v_.editor;
    v_.menus.BeginMenuCommand();
    e.EnsureFirstLine();
    e.StoreCurrentLine();
    e.blockEndColumn = e.CursorColumn();
    e.blockEndLine = e.currentLine;
    // A block lying wholly in the trailing blanks of its line is no block.
    const int t = static_cast<int>(TrimSpaces(e.lines.Line(e.currentLine)).size());
    // If both ends are on this line and past t, the block collapses to the caret and
    // selectionAtAnchor is set. That makes the announcement below "no block".
    if (e.blockEndLine == e.blockStartLine && e.blockStartColumn > t && e.blockEndColumn > t) {
        const int column = e.CursorColumn();
        e.blockStartLine = e.blockEndLine = e.currentLine;
        e.blockStartColumn = e.blockEndColumn = column;
        e.SetCaretColumn(column);
        e.selectionAtAnchor = true;
    }
    if (e.selectionAtAnchor) {
        v_.speech.SetSpecialPrefix(QString());
        v_.speech.SpecialSay(QString::fromLatin1(kNoBlock));
        e.SetCaretColumn(e.anchorCaretColumn);
    } else {
        v_.speech.SpecialSay(QString::fromLatin1(kBlockSet));
    }
    // The end is set again from cursorColumn, so it takes the caret as it is after the
    // SetCaretColumn calls above.
    e.blockEndLine = e.currentLine;
    e.blockEndColumn = e.cursorColumn;
}

QStringList Blocks::BlockPieces() const
{
    const LineWindow &e = v_.editor;
    QStringList pieces;
    if (!HasBlock())
        return pieces;
    if (e.blockStartLine == e.blockEndLine) {
        const int length = e.blockEndColumn - e.blockStartColumn;
        if (length >= 0)
            pieces << Mid(e.lines.Line(e.blockStartLine), e.blockStartColumn, length);
        return pieces;
    }
    pieces << MidToEnd(e.lines.Line(e.blockStartLine), e.blockStartColumn);
    for (int n = e.blockStartLine + 1; n < e.blockEndLine; ++n)
        pieces << e.lines.Line(n);
    pieces << e.lines.Line(e.blockEndLine).left(qMax(0, e.blockEndColumn - 1));
    return pieces;
}

void Blocks::HearBlock()
{
    v_.menus.BeginMenuCommand();
    NormaliseBlock();
    v_.editor.EnsureFirstLine();
    v_.speech.SystemSay(QString::fromLatin1(kHearBlock));
    v_.speech.SayText(BlockPieces().join(kCrLf));
}

void Blocks::Copy()
{
    v_.menus.BeginMenuCommand();
    NormaliseBlock();
    v_.editor.EnsureFirstLine();
    v_.editor.StoreCurrentLine();
    // No block: Copy stops without a word, though the current line has already been stored.
    if (!HasBlock())
        return;
    v_.speech.SystemSay(QString::fromLatin1(kCopyBlock));
    CopyBlockToBuffer();
    v_.speech.SystemSay(QString::fromLatin1(kCopied));
}

void Blocks::CopyBlockToBuffer()
{
    NormaliseBlock();
    if (!HasBlock())
        return;
    // The buffer is replaced whole. blanksBefore_ is not touched here.
    copyBuffer = BlockPieces();
    CopyBufferToClipboard();
}

void Blocks::CopyBufferToClipboard()
{
    v_.menus.RemoveMenuHook();
    v_.editor.EnsureFirstLine();
    if (copyBuffer.isEmpty())
        return;
    QString text;
    // Each piece is preceded by CR LF, so ["ab","cd"] becomes "\r\nab\r\ncd". The leading line end
    // is dropped again by ClipboardToCopyBuffer.
    for (const QString &piece : copyBuffer)
        text += kCrLf + piece;
    v_.window.ClearClipboard();
    v_.window.SetClipboardText(text);
}

void Blocks::ClipboardToCopyBuffer()
{
    v_.menus.RemoveMenuHook();
    v_.editor.EnsureFirstLine();
    copyBuffer.clear();
    blanksBefore_.clear();
    QString text = v_.window.ClipboardText();
    if (text.isEmpty())
        return;
    // CR LF must become CR before LF does. Replacing LF first would turn each CR LF into two CRs,
    // and split would then see a false blank line.
    text.replace(kCrLf, QStringLiteral("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Empty pieces are blank lines: none is a line of its own, but those between two pieces
    // are remembered. The ones before the first piece and after the last have no line to go
    // with (and Velnor's own clipboard text begins with a line end).
    int blanks = 0;
    for (const QString &piece : text.split(QLatin1Char('\r'))) {
        if (piece.isEmpty()) {
            ++blanks;
            continue;
        }
        // blanksBefore_ stays parallel to copyBuffer. For example, "a\r\r\rb" splits into "a", "",
        // "", "b", giving copyBuffer [a,b] and blanksBefore_ [0,2].
        blanksBefore_ << (copyBuffer.isEmpty() ? 0 : blanks);
        copyBuffer << piece;
        blanks = 0;
    }
}

void Blocks::ReplaceLines(int first, int last, const QString &line)
{
    Document &lines = v_.editor.lines;
    // Lines are removed from the bottom up, so the numbers of the lines still to be removed do not
    // shift.
    for (int n = last; n > first; --n)
        lines.Remove(n);
    if (first <= lines.Count())
        lines.Replace(first, line);
    else
        lines.Append(line);
}

void Blocks::Cut()
{
    LineWindow &e = v_.editor;
    v_.menus.BeginMenuCommand();
    NormaliseBlock();
    e.EnsureFirstLine();
    e.StoreCurrentLine();
    // What gets put back is the line as the cut found it, never an older key's text.
    e.lineTextBeforeKey = v_.window.Text2().Text();
    e.columnBeforeKey = e.CursorColumn();
    e.restoreLineOnKeyUp = true;
    if (!HasBlock())
        return;
    v_.speech.SystemSay(QString::fromLatin1(kCutBlock));
    const QString question = QStringLiteral("Cut Block from Line ") + Numbered(e.blockStartLine) +
                             QStringLiteral(" position ") + Numbered(e.blockStartColumn) +
                             QStringLiteral(" to Line ") + Numbered(e.blockEndLine) + QStringLiteral(" position ") +
                             Numbered(e.blockEndColumn) + QStringLiteral("?");
    // Any answer other than Yes leaves the text and the block untouched.
    if (v_.prompts.AskYesNo(question, platform::ButtonsYesNo) != platform::AnswerYes)
        return;
    // Copy re-normalises the block and puts it in the buffer and on the clipboard before its text
    // is removed.
    Copy();
    const QString head = e.lines.Line(e.blockStartLine).left(qMax(0, e.blockStartColumn - 1));
    const QString tail = MidToEnd(e.lines.Line(e.blockEndLine), e.blockEndColumn);
    // In Line to Line mode the seam is spaced only for a block over several lines. The leading
    // blank is trimmed off below. For example, head "foo" and tail "bar" give " foo bar", which
    // becomes "foo bar". An empty head leaves just the tail.
    const bool spaced =
        autoSpaceMode == kAlways || (autoSpaceMode == kLineToLine && e.blockEndLine != e.blockStartLine);
    QString joined = spaced ? QLatin1Char(' ') + head + QLatin1Char(' ') + tail : head + tail;
    ReplaceLines(e.blockStartLine, e.blockEndLine, TrimLeadingSpaces(joined));
    v_.speech.SystemSay(QString::fromLatin1(kDeleted));
    e.currentLine = e.blockStartLine;
    e.ShowLineWindow();
    // The line as it stands after the cut becomes the text and column restored on key-up, not the
    // line before the cut.
    e.lineTextBeforeKey = v_.window.Text2().Text();
    e.columnBeforeKey = e.blockStartColumn;
    ResetBlockToTop();
}

// Removes the block's text and leaves the text before and after it side by side, with the
// caret's column where the block began: a paste then fills the gap in place.
void Blocks::DeleteBlockContents()
{
    LineWindow &e = v_.editor;
    v_.menus.RemoveMenuHook();
    if (!HasBlock())
        return;
    const QString head = e.lines.Line(e.blockStartLine).left(qMax(0, e.blockStartColumn - 1));
    const QString tail = MidToEnd(e.lines.Line(e.blockEndLine), e.blockEndColumn);
    ReplaceLines(e.blockStartLine, e.blockEndLine, head + tail);
    e.currentLine = e.blockStartLine;
    // The caret goes one past head. For example, a block starting at column 5 of a long enough
    // line leaves a head of 4 characters, so the caret is at column 5.
    e.cursorColumn = static_cast<int>(head.size()) + 1;
    e.ShowLineWindow();
    ResetBlockToTop();
}

void Blocks::PasteInsert()
{
    LineWindow &e = v_.editor;
    v_.menus.BeginMenuCommand();
    // The clipboard is read on each paste and replaces copyBuffer, so a paste inserts the
    // clipboard's text rather than the buffer Copy left.
    ClipboardToCopyBuffer();
    NormaliseBlock();
    e.restoreCaretOnKeyUp = true;
    e.EnsureFirstLine();
    e.StoreCurrentLine();
    if (!copyBuffer.isEmpty()) {
        if (v_.prompts.AskYesNo(QString::fromLatin1(kPasteQuestion), platform::ButtonsYesNo) != platform::AnswerYes) {
            v_.speech.QuickSay(QString::fromLatin1(kPasteAborted));
            return;
        }
    } else {
        // An empty buffer does not end the command: it still runs to the end, redrawing the line
        // and resetting the block.
        v_.speech.QuickSay(QString::fromLatin1(kNothingToPaste));
    }
    // With nothing to paste there is nothing to replace the painted text with: it stays.
    if (v_.keyboard.Selecting() && !copyBuffer.isEmpty()) {
        const int answer = v_.prompts.AskYesNo(QString::fromLatin1(kReplaceQuestion), platform::ButtonsYesNoCancel);
        if (answer == platform::AnswerCancel) {
            v_.speech.QuickSay(QString::fromLatin1(kPasteAborted));
            return;
        }
        if (answer == platform::AnswerYes) {
            // Painting is still going on, so the block end is where the cursor is now: the
            // painted text is what the user means to replace.
            e.blockEndLine = e.currentLine;
            // The block's end is taken from the caret now, and the block's start is kept, so the
            // block covers the painted text.
            e.blockEndColumn = e.CursorColumn();
            NormaliseBlock();
            DeleteBlockContents(); // the paste goes where the painted text began
        }
    }
    const QString line = e.lines.Line(e.currentLine);
    // The column is clamped to one past the line's end, so before and after are split inside the
    // line.
    if (e.cursorColumn > line.size() + 1)
        e.cursorColumn = static_cast<int>(line.size()) + 1;
    const QString before = line.left(qMax(0, e.cursorColumn - 1));
    QString after = MidToEnd(line, e.cursorColumn);
    const int n = static_cast<int>(copyBuffer.size());
    QString first = n > 0 ? copyBuffer.first() : QString();
    QString last = n > 0 ? copyBuffer.last() : QString();
    // Line to Line spaces only a paste of two or more pieces. Always also spaces a single piece.
    // For example, before "abc" and first "def" make first " def". A blank is added only where
    // neither side already has one.
    if (autoSpaceMode == kAlways || (autoSpaceMode == kLineToLine && n >= 2)) {
        if (!before.endsWith(QLatin1Char(' ')) && !first.startsWith(QLatin1Char(' ')))
            first.prepend(QLatin1Char(' '));
        if (!last.endsWith(QLatin1Char(' ')) && !after.startsWith(QLatin1Char(' ')))
            after.prepend(QLatin1Char(' '));
    }
    Document &lines = e.lines;
    auto trimmed = [](QString s) { return TrimLeadingSpaces(s); };
    if (n == 0) {
        v_.speech.QuickSay(QString::fromLatin1(kNothingToPasteLower));
    } else if (n == 1) {
        // A single piece is spliced into the current line between before and after.
        lines.Replace(e.currentLine, trimmed(before + first + after));
    } else {
        QStringList replacement;
        replacement << trimmed(before + first);
        for (int i = 1; i < n - 1; ++i)
            replacement << trimmed(copyBuffer.at(i));
        // The first piece joins the text before the caret. The last piece takes the text after the
        // caret, so the rest of the line moves down to the last inserted line.
        replacement << trimmed(last + after);
        // The first line is the one pasted into, with its line ends; the others are new.
        lines.Replace(e.currentLine, replacement.at(0));
        for (int i = 1; i < replacement.size(); ++i)
            lines.Insert(e.currentLine + i, replacement.at(i), blanksBefore_.value(i));
    }
    if (n != 0)
        v_.speech.SystemSay(QString::fromLatin1(kInserted));
    e.ShowLineWindow();
    ResetBlockToTop();
}

void Blocks::SetAutoSpace(const QString &mode)
{
    v_.menus.BeginMenuCommand();
    v_.editor.EnsureFirstLine();
    SetAutoSpaceSilently(mode);
    // The mode string is announced as given, so it should be one of the three values above.
    v_.speech.QuickSay(QStringLiteral("Auto Space = ") + mode);
}

} // namespace editor

/*
 * Handles keys in the editor's current-line box. KeyDown records the line, caret and Shift state,
 * lets the window apply the key's own typing, then dispatches the combined KeyCode to moves,
 * splits, joins, painting and speech. KeyUp puts back a saved line or caret, places the caret on a
 * remembered or wrapped column, ends a painted block once Shift is up, and resets where the typed
 * word starts. The editor, speech, braille and block state in v_ is shared throughout, and
 * verticalMoveColumn_, selecting_, keyTyped_ and lineBeforeKey_ carry a key from its press to its
 * release.
 */
#include "editor/Keyboard.h"

#include "app/Velnor.h"
#include "editor/Echo.h"
#include "editor/TextColumns.h"
#include "editor/VirtualKeys.h"

namespace editor {

namespace {
const char *const kUpALine = "up a line";
const char *const kDownALine = "down a line";
const char *const kStartOfLine = "start of line";
// SpeakSelectionStep also compares the speech prefix with this text to tell the first painting
// step from later ones.
const char *const kSelecting = "Selecting ";
const char *const kNewBlock = "new block ";
const char *const kNot = " Not?";
const char *const kBlockReset = "Line inserted Block reset";
const char *const kTrimQuestion = "Would you like me to trim the spaces off the start of this line?";
} // namespace

QString Keyboard::LineText() const { return v_.window.Text2().Text(); }

void Keyboard::KeyDown(int keyCode, int shift)
{
    if (v_.ending)
        return; // keys do nothing once the program is ending
    if (v_.files.loading) {
        // The document is about to be replaced: a key may only stop that.
        if (keyCode == VkEscape)
            v_.files.CancelLoad();
        else
            v_.files.SayStillLoading();
        return;
    }
    LineWindow &e = v_.editor;
    v_.braille.SetLineSpeech(true); // what the key says is about the line, not a message
    // Taken before the window handles the key, so KeyUp can put the line or caret back, and so
    // keyTyped_ can tell whether the key changed the text.
    e.lineTextBeforeKey = LineText();
    e.columnBeforeKey = e.CursorColumn();
    // Shift going down takes the painting anchor where the caret stands.
    if (!e.shiftWasDown && (shift & ShiftBit)) {
        if (e.currentLine == 0)
            e.currentLine = 1;
        e.anchorLine = e.currentLine;
        e.anchorColumn = e.CursorColumn();
        e.anchorCaretColumn = e.anchorColumn;
        e.SetCaretColumn(e.CursorColumn());
    }
    // The anchor is taken only when Shift goes from up to down, so holding Shift across several
    // keys keeps one anchor.
    e.shiftWasDown = shift & ShiftBit;
    v_.menus.RemoveMenuHook();
    lineBeforeKey_ = e.currentLine;
    v_.window.ProcessEvents(); // the typed character goes in here
    keyTyped_ = LineText() != e.lineTextBeforeKey;
    e.CursorColumn();
    Dispatch(KeyCode(shift, keyCode));
}

void Keyboard::Store() { v_.editor.StoreCurrentLine(); }
void Keyboard::RememberColumn() { verticalMoveColumn_ = v_.editor.CursorColumn(); }
void Keyboard::Silence() { v_.speech.QuickSay(QString()); }

// StartSelecting runs before selecting_ is set, so only the first painting key opens the block at
// the anchor and sets the "Selecting " prefix.
void Keyboard::Paint()
{
    StartSelecting();
    selecting_ = true;
}

void Keyboard::MoveAndSay(int delta)
{
    // The box's text is stored before the move, because MoveLines refills the box; the column is
    // remembered so KeyUp can put the caret back on it.
    Store();
    RememberColumn();
    Silence();
    v_.editor.MoveLines(delta);
    SayCurrentLine();
}

void Keyboard::PaintVertically(int delta)
{
    LineWindow &e = v_.editor;
    RememberColumn();
    Paint();
    e.verticalSelectionKey = true;
    // The line being left is spoken before the move, and then the step is announced against the
    // anchor.
    SayCurrentLine();
    Store();
    e.MoveLines(delta);
    SpeakSelectionStep(QString::fromLatin1(delta < 0 ? "up a line " : "down a line "), verticalMoveColumn_, delta > 0);
}

void Keyboard::Dispatch(int code)
{
    LineWindow &e = v_.editor;
    // Word-ending keys are checked first, so Space and the marks never reach the switch below.
    if (EndsTypedWord(code)) {
        SpeakTypedWord();
        return;
    }
    switch (code) {
    case VkBack:
        // Backspace joins lines only from column 1.
        if (e.CursorColumn() == 1) {
            JoinWithPreviousLine();
            SayCurrentLine();
        }
        break;
    case VkReturn:
        // The word is spoken only when the caret is past column 1, and the new line is spoken only
        // when it holds more than blanks.
        if (e.CursorColumn() > 1)
            SpeakTypedWord();
        SplitLine();
        if (!TrimSpaces(LineText()).isEmpty())
            SayCurrentLine();
        break;
    case VkPrior:
        MoveAndSay(-10);
        break;
    case VkNext:
        MoveAndSay(10);
        break;
    case VkUp:
        MoveAndSay(-1);
        break;
    case VkDown:
        MoveAndSay(1);
        break;
    case VkLeft:
        CursorLeft();
        break;
    case VkRight:
        CursorRight();
        break;
    case VkDelete:
        v_.blocks.Cut();
        break;
    case KeyCode(ShiftBit, VkLeft):
        Paint();
        CharacterLeft();
        break;
    case KeyCode(ShiftBit, VkRight):
        Paint();
        CharacterRight();
        break;
    case KeyCode(ShiftBit, VkUp):
    case KeyCode(ShiftBit | CtrlBit, VkUp):
        PaintVertically(-1);
        break;
    case KeyCode(ShiftBit, VkDown):
    case KeyCode(ShiftBit | CtrlBit, VkDown):
        PaintVertically(1);
        break;
    case KeyCode(ShiftBit, VkInsert):
        v_.blocks.PasteInsert();
        break;
    case KeyCode(CtrlBit, VkReturn):
        SayCurrentLine();
        break;
    case KeyCode(CtrlBit, VkPrior):
        // A twentieth of the document: 200 lines move 10; fewer than 20 lines do not move at all.
        MoveAndSay(-(e.lines.Count() / 20));
        break;
    case KeyCode(CtrlBit, VkNext):
        MoveAndSay(e.lines.Count() / 20);
        break;
    case KeyCode(CtrlBit, VkEnd):
        Store();
        Silence();
        e.GoToLine(e.lines.Count());
        SayCurrentLine();
        break;
    case KeyCode(CtrlBit, VkHome):
        Store();
        Silence();
        e.GoToLine(0);
        SayCurrentLine();
        break;
    case KeyCode(CtrlBit, VkLeft):
    case KeyCode(CtrlBit | AltBit, VkLeft):
        PreviousWord();
        break;
    case KeyCode(CtrlBit, VkRight):
    case KeyCode(CtrlBit | AltBit, VkRight):
        NextWord();
        break;
    case KeyCode(CtrlBit, VkUp):
    case KeyCode(CtrlBit, VkDown):
        // Ctrl+Up and Ctrl+Down change the line silently.
        Store();
        RememberColumn();
        Silence();
        e.MoveLines(code == KeyCode(CtrlBit, VkUp) ? -1 : 1);
        break;
    case KeyCode(ShiftBit | CtrlBit, VkLeft):
    case KeyCode(ShiftBit | CtrlBit | AltBit, VkLeft):
        Paint();
        PreviousWord();
        break;
    case KeyCode(ShiftBit | CtrlBit, VkRight):
    case KeyCode(ShiftBit | CtrlBit | AltBit, VkRight):
        Paint();
        NextWord();
        break;
    default:
        break;
    }
}

void Keyboard::RestoreAfterKey()
{
    // A saved line takes precedence over a saved caret; each one applies only on this key's
    // release.
    if (v_.ending || v_.files.loading)
        return;
    LineWindow &e = v_.editor;
    if (e.restoreLineOnKeyUp) {
        v_.window.Text2().SetText(e.lineTextBeforeKey);
        e.SetCaretColumn(e.columnBeforeKey);
        e.restoreLineOnKeyUp = false;
    } else if (e.restoreCaretOnKeyUp) {
        e.SetCaretColumn(e.columnBeforeKey);
        e.restoreCaretOnKeyUp = false;
    }
}

void Keyboard::KeyUp(int, int shift)
{
    if (v_.files.loading) {
        v_.braille.SetLineSpeech(false);
        return; // its press did nothing
    }
    LineWindow &e = v_.editor;
    RestoreAfterKey();
    // Set during the dispatch of this key; reset to 0 below so that the next key does not reuse
    // it. For example, a remembered column 30 on a 12-character line gives column 13.
    if (verticalMoveColumn_ > 0) {
        // A shorter line than the remembered column puts the caret at its end.
        e.SetCaretColumn(qMin(verticalMoveColumn_, static_cast<int>(LineText().size()) + 1));
    }
    verticalMoveColumn_ = 0;
    // CursorLeft and CursorRight have already set cursorColumn when they cross a line, so the
    // caret goes there and painting is not ended on this key.
    if (e.lineWrapped) {
        e.SetCaretColumn(e.cursorColumn);
    } else if (!(shift & ShiftBit)) {
        e.shiftWasDown = false;
        if (selecting_)
            v_.blocks.EndBlock();
        selecting_ = false;
    }
    e.verticalSelectionKey = false;
    e.lineWrapped = false;
    e.cursorColumn = e.CursorColumn();
    // The echo is of what was typed where the caret now stands, not of the text it moved over.
    if (!keyTyped_ && (e.cursorColumn != e.columnBeforeKey || e.currentLine != lineBeforeKey_))
        e.typedWordStart = e.cursorColumn;
    v_.braille.SetLineSpeech(false);
    v_.braille.Refresh();
}

void Keyboard::MouseUp()
{
    LineWindow &e = v_.editor;
    const int column = e.CursorColumn();
    if (column != e.cursorColumn)
        e.typedWordStart = column; // a click elsewhere starts a new typed word
    e.cursorColumn = column;
    v_.braille.Refresh();
}

void Keyboard::RouteCaret(int column)
{
    // Braille routing is ignored while reading is active, just as keys are ignored while loading.
    if (v_.ending || v_.files.loading || v_.reader.readingActive)
        return;
    LineWindow &e = v_.editor;
    if (selecting_)
        return; // a block being painted follows Shift and the arrows only
    e.SetCaretColumn(column);
    MouseUp();
    v_.braille.SetLineSpeech(true);
    v_.speech.SayCharacter(Mid(LineText(), column, 1)); // as Left and Right name it
    v_.braille.SetLineSpeech(false);
}

void Keyboard::SayCurrentLine()
{
    // A line reached is heard from its start; of a book held on one line that is the first
    // hour or so, cut at a blank. Preparing megabytes for the engine would hold the key for
    // seconds, and nobody listens to a day of speech after an arrow key: Read To Me reads on.
    constexpr qsizetype kSpokenLineLimit = 50000;
    const QString line = LineText();
    if (line.size() <= kSpokenLineLimit) {
        // A book's passages in another language, while the line is as the book has it.
        std::vector<reader::LanguageSpan> spans = v_.editor.lines.LanguageSpans(v_.editor.currentLine);
        // Spans are dropped when the box's text differs from the stored line, because their
        // positions then no longer match.
        if (!spans.empty() && line != v_.editor.lines.Line(v_.editor.currentLine))
            spans.clear();
        v_.speech.SayText(line, spans);
        return;
    }
    // Searching back from the limit: a blank at 40000 cuts the speech there; no blank, or a blank
    // at position 0, cuts at exactly 50000.
    const qsizetype blank = line.lastIndexOf(QLatin1Char(' '), kSpokenLineLimit);
    v_.speech.SayText(line.left(blank > 0 ? blank : kSpokenLineLimit));
}

void Keyboard::SpeakTypedWord()
{
    LineWindow &e = v_.editor;
    const int end = e.CursorColumn();
    const QString word = TypedWord(LineText(), e.typedWordStart, end);
    // The next typed word starts where this one ends.
    e.typedWordStart = end;
    v_.speech.SayText(word);
}

void Keyboard::SplitLine()
{
    LineWindow &e = v_.editor;
    const QString line = LineText();
    // n is the number of characters before the caret. For "hello world" with the caret at column
    // 7, n = 6, giving head "hello " and tail "world". At column 1 the whole line moves down; past
    // the end, the whole line stays.
    const int n = e.CursorColumn() - 1;
    QString head, tail;
    if (n > 0 && n < line.size()) {
        head = line.left(n);
        tail = line.mid(n);
    } else if (n > 0) {
        head = line;
    } else {
        tail = line;
    }
    e.StoreLine(head, e.currentLine);
    e.lines.Insert(e.currentLine + 1, TrimSpaces(tail));
    e.currentLine += 1;
    e.typedWordStart = 0;
    e.ShowLineWindow();
    // An open block whose start is set no longer matches the line numbers after the insert, so it
    // is reset and the reset is announced.
    if (e.blockStartLine > 0) {
        e.blockStartLine = 0;
        v_.speech.SystemSay(QString::fromLatin1(kBlockReset));
    }
}

void Keyboard::JoinWithPreviousLine()
{
    LineWindow &e = v_.editor;
    if (e.currentLine < 2)
        return;
    // The previous line is read from the box above, Text1, not from the document.
    QString previous = v_.window.Text1().Text();
    QString current = LineText();
    const int prevLength = static_cast<int>(previous.size());
    QString joined;
    // Any mode other than "Never" joins with exactly one blank: "abc " and " def" become "abc
    // def".
    if (v_.blocks.autoSpaceMode != QLatin1String("Never")) {
        if (previous.endsWith(QLatin1Char(' ')))
            previous.chop(1);
        if (current.startsWith(QLatin1Char(' ')))
            current.remove(0, 1);
        joined = previous + QLatin1Char(' ') + current;
        TrimLeadingSpaces(joined);
    } else {
        joined = previous + current;
        if (joined.startsWith(QLatin1Char(' ')) &&
            v_.prompts.AskYesNo(QString::fromLatin1(kTrimQuestion), platform::ButtonsYesNo) == platform::AnswerYes)
            TrimLeadingSpaces(joined);
    }
    int previousLine = e.currentLine - 1;
    e.StoreLine(joined, previousLine);
    e.lines.Remove(e.currentLine);
    e.currentLine -= 1;
    e.typedWordStart = 0;
    // The three boxes are emptied so ShowLineWindow fills them again from the document after the
    // removal.
    for (platform::LineBox *box : {&v_.window.Text1(), &v_.window.Text2(), &v_.window.Text3()})
        box->SetText(QString());
    e.ShowLineWindow();
    // The caret lands at the join: a previous line of 5 characters gives column 6, and an empty
    // one gives column 1.
    e.SetCaretColumn(prevLength < 1 ? 1 : prevLength + 1);
}

void Keyboard::CursorLeft()
{
    LineWindow &e = v_.editor;
    if (e.cursorColumn == 1 && e.currentLine >= 2) {
        Store();
        e.MoveLines(-1);
        e.cursorColumn = static_cast<int>(LineText().size()) + 1;
        e.lineWrapped = true;
        v_.speech.SystemSay(QString::fromLatin1(kUpALine));
        return;
    }
    CharacterLeft();
}

void Keyboard::CursorRight()
{
    LineWindow &e = v_.editor;
    const int length = static_cast<int>(LineText().size());
    // For "abc", Right from column 3 says "end of line", and from column 4 it moves to column 1 of
    // the next line, unless this is the last line.
    if (e.cursorColumn == length) {
        v_.speech.QuickSay(QString::fromLatin1(kEndOfLine));
    } else if (e.cursorColumn > length && e.currentLine != e.lines.Count()) {
        Store();
        e.MoveLines(1);
        e.cursorColumn = 1;
        e.SetCaretColumn(1);
        e.lineWrapped = true;
        v_.speech.SystemSay(QString::fromLatin1(kDownALine));
    } else {
        CharacterRight();
    }
}

void Keyboard::CharacterLeft()
{
    const int column = v_.editor.CursorColumn();
    const QString named = CharacterLeftOf(LineText(), column);
    // The last argument is true when the name is the character itself: "a" goes through SayText,
    // while a blank named "space" goes through QuickSay.
    SpeakSelectionStep(named, qMax(1, column - 1), false, named == Mid(LineText(), column > 1 ? column - 1 : 1, 1));
}

void Keyboard::CharacterRight()
{
    LineWindow &e = v_.editor;
    const int column = e.CursorColumn();
    const QString named = CharacterRightOf(LineText(), column, selecting_);
    // When not painting, the caret lands one column further on, so the step is measured at column
    // + 2.
    SpeakSelectionStep(named, column + (selecting_ ? 0 : 1) + 1, true,
                       named == Mid(LineText(), column + (selecting_ ? 0 : 1), 1));
}

void Keyboard::PreviousWord()
{
    const QString line = LineText();
    const int c = v_.editor.cursorColumn;
    const int p = LastSpaceAtOrBefore(line, c);
    // If the caret stands just after a blank, the word's end steps back one, so that blank is not
    // taken as the end of the word.
    const int e = (c == p + 1) ? c - 1 : c;
    const int s = LastSpaceAtOrBefore(line, e - 1) + 1;
    const QString word = c == 1 ? QString::fromLatin1(kStartOfLine) : Mid(line, s, e - s);
    SpeakSelectionStep(word, s, false, c != 1);
    MoveCaretByWord(s);
}

void Keyboard::NextWord()
{
    const QString line = LineText();
    const int length = static_cast<int>(line.size());
    int c = v_.editor.CursorColumn();
    if (c == 0)
        c = 1;
    int a = FirstSpaceAfter(line, c);
    // A result of 0 means no blank was found, so the word runs to the end of the line; on the last
    // word, "end of line" is spoken.
    if (a == 0)
        a = length;
    int b = FirstSpaceAfter(line, a);
    if (b == 0)
        b = length;
    QString word;
    // While painting, the text spoken is the text taken in, from the caret to the next blank.
    if (selecting_)
        word = Mid(line, c, a - c + 1);
    else if (a == length)
        word = QString::fromLatin1(kEndOfLine);
    else
        word = Mid(line, a, b - a + 1);
    SpeakSelectionStep(word, a + 1, true, selecting_ || a != length);
    MoveCaretByWord(a + 1);
}

// The caret goes where the spoken word begins: Velnor's words end at blanks, whatever the
// box's own word rules are; while painting the box's selection follows it.
void Keyboard::MoveCaretByWord(int column)
{
    v_.window.Text2().MoveCaret(qMax(0, column - 1), selecting_);
}

void Keyboard::StartSelecting()
{
    LineWindow &e = v_.editor;
    // Later calls only mark that the selection is at the anchor; the block's start is set once per
    // painting.
    e.selectionAtAnchor = true;
    if (selecting_)
        return;
    v_.speech.SetSpecialPrefix(QString::fromLatin1(kSelecting));
    e.blockStartLine = e.blockEndLine = e.anchorLine;
    e.blockStartColumn = e.blockEndColumn = e.anchorColumn;
}

void Keyboard::SpeakSelectionStep(const QString &text, int column, bool forward, bool document)
{
    LineWindow &e = v_.editor;
    if (!selecting_) {
        if (document)
            v_.speech.SayText(text);
        else
            v_.speech.QuickSay(text);
        return;
    }
    if (e.currentLine == 0)
        e.currentLine = 1;
    if (e.anchorLine == 0)
        e.anchorLine = 1;
    const bool before = e.currentLine < e.anchorLine || (e.currentLine == e.anchorLine && column < e.anchorColumn);
    const bool after = e.currentLine > e.anchorLine || (e.currentLine == e.anchorLine && column > e.anchorColumn);
    const bool on = !before && !after;
    e.selectionAtAnchor = on;
    QString spoken = text;
    // Back on the anchor, or taking away from what is painted.
    if (on || (forward && before) || (!forward && after))
        spoken += QString::fromLatin1(kNot);
    // Back on the anchor after the first step: the prefix added now is spoken in front.
    const bool newBlock = on && v_.speech.specialPrefix != QLatin1String(kSelecting);
    v_.speech.SpecialSay(spoken);
    if (newBlock) {
        v_.speech.SetSpecialPrefix(QString::fromLatin1(kNewBlock));
        e.selectionAtAnchor = true;
    }
}

} // namespace editor

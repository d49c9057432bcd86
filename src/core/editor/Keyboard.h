#pragma once
// The current-line box's keys: pre-steps on every key, then one dispatch on
// Shift state x 1000 + virtual-key code; moving between lines and words, splitting and
// joining lines, speaking what the cursor passes over, echoing each finished word, and
// painting blocks in the special voice while Shift is held.

#include <QString>

class Velnor;

namespace editor {

class Keyboard {
public:
    explicit Keyboard(Velnor &v) : v_(v) {}

    // Text2's events (the contract is written at platform::LineBox). KeyDown runs before the
    // box applies the key; the character a key types is applied while KeyDown lets pending
    // events run; the plain caret keys are applied after it. KeyUp runs at the end of every
    // key press, since its release may never reach the box, and again at the real release;
    // the second run finds nothing left to do.
    void KeyDown(int keyCode, int shift);
    void KeyUp(int keyCode, int shift);
    // The release's restore step, also run after every menu command: a line or caret that a
    // command asked to be put back never waits for a later key.
    void RestoreAfterKey();
    void MouseUp();
    // A routing key on the braille display: the caret goes to a 1-based column, as a click
    // puts it, and the character there is spoken as Left and Right speak it.
    void RouteCaret(int column);

    void SayCurrentLine();
    void SpeakTypedWord();
    void SplitLine();
    void JoinWithPreviousLine();
    void CursorLeft();
    void CursorRight();
    void CharacterLeft();
    void CharacterRight();
    void PreviousWord();
    void NextWord();
    void StartSelecting();
    // A block is being painted: Shift is held over the arrow keys since the block began.
    bool Selecting() const { return selecting_; }
    // document: the text is the document's own (read in its language), not one of Velnor's words.
    void SpeakSelectionStep(const QString &text, int column, bool forward, bool document = false);

private:
    void Dispatch(int code);
    void MoveCaretByWord(int column);
    void Store();
    void RememberColumn();
    void Silence();
    void Paint();
    void MoveAndSay(int delta);
    void PaintVertically(int delta);
    QString LineText() const;

    Velnor &v_;
    // The key being handled typed into the line; the line it started on. A key that moves the
    // caret without typing starts a new typed word where the caret ends.
    bool keyTyped_ = false;
    int lineBeforeKey_ = 0;
    bool selecting_ = false;
    // The column an Up or Down key started from, so that the release puts the caret back in it
    // on the line reached; 0 when no such key is being handled.
    int verticalMoveColumn_ = 0;
};

} // namespace editor

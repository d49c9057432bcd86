#pragma once
// Questions that are both shown in a standard dialog and read aloud, with a spoken echo of
// the answer.

#include <QString>
#include <optional>

class Velnor;

namespace platform {
class LineBox;
}

namespace speech {

// The text AskYesNo speaks for a prompt (before its tail): words the engine would misread
// are rewritten for the ear only; the box shows the prompt as it is.
QString SpokenPromptForm(const QString &prompt);
// The whole spoken question for a button set, or the empty text for an unknown set.
QString SpokenQuestion(const QString &prompt, int buttons);

class Prompts {
public:
    explicit Prompts(Velnor &v) : v_(v) {}

    // The question of the message or input box that is open, as the box shows it.
    std::optional<QString> openQuestion;

    // Shows a message box with buttons 0 (OK), 3 (Yes/No/Cancel) or 4 (Yes/No) and reads it
    // aloud; returns 1 (OK), 2 (Cancel), 6 (Yes), 7 (No), or 0 when it could not be shown.
    int AskYesNo(const QString &prompt, int buttons);
    // Shows an input box titled "Input Box" and reads its prompt; the typed text or empty.
    QString AskText(const QString &prompt);
    // Shows an input box as it is (no prompt spoken); every input box opens here, so that its
    // keys start afresh. The typed text, empty when cancelled.
    QString ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText = QString());

    // The keys of the open input box, owned by the logic as the current line's are (the order
    // is written at platform::LineBox): InputKeyDown before the box applies the key, the typed
    // character going in while it lets events run; InputKeyUp once the box has applied a
    // caret key. The echo is the current line's: a word when finished, the character Left or
    // Right passes over, the character Backspace or Delete takes away; Up or Down say the
    // whole answer so far. Enter, Escape and Tab are the dialog's, never these.
    void InputKeyDown(platform::LineBox &box, int keyCode, int shift);
    void InputKeyUp(platform::LineBox &box);

private:
    void InputDispatch(platform::LineBox &box, int code);
    // What Backspace or Delete took away, said as a character passed over is.
    void SayRemoved(const QString &before, const QString &after);

    Velnor &v_;
    // The open input box's typed word starts at this 1-based column (0: not known yet, the
    // caret's column at the next key); the text and caret before the key being handled.
    int inputWordStart_ = 0;
    int inputColumn_ = 0; // the caret's column after the last key: a click elsewhere moves it
    QString inputTextBeforeKey_;
    int inputColumnBeforeKey_ = 0;
};

} // namespace speech

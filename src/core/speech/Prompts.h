#pragma once
// Questions that are both shown in a standard dialog and read aloud, with a spoken echo of
// the answer.

#include <QString>
#include <optional>

class Velnor;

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

private:
    Velnor &v_;
};

} // namespace speech

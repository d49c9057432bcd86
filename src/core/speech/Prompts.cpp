#include "speech/Prompts.h"

#include "app/Velnor.h"
#include "editor/Echo.h"
#include "editor/VirtualKeys.h"
#include "platform/Window.h"

#include <QRegularExpression>
#include <utility>

namespace speech {

namespace {
// The encoder's web site, in groups the engine reads letter by letter or as words.
const char *const kEncoderHost = "lame.sourceforge.io";
const char *const kEncoderHostSpoken = "lame dot source forge dot i o";
// While the program ends nothing else runs between a prompt's waits: longer slices do. A
// notice is heard out for a minute at most (a long one at the slowest rate); then the ending
// goes on, and the notice with it.
constexpr int kEndingPromptSlice = 200;
constexpr int kEndingPromptSlices = 300;
} // namespace

QString SpokenPromptForm(const QString &prompt)
{
    QString s = prompt;
    s.replace(QLatin1String("LineRead"), QLatin1String("Line Reed"));
    // A one-word name written in CamelCase is read as its separate words.
    static const QRegularExpression camel(QStringLiteral("\\b[A-Z][a-z]+(?:[A-Z][a-z]+)+\\b"));
    static const QRegularExpression innerCapital(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
    QString split;
    qsizetype done = 0;
    for (auto it = camel.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        split += s.mid(done, m.capturedStart() - done) + m.captured().replace(innerCapital, QStringLiteral(" "));
        done = m.capturedEnd();
    }
    s = split + s.mid(done);
    s.replace(QLatin1String(kEncoderHost), QLatin1String(kEncoderHostSpoken));
    return s;
}

QString SpokenQuestion(const QString &prompt, int buttons)
{
    const QString spoken = SpokenPromptForm(prompt);
    switch (buttons) {
    case platform::ButtonsOk: {
        QString s = spoken + QStringLiteral(", Hit Enter.");
        s.replace(QLatin1String(".,"), QLatin1String("."));
        return s;
    }
    case platform::ButtonsYesNoCancel:
        return spoken + QStringLiteral(" Y for yes, N for No, Escape for Nevermind.");
    case platform::ButtonsYesNo:
        return spoken + QStringLiteral(" Y for yes, N for No.");
    default:
        return {};
    }
}

int Prompts::AskYesNo(const QString &prompt, int buttons)
{
    if (v_.ending) {
        // No box waits for the user while the program ends: a notice is heard out, and a
        // question counts as unanswered.
        v_.speech.SystemSay(SpokenPromptForm(prompt));
        for (int slice = 0; slice < kEndingPromptSlices && !v_.speech.WaitUntilDone(kEndingPromptSlice); ++slice) {
        }
        return platform::AnswerNone;
    }
    const QString question = SpokenQuestion(prompt, buttons);
    openQuestion = prompt;
    if (!question.isEmpty())
        v_.speech.SystemSay(question);
    const int answer = v_.window.ShowMessageBox(prompt, buttons, QString());
    openQuestion.reset();
    switch (answer) {
    case platform::AnswerYes:
        v_.speech.SystemSay(QStringLiteral("Yes."));
        break;
    case platform::AnswerNo:
        v_.speech.SystemSay(QStringLiteral("No."));
        break;
    default:
        v_.speech.SystemSay(QStringLiteral("Thank you."));
        break;
    }
    return answer;
}

QString Prompts::AskText(const QString &prompt)
{
    if (v_.ending)
        return {};
    openQuestion = prompt;
    v_.speech.SystemSay(prompt + QStringLiteral(" When you're done typing it, please hit enter."));
    const QString typed = ShowInputBox(prompt, QStringLiteral("Input Box"));
    openQuestion.reset();
    v_.speech.SystemSay(QStringLiteral("Thank you."));
    return typed;
}

QString Prompts::ShowInputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    inputWordStart_ = 0;
    inputColumn_ = 0;
    // The braille display shows the question while its box is open.
    const std::optional<QString> outer = std::exchange(openQuestion, prompt);
    const QString answer = v_.window.ShowInputBox(prompt, title, defaultText);
    openQuestion = outer;
    return answer;
}

namespace {
int CaretColumn(const platform::LineBox &box) { return box.SelStart() + 1; }
} // namespace

void Prompts::InputKeyDown(platform::LineBox &box, int keyCode, int shift)
{
    if (v_.ending)
        return;
    const int column = CaretColumn(box);
    // A fresh box, or a click elsewhere since the last key: the typed word starts here.
    if (column != inputColumn_)
        inputWordStart_ = column;
    inputTextBeforeKey_ = box.Text();
    inputColumnBeforeKey_ = column;
    v_.window.ProcessEvents(); // the typed character goes in here
    InputDispatch(box, editor::KeyCode(shift, keyCode));
}

void Prompts::InputDispatch(platform::LineBox &box, int code)
{
    using namespace editor;
    const QString text = box.Text();
    const int column = CaretColumn(box);
    if (EndsTypedWord(code)) {
        v_.speech.QuickSay(TypedWord(text, inputWordStart_, column));
        inputWordStart_ = column;
        return;
    }
    switch (code) {
    case VkBack:
        SayRemoved(inputTextBeforeKey_, text);
        inputWordStart_ = qMin(inputWordStart_, column);
        break;
    case VkDelete: {
        // The box leaves Delete to the logic: the selection, or the character after the caret.
        const int start = box.SelStart();
        const int length = box.SelLength() > 0 ? box.SelLength() : 1;
        if (start >= text.size())
            break;
        box.SetText(QString(text).remove(start, length));
        box.SetSelection(start, 0);
        SayRemoved(text, box.Text());
        break;
    }
    case KeyCode(CtrlBit, 'V'):
    case KeyCode(ShiftBit, VkInsert): {
        // Paste: the clipboard's first line replaces the selection, and is heard.
        QString pasted = v_.window.ClipboardText();
        const qsizetype lineEnd = pasted.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineEnd >= 0)
            pasted.truncate(lineEnd);
        const int start = box.SelStart();
        box.SetText(QString(text).replace(start, box.SelLength(), pasted));
        box.SetSelection(start + static_cast<int>(pasted.size()), 0);
        v_.speech.QuickSay(pasted);
        break;
    }
    case VkLeft:
        v_.speech.QuickSay(CharacterLeftOf(text, column));
        break;
    case VkRight:
        v_.speech.QuickSay(column == text.size() ? QString::fromLatin1(kEndOfLine)
                                                 : CharacterRightOf(text, column, false));
        break;
    case VkUp:
    case VkDown:
        v_.speech.QuickSay(text);
        break;
    default:
        break;
    }
}

void Prompts::SayRemoved(const QString &before, const QString &after)
{
    const qsizetype removed = before.size() - after.size();
    if (removed <= 0)
        return;
    // The first place the two differ is where the text went.
    qsizetype at = 0;
    while (at < after.size() && before.at(at) == after.at(at))
        ++at;
    const QString gone = before.mid(at, removed);
    v_.speech.QuickSay(removed == 1 ? CharacterName(gone, true) : gone);
}

void Prompts::InputKeyUp(platform::LineBox &box)
{
    const int column = CaretColumn(box);
    // A caret moved without typing starts a new typed word where it stands.
    if (box.Text() == inputTextBeforeKey_ && column != inputColumnBeforeKey_)
        inputWordStart_ = column;
    inputColumn_ = column;
}

} // namespace speech

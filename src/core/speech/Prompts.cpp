#include "speech/Prompts.h"

#include "app/Velnor.h"
#include "platform/Window.h"

#include <QRegularExpression>

namespace speech {

namespace {
// The encoder's web site, in groups the engine reads letter by letter or as words.
const char *const kEncoderHost = "lame.sourceforge.io";
const char *const kEncoderHostSpoken = "lame dot source forge dot i o";
// While the program ends nothing else runs between a prompt's waits: longer slices do.
constexpr int kEndingPromptSlice = 200;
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
        while (!v_.speech.WaitUntilDone(kEndingPromptSlice)) {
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
    const QString typed = v_.window.ShowInputBox(prompt, QStringLiteral("Input Box"));
    openQuestion.reset();
    v_.speech.SystemSay(QStringLiteral("Thank you."));
    return typed;
}

} // namespace speech

// Key echo and QuickSay latency in the real window (offscreen) with the real engine: from the
// key event arriving at Text2, or from a QuickSay call, to the first sample of its speech at
// a speaker that plays at real-time pace.

#include "EspeakVoiceFactory.h"
#include "TimingSink.h"
#include "VelnorWindow.h"
#include "app/Velnor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace bench;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto arrivals = std::make_shared<Arrivals>();
    espeak::EspeakVoiceFactory voices([arrivals](int rate) { return std::make_unique<TimingSink>(arrivals, rate); });
    qtui::VelnorWindow window;
    Velnor v(window, voices);
    window.Attach(&v);
    window.show();
    v.Load(QApplication::applicationDirPath(), QString());
    QTest::qWait(300);

    std::vector<double> quickSay;
    const QString words[] = {QStringLiteral("a"), QStringLiteral("hello"), QStringLiteral("line 12"),
                             QStringLiteral("The quick brown fox.")};
    for (int i = 0; i < 200; ++i) {
        arrivals->Reset();
        const long long start = Now();
        v.speech.QuickSay(words[i % 4]);
        quickSay.push_back(WaitFirstSample(*arrivals, start));
        QTest::qWait(5 + (i * 37) % 60);
    }
    Report("QuickSay to first sample", quickSay);

    // A document to move in, and a line to type words into.
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("line %1 of the document, with a few words").arg(i);
    for (const QString &l : lines)
        v.editor.lines.Append(l);
    v.editor.GoToLine(50);
    QLineEdit *box = window.Text2Edit();
    box->setFocus();

    std::vector<double> keys;
    const Qt::Key arrows[] = {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left};
    for (int i = 0; i < 100; ++i) {
        arrivals->Reset();
        const long long start = Now();
        QTest::keyClick(box, arrows[i % 4], i % 8 < 4 ? Qt::NoModifier : Qt::ControlModifier);
        keys.push_back(WaitFirstSample(*arrivals, start));
        QTest::qWait(5 + (i * 31) % 60);
    }
    box->setText(QString());
    v.editor.typedWordStart = 0;
    for (int i = 0; i < 100; ++i) {
        QTest::keyClicks(box, QStringLiteral("word"));
        arrivals->Reset();
        const long long start = Now();
        QTest::keyClick(box, Qt::Key_Space);
        keys.push_back(WaitFirstSample(*arrivals, start));
        QTest::qWait(5 + (i * 31) % 60);
    }
    Report("key event to first sample (arrows, words)", keys);

    // Lines in English and Russian by turns: every line reached first switches the voice.
    box->setText(QString());
    v.editor.lines.Clear();
    for (int i = 1; i <= 100; ++i)
        v.editor.lines.Append(i % 2 ? QStringLiteral("line %1 of the document, with a few words").arg(i)
                                    : QStringLiteral("строка %1 документа, несколько слов").arg(i));
    v.editor.GoToLine(50);
    std::vector<double> switching;
    for (int i = 0; i < 100; ++i) {
        arrivals->Reset();
        const long long start = Now();
        QTest::keyClick(box, i % 2 ? Qt::Key_Up : Qt::Key_Down);
        switching.push_back(WaitFirstSample(*arrivals, start));
        QTest::qWait(5 + (i * 31) % 60);
    }
    Report("Down/Up onto lines of English and Russian by turns", switching);
    return 0;
}

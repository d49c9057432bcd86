// Moving onto and off a very long line (a book held on one line) in the real window (offscreen)
// with the real engine: from the Down key's event to the first sample of the line's speech, and
// to the key handler's return. A line of 100 KB and one of 10 MB, beside short lines.

#include "EspeakVoiceFactory.h"
#include "TimingSink.h"
#include "VelnorWindow.h"
#include "app/Velnor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace bench;

namespace {

QString LongLine(qsizetype bytes)
{
    QString line;
    line.reserve(bytes + 16);
    for (int i = 0; line.size() < bytes; ++i)
        line += QStringLiteral("word%1 ").arg(i % 1000);
    return line;
}

} // namespace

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
    QLineEdit *box = window.Text2Edit();
    box->setFocus();

    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    for (const qsizetype size : {qsizetype(100'000), qsizetype(10'000'000)}) {
        v.editor.lines.Clear();
        v.editor.lines.Append(QStringLiteral("A short line before."));
        v.editor.lines.Append(LongLine(size));
        v.editor.lines.Append(QStringLiteral("A short line after."));
        v.editor.GoToLine(1);
        QTest::qWait(200);
        std::vector<double> onto, ontoHandler, off;
        for (int i = 0; i < runs; ++i) {
            arrivals->Reset();
            long long start = Now();
            QTest::keyClick(box, Qt::Key_Down);
            ontoHandler.push_back((Now() - start) / 1e6);
            onto.push_back(WaitFirstSample(*arrivals, start, 30000));
            QTest::qWait(100);
            arrivals->Reset();
            start = Now();
            QTest::keyClick(box, Qt::Key_Up);
            off.push_back(WaitFirstSample(*arrivals, start, 30000));
            QTest::qWait(100);
        }
        const QByteArray label = QByteArray::number(size / 1000) + " KB line";
        Report((label + ": Down onto it, key to first sample").constData(), onto);
        Report((label + ": Down onto it, key handler").constData(), ontoHandler);
        Report((label + ": Up off it, key to first sample").constData(), off);
    }
    return 0;
}

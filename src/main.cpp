// Velnor: a talking text editor. Wires the speech engine, the window and the logic together.

#include "EspeakVoiceFactory.h"
#include "InfoOptions.h"
#include "VelnorWindow.h"
#include "app/Velnor.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = AnswerInfoOption(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velnor"));
    QApplication::setApplicationVersion(QStringLiteral(VELNOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VELNOR_APP_ID));
    // The engine first: it changes the process's character locale when it starts.
    std::unique_ptr<espeak::EspeakVoiceFactory> voices = espeak::EspeakVoiceFactory::FromEnvironment();

    qtui::VelnorWindow window;
    Velnor velnor(window, *voices);
    window.Attach(&velnor);
    window.show();

    // The whole argument text is the file to open.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    velnor.Load(QApplication::applicationDirPath(), commandLine);
    return QApplication::exec();
}

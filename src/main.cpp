// Velnor: a talking text editor. Wires the speech engine, the window and the logic together.

#include "DisplayCheck.h"
#include "EndSignals.h"
#include "EspeakVoiceFactory.h"
#include "InfoOptions.h"
#include "Look.h"
#include "ScreenReaderProbe.h"
#include "Sinks.h"
#include "VelnorWindow.h"
#include "app/ScreenReader.h"
#include "app/Velnor.h"
#include "files/FileNames.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Process-wide settings first, while this is the only thread.
    espeak::PrepareSoundServer();
    if (const std::optional<int> exitCode = AnswerInfoOption(argc, argv))
        return *exitCode;
    if (!DisplayAvailable()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    // Before the toolkit starts: a screen reader would read Velnor's window over Velnor's voice.
    const app::ScreenReaderPlan screenReader =
        app::PlanScreenReader(app::ScreenReaderModeFrom(qEnvironmentVariable("VELNOR_SCREEN_READER")),
                              {[] { return qtui::ScreenReaderProcessRunning(); }, &qtui::AtSpiListenersRegistered});
    if (screenReader.keepBridgeOff)
        qtui::KeepAccessibilityBridgeOff();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velnor"));
    QApplication::setApplicationVersion(QStringLiteral(VELNOR_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VELNOR_APP_ID));
    qtui::look::ApplyToApplication();
    // The engine first: it changes the process's character locale when it starts.
    std::unique_ptr<espeak::EspeakVoiceFactory> voices = espeak::EspeakVoiceFactory::FromEnvironment();

    qtui::VelnorWindow window;
    Velnor velnor(window, *voices);
    window.Attach(&velnor);
    window.show();
    const qtui::EndSignals endSignals([&window] { window.EndBySignal(); });

    // The whole argument text is the file to open, by its bytes (a name that is not UTF-8 is
    // taken as it is), after --defaults when that leads; the toolkit has taken its own options
    // out of argv by now.
    QString commandLine = files::ArgumentNames(argc, argv).join(QLatin1Char(' '));
    velnor.startFromDefaults = TakeDefaultsOption(commandLine);
    velnor.settingsFile = app::SettingsFilePath();
    velnor.screenReaderKeptQuiet = screenReader.tellUser;
    velnor.Load(QApplication::applicationDirPath(), commandLine);
    if (!velnor.settingsProblem.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(velnor.settingsProblem));
    return QApplication::exec();
}

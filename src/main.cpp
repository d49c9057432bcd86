// Velnor: a talking text editor. Wires the speech engine, the window and the logic together.

#include "BookParser.h"
#include "BrlapiDisplay.h"
#include "DisplayCheck.h"
#include "EndSignals.h"
#include "EspeakVoiceFactory.h"
#include "InfoOptions.h"
#include "Look.h"
#include "ScreenReaderProbe.h"
#include "Sinks.h"
#include "TagLibTagger.h"
#include "VelnorWindow.h"
#include "app/ScreenReader.h"
#include "app/Velnor.h"

#include <QApplication>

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
    books::BookParser bookParser;
    velnor.bookReader = &bookParser;
    window.Attach(&velnor);
    velnor.recorder.fileSet.tagger = taglib::MakeTagLibTagger();
    window.show();
    const qtui::EndSignals endSignals([&window] { window.EndBySignal(); });

    // The whole argument text is the file to open, by its bytes (a name that is not UTF-8 is
    // taken as it is), after --defaults when that leads; the toolkit has taken its own options
    // out of argv by now.
    files::Path commandLine = CommandLineFile(argc, argv);
    velnor.startFromDefaults = TakeDefaultsOption(commandLine);
    velnor.settingsFile = app::SettingsFilePath();
    velnor.screenReaderKeptQuiet = screenReader.tellUser;
    velnor.Load(QApplication::applicationDirPath(), commandLine);
    if (!velnor.settingsProblem.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(velnor.settingsProblem));

    // The braille display, when BRLTTY has one: found in the background, so the window
    // never waits for it.
    std::unique_ptr<brl::BrlapiDisplay> braille;
    const brl::Mode brailleMode = brl::ModeFrom(qEnvironmentVariable("VELNOR_BRAILLE"));
    if (brailleMode != brl::Mode::Off) {
        velnor.braille.pressKey = [&window](int vk, int shift, const QString &typed) {
            window.PressKey(vk, shift, typed);
        };
        brl::BrlapiDisplay::Hooks hooks;
        hooks.windowId = [&window]() -> unsigned long {
            return QGuiApplication::platformName() == QLatin1String("xcb") ? static_cast<unsigned long>(window.winId())
                                                                           : 0;
        };
        hooks.windowActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
        hooks.tell = [&velnor](const QString &problem) { velnor.speech.SystemSay(problem); };
        braille = std::make_unique<brl::BrlapiDisplay>(velnor.braille, brailleMode, std::move(hooks));
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, braille.get(),
                         [&braille] { braille->ActiveChanged(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, braille.get(), [&braille] { braille->Stop(); });
        braille->Start();
    }
    const int exitCode = QApplication::exec();
    if (braille)
        braille->Stop(); // tty mode left and the connection closed before the window goes
    return exitCode;
}

#include "app/Velnor.h"
#include "menus/MenuItems.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <cstdio>

namespace {
const char *const kWelcome = "Welcome to Velnor, the talking text editor. Velnor is ready.";
const char *const kQuittingQuestion = "Quitting now? If you need to save first say no.";
const char *const kNotQuitting = "Not Quitting yet.  Please save your file then quit.";
const char *const kScreenReaderQuiet = "Your screen reader stays quiet inside Velnor, and speaks again in other windows.";
constexpr qint64 kAltWaitLimitSeconds = 1000;

// Rounds to the nearest whole number, a half going to the even neighbour.
double RoundHalfEven(double x) { return std::nearbyint(x); }
} // namespace

Velnor::Velnor(platform::Window &w, platform::VoiceFactory &voices)
    : window(w), voiceFactory(voices), speech(*this), prompts(*this), editor(*this), menus(*this),
      keyboard(*this), blocks(*this), lineCommands(*this), reader(*this), voiceCommands(*this), help(*this),
      chapters(*this), recorder(*this), recorderSettings(*this), files(*this), browser(*this), search(*this), braille(*this)
{
    RegisterCommand(QString::fromLatin1(menus::item::FileExit), [this] { FileExit(); });
    reader.RegisterCommands();
    files.RegisterCommands();
}

QString Velnor::WelcomeText() { return QString::fromLatin1(kWelcome); }

void Velnor::Load(const QString &programFolder, const files::Path &commandLine)
{
    if (!settingsFile.isEmpty() && !startFromDefaults) {
        app::SettingsRead read = app::ReadSettings(settingsFile);
        remembered_ = read.settings;
        settingsProblem = read.problem;
    }
    window.Timer1().SetInterval(100);
    appDir = QDir::toNativeSeparators(programFolder);
    while (appDir.size() > 1 && appDir.endsWith(QDir::separator()))
        appDir.chop(1);
    myDocumentsShort = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    window.Timer1().Stop();
    CreateVoiceObject();
    const qint64 startSeconds = std::llround(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
    window.ProcessEvents();
    speech.SetRate(remembered_.rate); // the welcome is heard at the user's rate
    WaitWhileAltHeld(startSeconds);
    speech.ClearPendingSpecialText();
    speech.QuickSay(WelcomeText());
    if (screenReaderKeptQuiet) // queued behind the welcome; the first key cuts both off
        speech.Speak(pronunciation.SpeakableText(QString::fromLatin1(kScreenReaderQuiet)), platform::SpeakAsync);
    speech.LookUpVoices();
    app::ApplySettings(*this, remembered_);
    // The file opened from the command line is the document's file: Save writes it and a
    // recording is named after it, as for a file opened from the menu.
    if (!commandLine.IsEmpty() && files.LoadFile(commandLine))
        files.NameDocument(files::AbsolutePath(commandLine));
}

void Velnor::CreateVoiceObject()
{
    int number = 0;
    QString description;
    speech.voice = voiceFactory.CreateVoice(&number, &description);
    if (!speech.voice) {
        // The number is the box's title, with a leading blank when it is not negative.
        const QString title = (number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(number);
        window.ShowMessageBox(description, platform::ButtonsOk, title);
    }
}

void Velnor::WaitWhileAltHeld(qint64 startSeconds)
{
    // A user who starts the program with Alt held (from a shortcut) hears nothing until
    // it is let go. Events are not pumped here on purpose.
    while (window.AltKeyDown()) {
        const qint64 now = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        if (now - startSeconds > kAltWaitLimitSeconds)
            break;
        QThread::msleep(10);
    }
}

void Velnor::Timer1Tick()
{
    // Whatever the tick changed (a piece read, a menu left) reaches the braille display.
    struct RefreshAfter {
        braille::Braille &b;
        ~RefreshAfter() { b.Refresh(); }
    } refreshAfter{braille};
    // After the goodbye nothing is spoken, not even an announcement queued meanwhile, and
    // nothing may keep the program from ending.
    if (quitting) {
        speech.CancelPendingSpecial();
        window.Quit();
        return;
    }
    if (speech.specialSpeechPending) {
        speech.SpeakPendingSpecial();
        return;
    }
    if (menus.pendingEscape) {
        if (!reader.readingActive)
            window.Timer1().Stop();
        menus.SendKeystroke();
        return;
    }
    if (menus.menuHookInstalled)
        return; // reading pauses while a menu is open
    if (reader.readingActive) {
        reader.ReadingTick();
        recorder.QuickRecordSteps();
    }
}

void Velnor::WindUp()
{
    if (ending)
        return;
    ending = true;
    reader.StopForEnding();
    recorder.FinishForEnding();
}

void Velnor::Resize(double innerWidthTwips, double innerHeightTwips, bool minimised)
{
    if (minimised)
        return;
    const double usable = RoundHalfEven(innerHeightTwips - 120);
    const int h = static_cast<int>(RoundHalfEven((usable - 120) / 3));
    const int width = static_cast<int>(innerWidthTwips - 240);
    platform::LineBox *boxes[] = {&window.Text1(), &window.Text2(), &window.Text3()};
    for (int i = 0; i < 3; ++i) {
        boxes[i]->SetHeight(h);
        boxes[i]->SetTop(120 + i * h);
        boxes[i]->SetWidth(width);
    }
}

bool Velnor::QueryUnload()
{
    if (ending || quitting)
        return true;
    // With nothing unsaved the window closes at once, as it always has.
    if (!files.HasUnsavedEdits())
        return true;
    menus.RemoveMenuHook();
    if (prompts.AskYesNo(QString::fromLatin1(kQuittingQuestion), platform::ButtonsYesNo) == platform::AnswerNo) {
        speech.QuickSay(QString::fromLatin1(kNotQuitting));
        return false;
    }
    return true;
}

void Velnor::Unload()
{
    menus.RemoveMenuHook();
    // Closing ends the reading and the recording as Exit does; what the recorder has to finish
    // is finished first. Then nothing more is said.
    WindUp();
    quitting = true;
}

void Velnor::RegisterCommand(const QString &item, std::function<void()> command)
{
    commands_.insert(item, std::move(command));
}

void Velnor::MenuCommand(const QString &item)
{
    if (ending)
        return; // once the program is ending, no command runs: nothing unconfirmed is saved
    if (files.loading) {
        files.SayStillLoading(); // a command would act on a document about to be replaced
        return;
    }
    if (const auto command = commands_.constFind(item); command != commands_.constEnd()) {
        (*command)();
        keyboard.RestoreAfterKey(); // the shortcut key's release may go to a question box
        RememberSettings();
        braille.Refresh();
        return;
    }
    // An item whose own work is not there yet still ends menu narration like any command.
    menus.BeginMenuCommand();
}

void Velnor::RememberSettings()
{
    if (settingsFile.isEmpty())
        return;
    const app::Settings now = app::CurrentSettings(*this);
    if (now == remembered_)
        return;
    if (app::WriteSettings(settingsFile, now)) {
        remembered_ = now;
    } else if (!settingsWriteFailedTold_) {
        settingsWriteFailedTold_ = true; // the next change tries again, without saying it again
        std::fprintf(stderr, "velnor: the settings could not be written to %s; they hold for this run only.\n",
                     qUtf8Printable(QDir::toNativeSeparators(settingsFile)));
    }
}

void Velnor::FileExit()
{
    menus.BeginMenuCommand();
    editor.EnsureFirstLine();
    editor.StoreCurrentLine();
    const bool empty = editor.lines.IsEmpty() || (editor.lines.Count() == 1 && editor.lines.Line(1).isEmpty());
    if (empty) {
        if (prompts.AskYesNo(QStringLiteral("Do you want to quit from Velnor?"), platform::ButtonsYesNo) !=
            platform::AnswerYes)
            return;
    } else if (prompts.AskYesNo(QString::fromLatin1(kQuittingQuestion), platform::ButtonsYesNo) ==
               platform::AnswerNo) {
        speech.QuickSay(QString::fromLatin1(kNotQuitting));
        return;
    }
    speech.SystemSay(QStringLiteral(" "));
    WindUp();
    speech.QuickSay(QStringLiteral("Releasing resources."));
    files.ReleaseAddressIndex();
    editor.lines.Clear();
    speech.FullSay(QStringLiteral("Velnor is ending. Goodbye."));
    quitting = true;
    platform::Timer &timer = window.Timer1();
    timer.Stop();
    window.ProcessEvents();
    timer.Start();
    timer.SetInterval(1000);
}

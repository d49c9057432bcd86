#pragma once
// The main window's logic: it owns every subsystem and the window's life (start-up, the
// heartbeat, resizing and the two ways the program ends).

#include "editor/LineWindow.h"
#include "files/Browser.h"
#include "files/TextFiles.h"
#include "menus/Menus.h"
#include "platform/Voice.h"
#include "platform/Window.h"
#include "reader/Reader.h"
#include "speech/Prompts.h"
#include "speech/Pronunciation.h"
#include "speech/SpeechChannels.h"

#include <QHash>
#include <QString>
#include <functional>

class Velnor {
public:
    Velnor(platform::Window &window, platform::VoiceFactory &voices);

    platform::Window &window;
    platform::VoiceFactory &voiceFactory;

    speech::Pronunciation pronunciation;
    speech::SpeechChannels speech;
    speech::Prompts prompts;
    editor::LineWindow editor;
    menus::Menus menus;
    reader::Reader reader;
    files::TextFiles files;
    files::Browser browser;

    QString appDir;           // the program's own folder, no trailing separator
    QString myDocumentsShort; // the user's Documents folder, as the browser names it
    bool quitting = false;

    // The window's Load event. appDir is the executable's folder; commandLine the file to
    // open, or empty.
    void Load(const QString &programFolder, const QString &commandLine);
    // One heartbeat tick of Timer1.
    void Timer1Tick();
    // Lays out the line boxes for an inner area in twips.
    void Resize(double innerWidthTwips, double innerHeightTwips, bool minimised);
    // The window's Unload and Terminate events (closing the window).
    void Unload();
    // A menu item was chosen (by its name, e.g. mnuFileExit).
    void MenuCommand(const QString &item);
    // Each subsystem registers the commands of its menu items here.
    void RegisterCommand(const QString &item, std::function<void()> command);

    // The welcome spoken at start-up.
    static QString WelcomeText();

    // File > Exit: asks, says goodbye, and ends on the next tick.
    void FileExit();

private:
    QHash<QString, std::function<void()>> commands_;

    void CreateVoiceObject();
    void WaitWhileAltHeld(qint64 startSeconds);
};

#pragma once
// The main window's logic: it owns every subsystem and the window's life (start-up, the
// heartbeat, resizing and the two ways the program ends).

#include "editor/Blocks.h"
#include "editor/Keyboard.h"
#include "editor/LineCommands.h"
#include "editor/LineWindow.h"
#include "files/Browser.h"
#include "files/Search.h"
#include "files/TextFiles.h"
#include "menus/Menus.h"
#include "platform/Voice.h"
#include "platform/Window.h"
#include "reader/Chapters.h"
#include "reader/Reader.h"
#include "speech/Help.h"
#include "reader/Recorder.h"
#include "reader/RecorderSettings.h"
#include "speech/Prompts.h"
#include "speech/Pronunciation.h"
#include "speech/SpeechChannels.h"
#include "speech/VoiceCommands.h"

#include <QHash>
#include <QString>
#include <functional>

class Velnor {
    // Commands by menu item name; first, so that subsystems can register while constructed.
    QHash<QString, std::function<void()>> commands_;

public:
    Velnor(platform::Window &window, platform::VoiceFactory &voices);

    platform::Window &window;
    platform::VoiceFactory &voiceFactory;

    speech::Pronunciation pronunciation;
    speech::SpeechChannels speech;
    speech::Prompts prompts;
    editor::LineWindow editor;
    menus::Menus menus;
    editor::Keyboard keyboard;
    editor::Blocks blocks;
    editor::LineCommands lineCommands;
    reader::Reader reader;
    speech::VoiceCommands voiceCommands;
    speech::Help help;
    reader::Chapters chapters;
    reader::Recorder recorder;
    reader::RecorderSettings recorderSettings;
    files::TextFiles files;
    files::Browser browser;
    files::Search search;

    QString appDir;           // the program's own folder, no trailing separator
    QString myDocumentsShort; // the user's Documents folder, as the browser names it
    bool quitting = false; // the goodbye has been said: nothing more is spoken, the next tick ends
    bool ending = false;   // a confirmed Exit or a close is under way: no command, key or menu runs
    // Set before Load when a screen reader is kept out of the window: Load then tells the user.
    bool screenReaderKeptQuiet = false;

    // The window's Load event. appDir is the executable's folder; commandLine the file to
    // open, or empty.
    void Load(const QString &programFolder, const QString &commandLine);
    // One heartbeat tick of Timer1.
    void Timer1Tick();
    // Lays out the line boxes for an inner area in twips.
    void Resize(double innerWidthTwips, double innerHeightTwips, bool minimised);
    // The window is being closed (its close button, a logout): asks as Exit does when edits
    // would be lost. True when it may close.
    bool QueryUnload();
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
    // The program is ending (a confirmed Exit or the window closed): no command runs from here
    // on, the reading stops, and every sound file is finished so that no playlist names a
    // broken one.
    void WindUp();

private:
    void CreateVoiceObject();
    void WaitWhileAltHeld(qint64 startSeconds);
};

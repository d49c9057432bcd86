#pragma once
// The main window's logic: it owns every subsystem and the window's life (start-up, the
// heartbeat, resizing and the two ways the program ends).
//
// The program's modes. Every flag that changes what a key, a command, a menu or a heartbeat
// tick does is listed here with its owner; a new one is added here or not at all.
//
// | flag                               | means                                           | set / cleared by                        |
// |------------------------------------|-------------------------------------------------|-----------------------------------------|
// | reader.readingActive               | Read To Me runs: the line box is disabled, each | StartStopReading (F5) flips it; the     |
// |                                    | tick speaks a piece                             | reading's end and StopForEnding clear it|
// | recorder.recorderOn                | F5 will record what it reads (a setting)        | MP3 > Recorder On Off; velnor-record    |
// | recorder.recordWave                | the files stay WAV files, none is converted     | MP3 > Select MP3 or Wave, the wizard,   |
// |                                    | (a setting)                                     | the settings file; velnor-record --wave |
// | recorder.quickRecord               | only chapter starts are spoken aloud, and the   | MP3 > Quick Record, the wizard, the     |
// |                                    | heartbeat reads back to back (a setting)        | settings file; velnor-record            |
// | recorder.resume                    | the files an interrupted run finished are kept  | velnor-record --resume; never cleared   |
// | recorder.recording_                | a sound file was made since this reading began  | opening a file or the book sets; the    |
// |                                    |                                                 | recording's end (FinishRecording, the   |
// |                                    |                                                 | last Wave file's close, FinishForEnding)|
// |                                    |                                                 | and a failed file clear                 |
// | recorder.closing_, backToBack_     | CloseSoundFile / QuickRecordSteps is under way  | those functions, around their pumps     |
// |                                    | (both let events run): no second one starts     |                                         |
// | recorder.spoke_                    | something besides breaths went into the current | opening a file or beginning the book    |
// |                                    | file or the book: a file without it is no track,| clears it; Record sets it               |
// |                                    | and the book's first text has no breath before  |                                         |
// | recorder.encoderMissingTold        | the missing encoder has been told: not again    | ConvertToMp3 sets; never cleared        |
// | recorder.book.open_ (OneFileBook)  | the one-file book is begun, and neither finished| OneFileBook::Begin sets; its Finish and |
// |                                    | nor given up                                    | Abandon clear                           |
// | recorder.book.markPending_         | a chapter begins with the next text recorded    | NextSoundFile (BeginChapter) sets;      |
// |                                    | into the book: it is marked after the breath    | BeforeText and Begin clear              |
// | reader.inTick_                     | a reading step runs: a nested tick does nothing | ReadingTick, around itself              |
// | keyboard.selecting_                | a block is being painted with Shift: the arrows | a Shift+arrow key (Paint) sets; a key   |
// |                                    | say what they pass into it, and letting go of   | released without Shift ends the block   |
// |                                    | Shift ends the block                            | and clears it                           |
// | files.loading                      | a file is being read into a side document: keys,| LoadOpenedFile and LoadBook, around the |
// |                                    | commands and menus refuse ("Still loading")     | read; Escape (CancelLoad) or ending     |
// |                                    |                                                 | stops it                                |
// | menus.menuHookInstalled            | a menu is open and narrated; reading holds      | MenuTitleClick / LeaveMenu              |
// | menus.pendingEscape                | the next tick sends one Escape to the menus     | LeaveMenu sets; the tick and            |
// |                                    |                                                 | HookMenuWindow clear                    |
// | speech.specialSpeechPending        | the next tick speaks in the special voice       | SpecialSay sets; the tick clears        |
// | ending                             | a confirmed Exit, a close or SIGTERM/SIGHUP is  | WindUp, once; never cleared             |
// |                                    | under way: no command, key or menu runs; prompts|                                         |
// |                                    | are heard out unanswered                        |                                         |
// | quitting                           | the goodbye has been said: the next tick ends   | FileExit and Unload; never cleared      |
// |                                    | the program, nothing more is spoken             |                                         |
// | window altAlone_ (VelnorWindow)    | Alt is down with no other key since: its release| an Alt press sets; every other key press|
// |                                    | opens the menu bar                              | or shortcut, and Alt's release, clear   |
// | window menuSelectionQueued_        | a report of the highlighted menu item waits for | ReportMenuSelection sets; the queued    |
// |                                    | the next turn of the event loop: menu signals   | report clears as it runs                |
// |                                    | meanwhile queue no second one                   |                                         |
//
// Not to be confused: recorderOn is a setting, recording_ a fact about this reading; ending
// stops the work, quitting ends the process after it. The window adds its own, all about
// delivering Qt's events (VelnorWindow.h): handlingKey_ and handlingInputKey_ (keys of the
// line or of an input box wait behind a key's handler), inputBox_ (an input box is open),
// closeAsked_ (a close's question is open), inTitleClick_ / selectionAfterTitle_ (a menu
// title's narration runs before its menu is up), passThrough_ (an event the window hands to
// the box itself), and altAlone_ and menuSelectionQueued_ above. The recorder's other parts
// (SoundFileSet, EncoderPool, ResumePlan) keep no flags: a tag failure was told once one is
// kept, and a resumed recording has surveyed its folder once its plan is there.

#include "braille/Braille.h"
#include "editor/Blocks.h"
#include "editor/Keyboard.h"
#include "editor/LineCommands.h"
#include "editor/LineWindow.h"
#include "files/Browser.h"
#include "files/Search.h"
#include "files/TextFiles.h"
#include "menus/Menus.h"
#include "platform/BookReader.h"
#include "platform/Voice.h"
#include "platform/Window.h"
#include "reader/BookInfo.h"
#include "reader/Chapters.h"
#include "reader/Reader.h"
#include "speech/Help.h"
#include "reader/Recorder.h"
#include "reader/RecorderSettings.h"
#include "speech/Prompts.h"
#include "speech/Pronunciation.h"
#include "speech/SpeechChannels.h"
#include "speech/VoiceCommands.h"
#include "app/Settings.h"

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
    braille::Braille braille;
    reader::BookInfo book; // the open document's title, author and language
    // Reads EPUB, HTML, Markdown and PDF files into lines; set before Load. None: every file
    // is opened as text.
    platform::BookReader *bookReader = nullptr;

    QString appDir;           // the program's own folder, no trailing separator
    QString myDocumentsShort; // the user's Documents folder, as the browser names it
    bool quitting = false; // see the modes above
    bool ending = false;   // see the modes above
    // Set before Load when a screen reader is kept out of the window: Load then tells the user.
    bool screenReaderKeptQuiet = false;
    // Set before Load: where the user's settings are remembered (empty: they are not), and
    // whether this run starts from the defaults instead of what is there.
    QString settingsFile;
    bool startFromDefaults = false;
    // After Load: one line for standard error when the remembered settings could not be used.
    QString settingsProblem;

    // The window's Load event. appDir is the executable's folder; commandLine the file to
    // open, or empty.
    void Load(const QString &programFolder, const files::Path &commandLine);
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

    // Writes the settings when a command has changed one of them.
    void RememberSettings();

private:
    app::Settings remembered_; // what the settings file holds (or will, once written)
    bool settingsWriteFailedTold_ = false;
    void CreateVoiceObject();
    void WaitWhileAltHeld(qint64 startSeconds);
};

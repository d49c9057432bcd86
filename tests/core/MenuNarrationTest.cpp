// Menu narration against a fake menu tree.
#include "Harness.h"
#include "menus/Menus.h"

#include <gtest/gtest.h>

using fakes::Harness;

namespace {

// The rows show the ampersand dropped, some words respelled, and a comma put after the tab before
// a Ctrl shortcut but not before F5.
TEST(MenuText, RewrittenForTheEar)
{
    const struct {
        const char *stored;
        const char *spoken;
    } rows[] = {
        {"&About Velnor", "oughbout Velnor"},
        {"Quick Record (is off)", "Quick Reecord (is off)"},
        {"&New\tCtrl+N", "New\t,Ctrl+N"},
        {"&StartStop\tF5", "StartStop\tF5"},
        {"Find Address\tCtrl+A", "Find Address\t,Ctrl+A"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(menus::SpokenMenuText(QString::fromLatin1(r.stored)), QString::fromLatin1(r.spoken)) << r.stored;
}

// Opening a title speaks one announcement naming its first item, with flags 3. It also installs
// the narration hook and stores the typed text as the first line of the empty document.
TEST(MenuTitles, AnnounceThemselvesAndStartNarration)
{
    const struct {
        const char *title;
        const char *announcement;
    } rows[] = {
        {"mnuFile", "File menu. new is active."},
        {"mnuEdit", "Edit menu. cut is active."},
        {"mnuHelp", "Help menu. Instructions is active."},
        {"mnuLine", "Line menu. Reed is active."},
        {"mnuSpeech", "Speech menu, Speed Up Voice   is active."},
        {"mnuSpelling", "Spelling menu, Spelling On Off is active."},
        {"mnuReadToMe", "reed to me menu, Start Stop is active."},
        {"mnuMP3", "MP3 Menu, Recorder On Off is active."},
    };
    for (const auto &r : rows) {
        Harness h;
        h.window.text2.SetText(QStringLiteral("typed"));
        h.v.menus.MenuTitleClick(QString::fromLatin1(r.title));
        // ASSERT ends the row before an empty list would be indexed.
        ASSERT_EQ(h.spoken().size(), 1u) << r.title;
        EXPECT_EQ(h.spoken()[0].text, QString::fromLatin1(r.announcement));
        EXPECT_EQ(h.spoken()[0].flags, 3);
        EXPECT_TRUE(h.v.menus.menuHookInstalled);
        EXPECT_EQ(h.v.editor.lines.Line(1), QStringLiteral("typed")) << "the document got its first line";
    }
}

// Each MenuWindowProc speaks the highlighted item in its speakable form, which spaces "Ctrl+N"
// out, and empties the window caption. No Escape is sent while the menu stays open.
TEST(MenuNarration, SpeaksTheHighlightedItemAndEmptiesTheCaption)
{
    Harness h;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    h.window.menuTree.HighlightPath({QStringLiteral("mnuFile"), QStringLiteral("mnuFileNew")});
    // The announcement is cleared so that only the narration is counted.
    h.voices.spoken.clear();
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("New\t, Ctrl+ N")});
    EXPECT_EQ(h.window.caption, QString());
    h.window.menuTree.HighlightPath({QStringLiteral("mnuFile"), QStringLiteral("mnuFileExit")});
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts().last(), QStringLiteral("Exit"));
    EXPECT_EQ(h.window.escapesSent, 0);
}

// When a submenu is the deepest highlighted entry, its own name is spoken; once one of its items
// is highlighted, that item is spoken instead.
TEST(MenuNarration, SubmenuItemIsSpokenRatherThanItsParent)
{
    Harness h;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuSpeech"));
    h.voices.spoken.clear();
    h.window.menuTree.HighlightPath({QStringLiteral("mnuSpeech"), QStringLiteral("mnuSpeechSelectMainVoice")});
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts().last(), QStringLiteral("Select Main Voice")) << "a submenu with nothing highlighted";
    h.window.menuTree.HighlightPath({QStringLiteral("mnuSpeech"), QStringLiteral("mnuSpeechSelectMainVoice"),
                                     QStringLiteral("mnuSpeechSelectMainVoiceSam")});
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts().last(), QStringLiteral("Sam"));
}

// A highlight path holding only the title means the drop-down closed. "Leaving Menu" is spoken,
// the hook is removed, and an Escape waits for the timer.
TEST(MenuNarration, LeavingSaysSoAndSendsOneEscapeOnTheNextTick)
{
    Harness h;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuEdit"));
    h.window.menuTree.HighlightPath({QStringLiteral("mnuEdit")}); // the drop-down closed
    h.voices.spoken.clear();
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("Leaving Menu")});
    EXPECT_FALSE(h.v.menus.menuHookInstalled);
    EXPECT_TRUE(h.v.menus.pendingEscape);
    EXPECT_TRUE(h.window.timer.enabled);
    // The first tick sends the Escape and stops the timer, so the second tick sends nothing.
    h.v.Timer1Tick();
    EXPECT_EQ(h.window.escapesSent, 1);
    EXPECT_FALSE(h.window.timer.enabled) << "the heartbeat switches itself off";
    h.v.Timer1Tick();
    EXPECT_EQ(h.window.escapesSent, 1);
    // With the hook gone, MenuWindowProc speaks nothing more and the count stays at 1.
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts().size(), 1) << "no narration once the hook is gone";
}

// A command that runs while the tick is sending its keystroke sets cancelPendingEscape. The Escape
// is then dropped, and both flags end up cleared.
TEST(MenuNarration, ACommandChosenCancelsTheEscape)
{
    Harness h;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuLine"));
    h.window.menuTree.HighlightPath({});
    h.v.menus.MenuWindowProc(); // the menu closed because an item was chosen
    h.window.onProcessEvents = [&] { h.v.MenuCommand(QStringLiteral("mnuLineRead")); };
    h.v.Timer1Tick(); // the command waiting in the queue runs inside SendKeystroke
    EXPECT_EQ(h.window.escapesSent, 0);
    EXPECT_FALSE(h.v.menus.pendingEscape);
    EXPECT_FALSE(h.v.menus.cancelPendingEscape);
}

// A second title click while the hook is installed leaves the depth at 1. BeginMenuCommand takes
// the hook away, and the next click installs it once again.
TEST(MenuNarration, TheHookIsNeverStacked)
{
    Harness h;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    h.v.menus.MenuTitleClick(QStringLiteral("mnuEdit"));
    EXPECT_EQ(h.v.menus.hookDepth, 1);
    h.v.menus.BeginMenuCommand();
    EXPECT_EQ(h.v.menus.hookDepth, 0);
    EXPECT_FALSE(h.v.menus.menuHookInstalled);
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    EXPECT_EQ(h.v.menus.hookDepth, 1);
}

// The command run here, before any menu opened, must not cancel the Escape that leaving the later
// menu queues.
TEST(MenuNarration, ACommandBeforeTheMenuOpenedKeepsItsEscape)
{
    // A shortcut (or End Block at Shift's release) ran before the menu was opened: leaving
    // the menu must still give the keyboard back to the line.
    Harness h;
    h.v.MenuCommand(QStringLiteral("mnuSpellingOnOff"));
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    h.window.menuTree.HighlightPath({QStringLiteral("mnuFile")});
    h.v.menus.MenuWindowProc();
    h.v.Timer1Tick();
    EXPECT_EQ(h.window.escapesSent, 1);
}

// Installing the hook clears an Escape that is still waiting.
TEST(MenuNarration, InstallingClearsAPendingEscape)
{
    Harness h;
    h.v.menus.pendingEscape = true;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuHelp"));
    EXPECT_FALSE(h.v.menus.pendingEscape);
}

// Without a menu bar, the narration speaks nothing but the leaving notice.
TEST(MenuNarration, MissingMenuBarSpeaksNothingAndLeaves)
{
    Harness h;
    h.window.menuTree.hasBar = false;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    h.voices.spoken.clear();
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("Leaving Menu")});
}

// Every item below the titles that is not a submenu must remove the hook and set
// cancelPendingEscape when run while a menu is open. The three items that ask a question first are
// left out.
TEST(MenuCommands, EveryItemEndsNarration)
{
    for (const auto &item : menus::MenuBarItems()) {
        if (item.level == 0 || menus::IsSubmenu(QString::fromLatin1(item.name)))
            continue;
        const QString name = QString::fromLatin1(item.name);
        if (name == QLatin1String("mnuFileExit") || name == QLatin1String("mnuEditCut") ||
            name == QLatin1String("mnuEditPasteInsert"))
            continue; // these ask first; covered on their own
        Harness h;
        h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
        h.v.MenuCommand(name);
        EXPECT_FALSE(h.v.menus.menuHookInstalled) << item.name;
        EXPECT_TRUE(h.v.menus.cancelPendingEscape) << item.name;
    }
}

// While a menu is open, the tick speaks nothing, even with reading active.
TEST(Heartbeat, ReadingPausesWhileAMenuIsOpen)
{
    Harness h;
    h.v.reader.readingActive = true;
    h.v.menus.MenuTitleClick(QStringLiteral("mnuFile"));
    h.voices.spoken.clear();
    h.v.Timer1Tick();
    EXPECT_TRUE(h.voices.spoken.empty());
}

} // namespace

namespace {

// Enter in the fake's open menu, as Qt's menus take it.
QString PressEnterInMenu(Harness &h)
{
    // Runs the highlighted item's command through the callback and returns its name, or an empty
    // string when nothing was chosen, as happens on a disabled item.
    return h.window.menuTree.ChooseHighlighted([&](const QString &item) { h.v.MenuCommand(item); });
}

// A disabled first item is announced as unavailable, and the narration puts "unavailable" before
// the tab of its text. Enter on it runs nothing and the menu stays open, while Enter on the next,
// enabled item runs that item and turns the verse filter on.
TEST(MenuNarration, ADisabledItemIsHighlightedHeardAsUnavailableAndEnterDoesNothing)
{
    Harness h;
    // As after a finished recording: Start Stop can no longer be chosen.
    h.window.SetMenuEnabled(QStringLiteral("mnuReadToMeStartStop"), false);
    h.v.menus.MenuTitleClick(QStringLiteral("mnuReadToMe"));
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("reed to me menu, Start Stop is unavailable.")});
    // The first item is highlighted although it is disabled.
    h.window.menuTree.HighlightPath({QStringLiteral("mnuReadToMe"), QStringLiteral("mnuReadToMeStartStop")});
    h.voices.spoken.clear();
    h.v.menus.MenuWindowProc();
    // The expected text is built with SpeakableText, so the test follows whatever respelling it
    // applies.
    EXPECT_EQ(h.texts(), QStringList{h.v.pronunciation.SpeakableText(QStringLiteral("StartStop unavailable\tF5"))});
    EXPECT_EQ(PressEnterInMenu(h), QString()) << "Enter on a disabled item does nothing";
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_FALSE(h.v.chapters.verseFilterOn);
    EXPECT_TRUE(h.v.menus.menuHookInstalled) << "the menu stays open";

    // The next item is heard as it is and Enter acts on that one.
    h.window.menuTree.HighlightPath({QStringLiteral("mnuReadToMe"), QStringLiteral("mnuReadToMeVerseFilterOnOff")});
    h.voices.spoken.clear();
    h.v.menus.MenuWindowProc();
    EXPECT_EQ(h.texts(), QStringList{h.v.pronunciation.SpeakableText(QStringLiteral("Verse Filter On/Off (is off)"))});
    EXPECT_EQ(PressEnterInMenu(h), QStringLiteral("mnuReadToMeVerseFilterOnOff"));
    EXPECT_TRUE(h.v.chapters.verseFilterOn);
}

// Re-enabling the item brings back the "is active" announcement.
TEST(MenuNarration, AnEnabledFirstItemIsActiveAgain)
{
    Harness h;
    h.window.SetMenuEnabled(QStringLiteral("mnuReadToMeStartStop"), false);
    h.window.SetMenuEnabled(QStringLiteral("mnuReadToMeStartStop"), true);
    h.v.menus.MenuTitleClick(QStringLiteral("mnuReadToMe"));
    EXPECT_EQ(h.texts(), QStringList{QStringLiteral("reed to me menu, Start Stop is active.")});
}

} // namespace

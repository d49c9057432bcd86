// What the braille display shows, derived from the editor's state, and the display's keys
// going through the editor's own key handling.

#include "FakeBrailleDisplay.h"
#include "KeySim.h"
#include "speech/Pronunciation.h"

#include <gtest/gtest.h>

using namespace fakes;
using braille::DisplayKey;

namespace {

// Drives the editor through a harness whose braille output goes to a fake display, then checks the
// text, caret cell and marks that display shows. BrailleHarness wires the braille module to a
// clock the test controls, to the fake display, and to a key hook that sends editor keys through
// the same Press path the keyboard tests use. Panning, routing and typing on the display therefore
// go through the editor's own handlers. Tests add to now to expire held messages, call Refresh or
// DisplayChanged to redraw, and read what was spoken to check that display actions are voiced.
struct BrailleHarness : Harness {
    FakeBrailleDisplay display;
    qint64 now = 1000;
    BrailleHarness()
    {
        // The clock reads now on each call, so a test moves time by adding to now, and the hold of
        // a message is measured against it.
        v.braille.clock = [this] { return now; };
        v.braille.display = &display;
        // The braille module presses editor keys through this hook, which sends them through the
        // same Press path the keyboard tests use.
        v.braille.pressKey = [this](int vk, int shift, const QString &typed) { Press(*this, {vk, shift, typed}, 0); };
        now += 60000; // the welcome's hold is over
    }
    // Trimmed so that lines shorter than the display compare by their text alone; checks of a full
    // 40-cell part compare display.text directly instead.
    QString Row() const { return display.text.trimmed(); }
    // Empty when nothing has been spoken, so a check fails on the value rather than calling last()
    // on an empty list.
    QString LastSpoken() const { return texts().isEmpty() ? QString() : texts().last(); }
};

// A 200-character line whose every part of 40 cells is told apart by its first letter.
QString LongLine()
{
    QString s;
    // Part p is the letter 'a'+p followed by 39 copies of the digit p. For example, columns
    // 80..119 read 'c' and then thirty-nine '2's, so any 40-column window is known by its first
    // character.
    for (int part = 0; part < 5; ++part)
        s += QString(QLatin1Char('a' + part)) + QString::number(part).repeated(39);
    return s;
}

} // namespace

TEST(Braille, TheLineWithItsCaretAsTheCursor)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("Hello world"), QStringLiteral("second")});
    // ClickAt counts columns from 1 and the display cursor counts from 0, so column 7 puts the
    // caret on cell 6.
    ClickAt(h, 7);
    EXPECT_EQ(h.Row(), QStringLiteral("Hello world"));
    EXPECT_EQ(h.display.cursor, 6);
    Press(h, {editor::VkRight});
    EXPECT_EQ(h.display.cursor, 7);
    // Moving to another line redraws the display with that line.
    Press(h, {editor::VkDown});
    EXPECT_EQ(h.Row(), QStringLiteral("second"));
}

TEST(Braille, TypingShowsEachCharacterAsItGoesIn)
{
    BrailleHarness h;
    TypeText(h, QStringLiteral("ab"));
    EXPECT_EQ(h.Row(), QStringLiteral("ab"));
    EXPECT_EQ(h.display.cursor, 2);
}

TEST(Braille, PanningALongLineToEveryPartAndBack)
{
    BrailleHarness h;
    const QString line = LongLine();
    h.SetLines({QStringLiteral("first"), line, QStringLiteral("third")}, 2);
    ClickAt(h, 1);
    EXPECT_EQ(h.display.text, line.mid(0, 40));
    for (int part = 1; part < 5; ++part) {
        h.v.braille.Key(DisplayKey::PanRight);
        EXPECT_EQ(h.display.text, line.mid(part * 40, 40)) << part;
        EXPECT_EQ(h.display.cursor, -1) << "the caret stays at the start, off the display";
        EXPECT_EQ(h.v.editor.currentLine, 2);
    }
    // Past the end: the next line's start, as Down moves, and it is spoken.
    h.v.braille.Key(DisplayKey::PanRight);
    EXPECT_EQ(h.v.editor.currentLine, 3);
    EXPECT_EQ(h.Row(), QStringLiteral("third"));
    EXPECT_EQ(h.LastSpoken(), QStringLiteral("third"));
    // Back before its start: the long line's end.
    h.v.braille.Key(DisplayKey::PanLeft);
    EXPECT_EQ(h.v.editor.currentLine, 2);
    // Panning back from the third line's start lands on the long line's last part, columns
    // 160..199, not on its first.
    EXPECT_EQ(h.display.text, line.mid(160, 40));
    for (int part = 3; part >= 0; --part) {
        h.v.braille.Key(DisplayKey::PanLeft);
        EXPECT_EQ(h.display.text, line.mid(part * 40, 40)) << part;
    }
    h.v.braille.Key(DisplayKey::PanLeft);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.Row(), QStringLiteral("first"));
    // The first line's start: nothing further.
    h.v.braille.Key(DisplayKey::PanLeft);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.Row(), QStringLiteral("first"));
}

TEST(Braille, RoutingAfterPanningPutsTheCaretUnderTheCellAndSpeaksIt)
{
    BrailleHarness h;
    const QString line = LongLine();
    h.SetLines({line});
    ClickAt(h, 1);
    h.v.braille.Key(DisplayKey::PanRight);
    h.v.braille.Key(DisplayKey::PanRight); // cells show columns 81..120
    h.spoken().clear();
    // Route 0 is the first cell of the panned window, so the caret goes to 80 + 0. The window
    // already holds that column, so it stays put and the caret shows on cell 0.
    h.v.braille.Key(DisplayKey::Route, 0);
    EXPECT_EQ(h.window.text2.cursor, 80);
    EXPECT_EQ(h.display.cursor, 0);
    EXPECT_EQ(h.display.text, line.mid(80, 40));
    EXPECT_EQ(h.LastSpoken(), speech::CharacterName(QStringLiteral("c"), true));
    // Cell 5 maps to column 85, inside part 2, whose characters after the first are all '2'.
    h.v.braille.Key(DisplayKey::Route, 5);
    EXPECT_EQ(h.window.text2.cursor, 85);
    EXPECT_EQ(h.LastSpoken(), speech::CharacterName(QStringLiteral("2"), true));
    // The caret moved by routing: the next typed word starts there, and Right goes on from it.
    Press(h, {editor::VkRight});
    EXPECT_EQ(h.window.text2.cursor, 86);
    EXPECT_EQ(h.display.cursor, 6);
}

TEST(Braille, ADisplayOfAnotherWidthShowsTheCaretsPartInItsWidth)
{
    BrailleHarness h;
    const QString line = LongLine();
    h.SetLines({line});
    ClickAt(h, 51); // column 50, in the second part of 40
    h.v.braille.Key(DisplayKey::PanRight); // the caret is off the display, pinned there
    EXPECT_EQ(h.display.text, line.mid(80, 40));
    // A 12-cell display plugged in instead: the 12 cells that hold the caret.
    h.display.cells = 12;
    // DisplayChanged recomputes the window from the caret for the new width: 50 / 12 = 4 gives
    // columns 48..59, with the caret on cell 50 - 48 = 2.
    h.v.braille.DisplayChanged();
    EXPECT_EQ(h.display.text, line.mid(48, 12));
    EXPECT_EQ(h.display.cursor, 2);
    // A pan on the narrow display steps by its own width, to columns 60..71.
    h.v.braille.Key(DisplayKey::PanRight);
    EXPECT_EQ(h.display.text, line.mid(60, 12));
    // Back to 40 cells: the caret's part again, not the part panned to.
    h.display.cells = 40;
    // With 40 cells again, 50 / 40 = 1 gives columns 40..79 and puts the caret on cell 10; the
    // earlier pan is not kept.
    h.v.braille.DisplayChanged();
    EXPECT_EQ(h.display.text, line.mid(40, 40));
    EXPECT_EQ(h.display.cursor, 10);
}

TEST(Braille, RoutingPastTheLineEndGoesNowhere)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("short")});
    ClickAt(h, 2);
    h.v.braille.Key(DisplayKey::Route, 5); // the cell just after the text: the end of the line
    EXPECT_EQ(h.window.text2.cursor, 5);
    // Cell 20 lies past the five characters and the line's end, so the caret stays at 5.
    h.v.braille.Key(DisplayKey::Route, 20);
    EXPECT_EQ(h.window.text2.cursor, 5);
}

TEST(Braille, TheBlockIsMarkedUnderItsCells)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("one two three"), QStringLiteral("four five"), QStringLiteral("six")});
    // A stored block from line 1 column 5 to line 2 column 5 (end excluded).
    h.v.editor.blockStartLine = 1;
    h.v.editor.blockStartColumn = 5;
    h.v.editor.blockEndLine = 2;
    h.v.editor.blockEndColumn = 5;
    // Setting the block fields directly does not redraw, hence the explicit Refresh.
    h.v.braille.Refresh();
    EXPECT_EQ(h.display.MarkRow().left(14), QStringLiteral("----888888888-"));
    Press(h, {editor::VkDown});
    EXPECT_EQ(h.display.MarkRow().left(10), QStringLiteral("8888------"));
    Press(h, {editor::VkDown});
    EXPECT_EQ(h.display.MarkRow().left(4), QStringLiteral("----"));
}

TEST(Braille, ThePaintedSelectionIsMarkedWhilePainting)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("abcdef")});
    ClickAt(h, 2);
    // With the caret starting on cell 1, two Rights paint cells 1 and 2 and leave the caret on
    // cell 3.
    PaintWith(h, {{editor::VkRight}, {editor::VkRight}});
    EXPECT_EQ(h.display.MarkRow().left(6), QStringLiteral("-88---"));
    EXPECT_EQ(h.display.cursor, 3);
}

TEST(Braille, AMessageIsHeldThenTheLineComesBack)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("my line")});
    h.v.braille.Refresh();
    // A system message replaces the line and hides the caret (cursor -1).
    h.v.speech.SystemSay(QStringLiteral("File is loaded"));
    EXPECT_EQ(h.Row(), QStringLiteral("File is loaded"));
    EXPECT_EQ(h.display.cursor, -1);
    ASSERT_FALSE(h.display.wakes.empty());
    // The display is asked to wake after 4000, matching the hold: 3999 later the message is still
    // shown, and 4001 later the line is back.
    EXPECT_EQ(h.display.wakes.back(), 4000);
    h.now += 3999;
    h.v.braille.Refresh();
    EXPECT_EQ(h.Row(), QStringLiteral("File is loaded"));
    h.now += 2;
    h.v.braille.Refresh();
    EXPECT_EQ(h.Row(), QStringLiteral("my line"));
}

TEST(Braille, TextReadInTwoLanguagesIsShownWhole)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("my line")});
    h.v.braille.Refresh();
    // Text that mixes scripts is shown as one string, not cut where the language changes.
    h.v.speech.SayText(QStringLiteral("Hello Привет"));
    EXPECT_EQ(h.Row(), QStringLiteral("Hello Привет"));
}

TEST(Braille, WhatAKeySaysIsNotAMessage)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("abc"), QStringLiteral("def")});
    ClickAt(h, 4);
    Press(h, {editor::VkRight}); // "down a line"
    // What the key speaks is not shown as a message; the display shows the new line at once.
    EXPECT_EQ(h.Row(), QStringLiteral("def"));
    Press(h, {editor::VkLeft}); // "up a line"
    EXPECT_EQ(h.Row(), QStringLiteral("abc"));
}

TEST(Braille, AKeyOnTheDisplayOnlyEndsAMessage)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("one"), QStringLiteral("two")});
    h.v.speech.SystemSay(QStringLiteral("Saved"));
    EXPECT_EQ(h.Row(), QStringLiteral("Saved"));
    // The first key over a message only dismisses it: routing cell 2 would put the caret at 2, yet
    // the caret stays at 0.
    h.v.braille.Key(DisplayKey::Route, 2);
    EXPECT_EQ(h.Row(), QStringLiteral("one"));
    EXPECT_EQ(h.window.text2.cursor, 0) << "the routing key was over the message";
    // With no message up, the next key acts as usual.
    h.v.braille.Key(DisplayKey::LineDown);
    EXPECT_EQ(h.Row(), QStringLiteral("two"));
}

TEST(Braille, KeysWaitWhileABoxOrMenuIsOpen)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("one"), QStringLiteral("two")});
    // The display key is pressed while the message box is open.
    h.window.onMessageBox = [&](const QString &) { h.v.braille.Key(DisplayKey::LineDown); };
    h.window.answers = {platform::AnswerOk};
    h.v.prompts.AskYesNo(QStringLiteral("Note"), platform::ButtonsOk);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    // With the menu hook marked as installed, display keys are ignored in the same way.
    h.v.menus.menuHookInstalled = true;
    h.v.braille.Key(DisplayKey::LineDown);
    EXPECT_EQ(h.v.editor.currentLine, 1);
}

TEST(Braille, TheOpenQuestionWhileItsBoxIsUp)
{
    BrailleHarness h;
    QString shownWhileOpen;
    // Read inside the box callback, so the row captured is the one shown while the question is up.
    h.window.onMessageBox = [&](const QString &) { shownWhileOpen = h.Row(); };
    h.window.answers = {platform::AnswerNo};
    h.v.prompts.AskYesNo(QStringLiteral("Save the changes?"), platform::ButtonsYesNo);
    EXPECT_EQ(shownWhileOpen, QStringLiteral("Save the changes?"));
    EXPECT_EQ(h.Row(), QStringLiteral("No.")); // the spoken answer, as a message
}

TEST(Braille, TheInputBoxQuestion)
{
    BrailleHarness h;
    QString shownWhileOpen;
    h.window.onInputBoxShown = [&](const QString &) { shownWhileOpen = h.Row(); };
    h.window.typed = {QStringLiteral("12")};
    h.v.prompts.AskText(QStringLiteral("Go to which line?"));
    EXPECT_EQ(shownWhileOpen, QStringLiteral("Go to which line?"));
    // Once the box closes, the display shows the spoken acknowledgement.
    EXPECT_EQ(h.Row(), QStringLiteral("Thank you."));
}

TEST(Braille, TheInputBoxAnswerWithItsCaretAfterTheQuestion)
{
    BrailleHarness h;
    QString shown;
    int cursor = -2;
    // Runs while the input box is open: it sets the answer and caret as the user would and
    // redraws.
    h.window.whileInputBox = [&] {
        h.window.inputAnswer = QStringLiteral("42");
        h.window.inputCaret = 1;
        h.v.braille.Refresh();
        shown = h.Row();
        cursor = h.display.cursor;
    };
    h.v.prompts.AskText(QStringLiteral("Line?"));
    EXPECT_EQ(shown, QStringLiteral("Line? 42"));
    // The row is the question, a space and the answer. 'Line? ' is 6 characters, so caret 1 in the
    // answer is cell 6 + 1 = 7.
    EXPECT_EQ(cursor, 7);
    // A long answer: the part with the caret.
    h.window.whileInputBox = [&] {
        h.window.inputAnswer = QString(100, QLatin1Char('x')) + QStringLiteral("yz");
        h.window.inputCaret = 101;
        h.v.braille.Refresh();
        shown = h.Row();
        cursor = h.display.cursor;
    };
    // The row is now 6 + 102 = 108 characters, with the caret at 6 + 101 = 107. The 40-column part
    // that holds it starts at 80, which leaves 26 'x's and then 'yz', with the caret on cell 27.
    h.v.prompts.AskText(QStringLiteral("Line?"));
    EXPECT_EQ(shown, QString(26, QLatin1Char('x')) + QStringLiteral("yz")); // columns 80..107
    EXPECT_EQ(cursor, 107 - 80);
}

TEST(Braille, MenuItemsAndReadingPiecesAsSpoken)
{
    struct Row {
        const char *name;
        bool menu;
        bool reading;
    };
    // Each row turns on one of the two states in which QuickSay text appears on the display.
    for (const Row r : {Row{"menu", true, false}, Row{"reading", false, true}}) {
        BrailleHarness h;
        h.SetLines({QStringLiteral("the line")});
        h.v.menus.menuHookInstalled = r.menu;
        h.v.reader.readingActive = r.reading;
        h.v.speech.QuickSay(QStringLiteral("Save As"));
        EXPECT_EQ(h.Row(), QStringLiteral("Save As")) << r.name;
        h.v.speech.QuickSay(QStringLiteral("Exit"));
        EXPECT_EQ(h.Row(), QStringLiteral("Exit")) << r.name;
        h.v.menus.menuHookInstalled = false;
        h.v.reader.readingActive = false;
        // Both states are cleared and no time has passed, yet the line returns at once, so the
        // quick text was never held as a message.
        h.v.braille.Refresh();
        EXPECT_EQ(h.Row(), QStringLiteral("the line")) << r.name << ": not held as a message";
    }
}

TEST(Braille, TheBrowsersHighlightedEntry)
{
    BrailleHarness h;
    h.window.lstFiles.items = {QStringLiteral("a.txt"), QStringLiteral("b.txt")};
    h.window.lstFiles.visible = true;
    h.window.lstFiles.SetFocus();
    h.window.lstFiles.index = 1;
    // With the file list visible and focused, the display shows its highlighted entry instead of
    // the editor line.
    h.v.braille.Refresh();
    EXPECT_EQ(h.Row(), QStringLiteral("b.txt"));
    h.window.lstFiles.SetVisible(false);
    h.now += 60000;
    h.v.braille.Refresh();
    // SetLines was never called, so once the list is hidden the editor's line shown is empty.
    EXPECT_EQ(h.Row(), QString()); // the empty line again
}

TEST(Braille, DisplayKeysAreTheEditorsKeys)
{
    BrailleHarness h;
    h.SetLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, 2);
    h.v.braille.Key(DisplayKey::LineUp);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.LastSpoken(), QStringLiteral("one"));
    h.v.braille.Key(DisplayKey::Bottom);
    EXPECT_EQ(h.v.editor.currentLine, 3);
    EXPECT_EQ(h.Row(), QStringLiteral("three"));
    h.v.braille.Key(DisplayKey::Top);
    EXPECT_EQ(h.v.editor.currentLine, 1);
    h.v.braille.Key(DisplayKey::LineDown);
    EXPECT_EQ(h.v.editor.currentLine, 2);
    EXPECT_EQ(h.LastSpoken(), QStringLiteral("two"));
}

TEST(Braille, CharactersTypedOnTheDisplayAreTypedWithWordEcho)
{
    BrailleHarness h;
    h.SetLines({QString()});
    // Each character goes through the Type key and so through the editor's key handling, which is
    // where the word echo of 'Hi' comes from.
    for (const QChar c : QStringLiteral("Hi you!"))
        h.v.braille.Key(DisplayKey::Type, 0, c);
    EXPECT_EQ(h.window.text2.text, QStringLiteral("Hi you!"));
    EXPECT_TRUE(h.texts().contains(QStringLiteral("Hi"))) << h.texts().join(QLatin1Char('|')).toStdString();
    h.v.braille.Key(DisplayKey::Type, 0, QLatin1Char('\n'));
    EXPECT_EQ(h.Lines(), (QStringList{QStringLiteral("Hi you!"), QString()}));
    EXPECT_EQ(h.v.editor.currentLine, 2);
}

TEST(Braille, NoDisplayNoWork)
{
    BrailleHarness h;
    // With the display pointer cleared before any work, neither keys nor messages reach the fake,
    // so its show count stays 0.
    h.v.braille.display = nullptr;
    h.SetLines({QStringLiteral("x")});
    h.v.braille.Key(DisplayKey::LineDown);
    h.v.speech.SystemSay(QStringLiteral("hello"));
    EXPECT_EQ(h.display.shows, 0);
}

// Real key events in the real window: two-phase key handling, menu shortcuts over the box's
// own bindings, and menu narration over the real menus.
#include "WindowHarness.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using fakes::WindowHarness;

namespace {

// The voice number the speech log is expected to show for the selection speech in
// ShiftRightPaintsInTheSpecialVoice.
constexpr int kMike = 2;

// A window harness with the current-line box focused and the speech log emptied, so each test
// hears only what it causes.
struct Typing : WindowHarness {
    // Initialised after the WindowHarness base, so the window already exists when this member is
    // set.
    QLineEdit *box = window.Text2Edit();
    Typing()
    {
        box->setFocus();
        voices.spoken.clear();
    }
    // Replaces every line in the editor and moves to line n, counted from 1 as lines.Line(1) is
    // below.
    void Lines(const QStringList &lines, int n = 1)
    {
        v.editor.lines.Clear();
        for (const QString &l : lines)
            v.editor.lines.Append(l);
        v.editor.GoToLine(n);
        voices.spoken.clear();
    }
    void Caret(int column)
    {
        // Columns are counted from 1 and the box's positions from 0: Caret(5) on "one two" sets
        // position 4, just before "two". MouseUp then has the editor take that position, as a
        // mouse release over the box does.
        box->setCursorPosition(column - 1);
        v.keyboard.MouseUp(); // as releasing the mouse button over the box does
        voices.spoken.clear();
    }
    // A short wait so that speech left to the heartbeat timer is said before the log is read.
    void SettleHeartbeat() { QTest::qWait(30); }
    // A key event as the keyboard sends it, with Shift held across several of them.
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        // sendEvent delivers the event at once and keeps no modifier state, so each event must
        // carry the modifiers that are held.
        QApplication::sendEvent(box, &event);
    }
    void ShiftDown() { Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier); }
    void ShiftUp() { Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier); }
    void ShiftRight()
    {
        Send(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        // Both halves carry ShiftModifier, so the box sees Shift held across the whole arrow
        // stroke.
        Send(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier);
    }
};

TEST(KeysInTheWindow, TypingEchoesWordByWord)
{
    Typing t;
    QTest::keyClicks(t.box, QStringLiteral("hello world, "));
    EXPECT_EQ(t.box->text(), QStringLiteral("hello world, "));
    // Each word is echoed when the space after it is typed, with its comma kept, and a third,
    // empty entry follows.
    EXPECT_EQ(t.texts(), (QStringList{"hello", "world,", ""}));
}

TEST(KeysInTheWindow, AWordTypedAfterACaretKeyIsEchoedAlone)
{
    // Each row sets the caret with a different key: at the end after a trailing space, or just
    // after "came" with none. Typing "big " must echo only "big", never joined to the word before
    // the caret.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *line;
    } rows[] = {{Qt::Key_End, Qt::NoModifier, "Now it came "},
                {Qt::Key_Right, Qt::ControlModifier, "Now it came"},
                {Qt::Key_Right, Qt::NoModifier, "Now it came"}};
    for (const auto &r : rows) {
        // A fresh window for each row, so no echo state carries over from the row before.
        Typing t;
        t.Lines({QString::fromLatin1(r.line)});
        QTest::keyClick(t.box, r.key, r.modifiers);
        // Speech from the caret key is dropped, so only the typing is checked.
        t.voices.spoken.clear();
        QTest::keyClicks(t.box, QStringLiteral("big "));
        EXPECT_EQ(t.texts(), QStringList{"big"}) << r.line;
    }
}

TEST(KeysInTheWindow, EnterMidLineSplitsAndSpeaks)
{
    Typing t;
    t.Lines({QStringLiteral("one two")});
    t.Caret(5);
    QTest::keyClick(t.box, Qt::Key_Return);
    EXPECT_EQ(t.v.editor.lines.Line(1), QStringLiteral("one "));
    EXPECT_EQ(t.v.editor.lines.Line(2), QStringLiteral("two"));
    EXPECT_EQ(t.box->text(), QStringLiteral("two"));
    // The box above now shows the line that was split off.
    EXPECT_EQ(t.window.Text1Edit()->text(), QStringLiteral("one "));
    // The caret was put there and nothing typed: no word, then the line moved down.
    EXPECT_EQ(t.texts(), (QStringList{"", "two"}));
}

TEST(KeysInTheWindow, DownKeepsTheColumn)
{
    Typing t;
    t.Lines({QStringLiteral("abcdefghijklmnop"), QStringLiteral("twenty characters xx")});
    // Caret(12) sets position 11; Down onto the 20-character line keeps position 11.
    t.Caret(12);
    QTest::keyClick(t.box, Qt::Key_Down);
    EXPECT_EQ(t.box->text(), QStringLiteral("twenty characters xx"));
    EXPECT_EQ(t.box->cursorPosition(), 11);
    EXPECT_EQ(t.texts(), (QStringList{"", "twenty characters xx"}));
}

TEST(KeysInTheWindow, RightAndCtrlRightSpeakWhatTheCaretPasses)
{
    Typing t;
    t.Lines({QStringLiteral("one two three")});
    // From position 0, Right speaks "n", the character at position 1, and Ctrl+Right then speaks
    // the next word, "two".
    t.Caret(1);
    QTest::keyClick(t.box, Qt::Key_Right);
    EXPECT_EQ(t.texts().last(), QStringLiteral("n"));
    EXPECT_EQ(t.box->cursorPosition(), 1) << "the box moves its caret after the dispatch";
    QTest::keyClick(t.box, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(t.texts().last(), QStringLiteral("two"));
}

TEST(KeysInTheWindow, ShiftRightPaintsInTheSpecialVoice)
{
    Typing t;
    t.Lines({QStringLiteral("hello world")});
    // Position 4 is just before the "o" of "hello"; one Shift+Right selects that character.
    t.Caret(5);
    t.ShiftDown();
    t.ShiftRight();
    // The selection speech is said on the heartbeat, so the test waits for it before reading the
    // log.
    t.SettleHeartbeat();
    ASSERT_FALSE(t.voices.spoken.empty());
    EXPECT_EQ(t.voices.spoken.back().text, QStringLiteral("Selecting o"));
    EXPECT_EQ(t.voices.spoken.back().voice, kMike);
    EXPECT_EQ(t.box->selectedText(), QStringLiteral("o"));
    t.ShiftUp();
    t.SettleHeartbeat();
    EXPECT_EQ(t.voices.spoken.back().text, QStringLiteral("block set"));
    // The block's columns count from 1 and its end is one past the last character: "o" at position
    // 4 gives 5 to 6.
    EXPECT_EQ(t.v.editor.blockStartColumn, 5);
    EXPECT_EQ(t.v.editor.blockEndColumn, 6);
}

TEST(KeysInTheWindow, CtrlCOfAPaintedBlockReachesTheRealClipboard)
{
    Typing t;
    t.Lines({QStringLiteral("hello world")});
    // Position 6 is just before "world"; five Shift+Right strokes select the whole word.
    t.Caret(7);
    t.ShiftDown();
    for (int i = 0; i < 5; ++i)
        t.ShiftRight();
    t.ShiftUp();
    t.SettleHeartbeat();
    // The clipboard is first set to other text, so a copy that did nothing cannot pass the check.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(t.box, Qt::Key_C, Qt::ControlModifier);
    // The copied block reaches the system clipboard with a carriage return and line feed before
    // "world".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nworld"));
    EXPECT_EQ(t.texts().last(), QStringLiteral("Block is copied."));
}

TEST(KeysInTheWindow, CtrlVPastesTextFromTheClipboardAfterAsking)
{
    Typing t;
    t.Lines({QStringLiteral("abcd")});
    // Position 2 lies between "ab" and "cd", so the pasted "XY" gives "abXYcd".
    t.Caret(3);
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // The paste asks first; this answers that question with Y before Ctrl+V is pressed.
    fakes::AnswerWithKey(Qt::Key_Y);
    QTest::keyClick(t.box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(t.v.editor.lines.Line(1), QStringLiteral("abXYcd"));
    EXPECT_EQ(t.box->text(), QStringLiteral("abXYcd"));
    EXPECT_TRUE(t.texts().contains(QStringLiteral("Paste Insert Block? Y for yes, N for know. ")));
}

TEST(KeysInTheWindow, DeleteWithoutABlockLeavesTheLine)
{
    Typing t;
    t.Lines({QStringLiteral("hello")});
    t.Caret(2);
    QTest::keyClick(t.box, Qt::Key_Delete);
    // Nothing is removed, and the caret stays at position 1, where Caret(2) put it.
    EXPECT_EQ(t.box->text(), QStringLiteral("hello"));
    EXPECT_EQ(t.box->cursorPosition(), 1);
}

// Keys the keyboard delivers while an earlier key's handler lets events run (a long line
// takes a while to show) are handled after it, in the order they were pressed.
TEST(KeysInTheWindow, KeysThatComeDuringAKeyFollowItInOrder)
{
    Typing t;
    t.Lines({QStringLiteral("first"), QStringLiteral("second line"), QStringLiteral("third")}, 1);
    // Posted events only queue, unlike Send: they wait until some code runs the event loop.
    const auto post = [&t](QEvent::Type type, int key, const QString &text = QString()) {
        QApplication::postEvent(t.box, new QKeyEvent(type, key, Qt::NoModifier, text));
    };
    post(QEvent::KeyPress, Qt::Key_End);
    post(QEvent::KeyRelease, Qt::Key_End);
    post(QEvent::KeyPress, Qt::Key_X, QStringLiteral("X"));
    post(QEvent::KeyRelease, Qt::Key_X, QStringLiteral("X"));
    post(QEvent::KeyPress, Qt::Key_Down);
    post(QEvent::KeyRelease, Qt::Key_Down);
    t.Send(QEvent::KeyPress, Qt::Key_Down); // its handler lets the posted keys in
    t.Send(QEvent::KeyRelease, Qt::Key_Down);
    // Runs any posted events still queued before the lines are checked.
    QApplication::processEvents();
    // Writes the box back into the line list so the lines read below are current.
    t.v.editor.StoreCurrentLine();
    EXPECT_EQ(t.v.editor.lines.Line(1), QStringLiteral("first"));
    EXPECT_EQ(t.v.editor.lines.Line(2), QStringLiteral("second lineX"));
    EXPECT_EQ(t.v.editor.currentLine, 3);
}

// A book held on one line: the box holds only the part around the caret, and every key still
// acts on the whole line as if the box held all of it.
TEST(KeysInTheWindow, AVeryLongLineIsShownInPartAndEditedWhole)
{
    Typing t;
    QString longLine;
    // Builds "w0 w1 w2 …" until the line holds at least 60000 characters.
    for (int i = 0; longLine.size() < 60000; ++i)
        longLine += QStringLiteral("w%1 ").arg(i);
    t.Lines({QStringLiteral("before"), longLine, QStringLiteral("after")}, 1);
    t.Send(QEvent::KeyPress, Qt::Key_Down);
    t.Send(QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_LT(t.box->text().size(), 20000) << "the box lays out only part of the line";
    // Text2() gives the whole line even though the box holds only part of it.
    EXPECT_EQ(t.window.Text2().Text(), longLine);
    // End goes to the line's real end, and typing lands there.
    t.Send(QEvent::KeyPress, Qt::Key_End);
    t.Send(QEvent::KeyRelease, Qt::Key_End);
    EXPECT_EQ(t.window.Text2().SelStart(), longLine.size());
    QTest::keyClicks(t.box, QStringLiteral("Z"));
    // Home, then Right and Backspace at the start of the shown part.
    t.Send(QEvent::KeyPress, Qt::Key_Home);
    t.Send(QEvent::KeyRelease, Qt::Key_Home);
    EXPECT_EQ(t.window.Text2().SelStart(), 0);
    // Position 30000 lies outside the part the box was showing after Home.
    t.window.Text2().SetSelection(30000, 0); // far from what the box holds
    EXPECT_EQ(t.window.Text2().SelStart(), 30000);
    QTest::keyClick(t.box, Qt::Key_Backspace);
    QTest::keyClicks(t.box, QStringLiteral("Q"));
    QString expected = longLine + QStringLiteral("Z");
    // Backspace at 30000 removed the character at 29999 and Q was typed in its place; the Z added
    // at the end stays, since 29999 is well before it.
    expected.replace(29999, 1, QStringLiteral("Q"));
    t.Send(QEvent::KeyPress, Qt::Key_Down);
    t.Send(QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(t.v.editor.lines.Line(2), expected);
    EXPECT_EQ(t.box->text(), QStringLiteral("after"));
}

TEST(KeysInTheWindow, CtrlAReachesTheMenuNotSelectAll)
{
    Typing t;
    t.Lines({QStringLiteral("some text")});
    t.Caret(3);
    bool reached = false;
    QObject::connect(t.window.MenuAction(QStringLiteral("mnuEditFindAddress")), &QAction::triggered,
                     [&] { reached = true; });
    // The box that the Find Address action opens is closed with Escape in its focused widget.
    fakes::WhenModal([](QWidget *modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_Escape); });
    QTest::keyClick(t.box, Qt::Key_A, Qt::ControlModifier);
    // Gives a queued trigger time to arrive before the flag is checked.
    QTest::qWait(50);
    EXPECT_TRUE(reached);
    // No selection shows that the line edit's own Ctrl+A select-all did not run.
    EXPECT_FALSE(t.box->hasSelectedText());
}

// Waits until the speech log's last text is the given one.
bool LastSpokenBecomes(WindowHarness &h, const QString &text, int ms = 2000)
{
    // Polls the log until its last entry is the given text, and returns false if the wait runs out
    // first.
    return QTest::qWaitFor([&] { return !h.voices.spoken.empty() && h.voices.spoken.back().text == text; }, ms);
}

TEST(MenusInTheWindow, AltFNarratesWalksAndLeaves)
{
    Typing t;
    QTest::keyClick(&t.window, Qt::Key_F, Qt::AltModifier);
    QMenu *file = t.window.Menu(QStringLiteral("mnuFile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));
    EXPECT_TRUE(t.texts().contains(QStringLiteral("File menu. new is active.")));
    // The item is spoken with its tab and its shortcut written as "Ctrl+ N"; on failure the whole
    // log is printed, joined with "|".
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("New\t, Ctrl+ N"))) << t.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.v.menus.menuHookInstalled);
    EXPECT_EQ(t.window.windowTitle(), QString()) << "the caption is emptied on first use";

    QTest::keyClick(file, Qt::Key_Down);
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("Open\t, Ctrl+ O")));

    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("Leaving Menu")));
    EXPECT_FALSE(t.v.menus.menuHookInstalled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !t.v.menus.pendingEscape; }, 2000)) << "the heartbeat sent the Escape";
    // A short wait after the heartbeat has sent Escape, so the menu has time to close.
    QTest::qWait(50);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(t.window.menuBar()->activeAction(), nullptr) << "out of the menu bar";
}

TEST(MenusInTheWindow, ArrowingIntoASubmenuSpeaksItsItem)
{
    Typing t;
    QTest::keyClick(&t.window, Qt::Key_S, Qt::AltModifier);
    QMenu *speech = t.window.Menu(QStringLiteral("mnuSpeech"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return speech->isVisible(); }, 2000));
    // Two Downs from the first item land on Select Main Voice, and Right opens its submenu, whose
    // highlighted item is spoken as "Mike".
    EXPECT_TRUE(t.texts().contains(QStringLiteral("Speech menu, Speed Up Voice   is active.")));
    QTest::keyClick(speech, Qt::Key_Down);
    QTest::keyClick(speech, Qt::Key_Down);
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("Select Main Voice")));
    QTest::keyClick(speech, Qt::Key_Right);
    QMenu *main = t.window.Menu(QStringLiteral("mnuSpeechSelectMainVoice"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isVisible(); }, 2000));
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("Mike")));
    QTest::keyClick(main, Qt::Key_Escape);
    // Two Escapes: the first closes the submenu, the second the Speech menu.
    QTest::keyClick(speech, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !speech->isVisible(); }, 2000));
}

TEST(MenusInTheWindow, F10AndAltAloneOpenTheMenuBarAndNarrate)
{
    // Both ways of reaching the menu bar are tried, each in a fresh window: Alt pressed and
    // released alone, and F10.
    for (const bool altAlone : {true, false}) {
        Typing t;
        if (altAlone) {
            QTest::keyPress(t.box, Qt::Key_Alt);
            QTest::keyRelease(t.box, Qt::Key_Alt);
        } else {
            QTest::keyClick(t.box, Qt::Key_F10);
        }
        QMenu *file = t.window.Menu(QStringLiteral("mnuFile"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000)) << (altAlone ? "Alt" : "F10");
        EXPECT_TRUE(t.texts().contains(QStringLiteral("File menu. new is active.")));
        QTest::keyClick(file, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, 2000));
        // Waits 300 ms after the menu has closed, before this round's window is destroyed.
        QTest::qWait(300);
    }
}

TEST(MenusInTheWindow, ADisabledItemIsHighlightedAndEnterOnItDoesNothing)
{
    Typing t;
    t.Lines({QStringLiteral("some line")});
    // The item stays in the menu but disabled, so the arrows can still land on it.
    t.window.SetMenuEnabled(QStringLiteral("mnuReadToMeStartStop"), false); // as after a recording
    QTest::keyClick(&t.window, Qt::Key_R, Qt::AltModifier);
    QMenu *menu = t.window.Menu(QStringLiteral("mnuReadToMe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return menu->activeAction() == t.window.MenuAction(QStringLiteral("mnuReadToMeStartStop")); }, 2000));
    // The expected words go through the window's own pronunciation, with the item's state and its
    // F5 shortcut.
    EXPECT_TRUE(LastSpokenBecomes(t, t.v.pronunciation.SpeakableText(QStringLiteral("StartStop unavailable\tF5"))));
    QTest::keyClick(menu, Qt::Key_Return);
    QTest::qWait(200);
    EXPECT_TRUE(menu->isVisible()) << "Enter on a disabled item leaves the menu open";
    // Neither of these flags is set, which shows that Return on the disabled item did not start
    // its action.
    EXPECT_FALSE(t.v.chapters.verseFilterOn);
    EXPECT_FALSE(t.v.reader.readingActive);
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000));
    QTest::qWait(300);
}

TEST(MenusInTheWindow, ChoosingAnItemSendsNoEscape)
{
    Typing t;
    t.Lines({QStringLiteral("some line")});
    QTest::keyClick(&t.window, Qt::Key_L, Qt::AltModifier);
    QMenu *line = t.window.Menu(QStringLiteral("mnuLine"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible(); }, 2000));
    // A short wait after the menu opens, before Return.
    QTest::qWait(20);
    QTest::keyClick(line, Qt::Key_Return); // Read
    EXPECT_TRUE(LastSpokenBecomes(t, QStringLiteral("some line")));
    QTest::qWait(300);
    EXPECT_FALSE(t.v.menus.pendingEscape);
    // The last thing said is still the line, so no "Leaving Menu" followed the choice.
    EXPECT_EQ(t.texts().last(), QStringLiteral("some line"));
}

} // namespace

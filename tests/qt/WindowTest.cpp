// The real main window under the offscreen platform.
#include "WindowHarness.h"
#include "menus/MenuBar.h"
#include "menus/MenuItems.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <gtest/gtest.h>

using fakes::AnswerWithKey;
using fakes::WindowHarness;

namespace {

TEST(Window, StartsWithItsControlsAndSpeaksTheWelcome)
{
    WindowHarness h;
    EXPECT_EQ(h.window.windowTitle(), QStringLiteral("Velnor"));
    EXPECT_EQ(h.window.objectName(), QStringLiteral("Velnor"));
    for (const char *name : {"Text1", "Text2", "Text3"})
        EXPECT_TRUE(h.window.findChild<QLineEdit *>(QString::fromLatin1(name))->isVisible()) << name;
    EXPECT_FALSE(h.window.Drive1()->isVisible());
    EXPECT_FALSE(h.window.Dir1()->isVisible());
    EXPECT_FALSE(h.window.LstFiles()->isVisible());
    // The lists cover the line boxes: folders on the left, the drive above the files on the right.
    const QRect client = h.window.centralWidget()->rect().adjusted(8, 0, -8, -8);
    const QRect dir = h.window.Dir1()->geometry(), files = h.window.LstFiles()->geometry();
    EXPECT_EQ(dir.united(files).united(h.window.Drive1()->geometry()), client);
    // QRect::right() is left + width - 1, so starting at right() + 1 means the two lists touch
    // with no gap and no overlap.
    EXPECT_EQ(files.left(), dir.right() + 1);
    EXPECT_EQ(files.top(), h.window.Drive1()->geometry().bottom() + 1);
    EXPECT_FALSE(h.window.Timer1Object()->isActive());
    ASSERT_EQ(h.voices.spoken.size(), 1u);
    EXPECT_EQ(h.voices.spoken[0].text, QStringLiteral("Welcome to Vel Nor, the talking text editor. Vel Nor is ready."));
    EXPECT_EQ(h.voices.spoken[0].voice, -1);
    EXPECT_TRUE(h.window.Text2Edit()->hasFocus());
    // A lower bound rather than an exact size, so any large-print font of at least 20 pixels
    // passes.
    EXPECT_GE(h.window.Text2Edit()->font().pixelSize(), 20) << "large print";
}

TEST(Window, MenuBarHasEveryTitleAndItemInOrder)
{
    WindowHarness h;
    // Walk the real menus depth-first and compare with the table, caption and shortcut.
    QStringList walked;
    // Each action becomes "level|objectName|text|shortcut|checked". Shortcuts use PortableText so
    // the string does not depend on the platform's key names. A submenu is walked right after its
    // own item, which gives the table's depth-first order.
    std::function<void(QMenu *, int)> walk = [&](QMenu *menu, int level) {
        for (QAction *a : menu->actions()) {
            walked << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(level)
                          .arg(a->objectName(), a->text(), a->shortcut().toString(QKeySequence::PortableText))
                          .arg(a->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
            if (a->menu())
                walk(a->menu(), level + 1);
        }
    };
    for (QAction *title : h.window.menuBar()->actions()) {
        // Title rows are written with an empty shortcut and false, so the table's level-0 rows
        // must have an empty shortcut and must not be the auto-language item for the lists to
        // match.
        walked << QStringLiteral("0|%1|%2||false").arg(title->objectName(), title->text());
        walk(title->menu(), 1);
    }
    QStringList expected;
    for (const auto &item : menus::MenuBarItems()) {
        // Automatic language switching starts on: the only item ticked at start-up.
        const bool on = QLatin1String(item.name) == QLatin1String(menus::item::SpeechAutoLanguage);
        expected << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(item.level)
                        .arg(QString::fromLatin1(item.name), QString::fromLatin1(item.caption),
                             QString::fromLatin1(item.shortcut), on ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Comparing whole lists catches missing, extra, renamed and reordered items in one check.
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(h.window.MenuAction(QStringLiteral("mnuSpellingOnOff"))->isCheckable());
}

TEST(Window, OpensOverMostOfItsScreenCentred)
{
    WindowHarness h;
    QApplication::processEvents();
    const QRect available = h.window.screen()->availableGeometry();
    const QRect frame = h.window.frameGeometry();
    // At least 85% in each direction: on an available width of 1920 the frame must be at least
    // 1632 wide.
    EXPECT_GE(frame.width(), available.width() * 0.85) << frame.width() << " of " << available.width();
    EXPECT_GE(frame.height(), available.height() * 0.85) << frame.height() << " of " << available.height();
    EXPECT_TRUE(available.contains(frame)) << "wholly on the screen";
    // Two pixels of slack allow for rounding when the spare space is split into halves.
    EXPECT_NEAR(frame.center().x(), available.center().x(), 2);
    EXPECT_NEAR(frame.center().y(), available.center().y(), 2);
}

TEST(Window, ResizeStacksTheBoxes)
{
    WindowHarness h;
    h.window.resize(800, 400);
    QApplication::processEvents();
    const QWidget *client = h.window.centralWidget();
    const int boxHeight = h.window.Text1Edit()->height();
    // The three boxes share the height left after two 8-pixel margins. With a 380-pixel client
    // area, (380 - 16) / 3 is about 121.3, so a height of 121 or 122 passes.
    EXPECT_NEAR(boxHeight, (client->height() - 16) / 3.0, 1.0);
    EXPECT_EQ(h.window.Text1Edit()->y(), 8);
    EXPECT_NEAR(h.window.Text2Edit()->y(), 8 + boxHeight, 1);
    EXPECT_EQ(h.window.Text2Edit()->width(), client->width() - 16);
    EXPECT_EQ(h.window.Text2Edit()->x(), 8) << "left edges stay";
}

struct BoxKeyRow {
    const char *label;
    int buttons;
    Qt::Key key;
    int answer;
};

TEST(Window, MessageBoxKeysAnswerLikeTheClassicBox)
{
    // Each row gives the buttons value passed to AskYesNo, the key pressed and the expected return
    // value. Y and N answer without Alt, while Escape gives 2 on buttons 3 but 1, like Enter, on
    // buttons 0.
    const BoxKeyRow rows[] = {
        {"Enter presses Yes", 4, Qt::Key_Return, 6},
        {"Y without Alt", 4, Qt::Key_Y, 6},
        {"N without Alt", 3, Qt::Key_N, 7},
        {"Escape cancels", 3, Qt::Key_Escape, 2},
        {"Enter on OK", 0, Qt::Key_Return, 1},
        {"Escape on OK", 0, Qt::Key_Escape, 1},
    };
    // One harness serves every row; clearing speech first makes last() the spoken reply to this
    // row's box.
    WindowHarness h;
    for (const BoxKeyRow &r : rows) {
        h.voices.spoken.clear();
        AnswerWithKey(r.key);
        EXPECT_EQ(h.v.prompts.AskYesNo(QStringLiteral("Question?"), r.buttons), r.answer) << r.label;
        EXPECT_EQ(h.texts().last(),
                  r.answer == 6 ? QStringLiteral("Yes.") : r.answer == 7 ? QStringLiteral("No.") : QStringLiteral("Thank you."))
            << r.label;
    }
}

TEST(Window, EscapeDoesNotAnswerAYesNoBox)
{
    WindowHarness h;
    // WhenModal polls from the event loop, so this runs while AskYesNo's box is up and blocking.
    // The nested 50 ms timer lets the Escape be handled before the check that the box is still
    // open.
    fakes::WhenModal([](QWidget *modal) {
        QTest::keyClick(modal, Qt::Key_Escape);
        QTimer::singleShot(50, [modal] {
            // Still open after Escape; N answers it.
            EXPECT_TRUE(modal->isVisible());
            QTest::keyClick(modal, Qt::Key_N);
        });
    });
    // With buttons 4, Escape leaves the box open, unlike buttons 3 in the table, so the answer of
    // 7 comes from N.
    EXPECT_EQ(h.v.prompts.AskYesNo(QStringLiteral("Sure?"), 4), 7);
}

TEST(Window, MessageBoxShowsThePromptWithoutTitle)
{
    WindowHarness h;
    QString shownText, shownTitle;
    // The captured locals are read after AskYesNo returns. An ASSERT failure here returns only
    // from this lambda.
    fakes::WhenModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownTitle = box->windowTitle();
        QTest::keyClick(modal, Qt::Key_Return);
    });
    h.v.prompts.AskYesNo(QStringLiteral("Use LineRead."), 0);
    EXPECT_EQ(shownText, QStringLiteral("Use LineRead."));
    EXPECT_EQ(shownTitle, QString());
}

TEST(Window, InputBoxIsTitledAndReturnsTheTypedText)
{
    WindowHarness h;
    QString title;
    fakes::WhenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        QTest::keyClicks(modal->focusWidget(), QStringLiteral("gen1:1"));
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(h.v.prompts.AskText(QStringLiteral("Which address?")), QStringLiteral("gen1:1"));
    EXPECT_EQ(title, QStringLiteral("Input Box"));
    // Escape in the input box gives an empty string rather than any partly typed text.
    fakes::WhenModal([](QWidget *modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(h.v.prompts.AskText(QStringLiteral("Again?")), QString());
}

TEST(Window, InputBoxKeysAreTheLogicsAndEchoed)
{
    WindowHarness h;
    fakes::WhenModal([&](QWidget *modal) {
        QWidget *field = modal->focusWidget();
        h.voices.spoken.clear();
        QTest::keyClicks(field, QStringLiteral("ab,"));
        // Backspace removes the comma and Left puts the cursor between a and b, so the later c is
        // inserted there: "ab," becomes "ab", then "acb".
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // the box's select-all: nothing
        QTest::keyClicks(field, QStringLiteral("c"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    // Had Ctrl+A selected all, the c would have replaced it.
    EXPECT_EQ(h.v.prompts.AskText(QStringLiteral("Find what?")), QStringLiteral("acb"));
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("ab,"), QStringLiteral("comma"), QStringLiteral("b"),
                                      QStringLiteral("ab"), QStringLiteral("Thank you.")}));
}

TEST(Window, ExitAnsweredYesEndsTheEventLoopAfterTheGoodbye)
{
    WindowHarness h;
    AnswerWithKey(Qt::Key_Y);
    // The exit is triggered from inside exec so that quitting ends this very loop. The watchdog
    // exits with 99 after 10 seconds, so a hang fails the 0 check instead of blocking the run.
    QTimer::singleShot(0, [&] { h.window.MenuAction(QStringLiteral("mnuFileExit"))->trigger(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(10000);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(h.v.quitting);
    EXPECT_EQ(h.texts().last(), QStringLiteral("Vel Nor is ending. Goodbye."));
}

TEST(Window, HeartbeatSpeaksTheSpecialAnnouncement)
{
    WindowHarness h;
    h.voices.spoken.clear();
    // SpecialSay only starts the timer; the following heartbeat speaks exactly one text and stops
    // the timer again.
    h.v.speech.SpecialSay(QStringLiteral("Docs"));
    EXPECT_TRUE(h.window.Timer1Object()->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.voices.spoken.empty(); }, 2000));
    ASSERT_EQ(h.voices.spoken.size(), 1u);
    EXPECT_EQ(h.voices.spoken[0].voice, 2);
    EXPECT_FALSE(h.window.Timer1Object()->isActive());
}

} // namespace

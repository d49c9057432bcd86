// Read To Me in the real window: F5 from the keyboard, the heartbeat of a real timer.
#include "WindowHarness.h"

#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

using fakes::WindowHarness;

namespace {

// Object name of the Read To Me start/stop action, looked up with MenuAction in each test and
// triggered directly in the verse filter test.
const QString kStartStop = QStringLiteral("mnuReadToMeStartStop");

void SetDocument(WindowHarness &h, const QStringList &lines)
{
    h.v.editor.lines.Clear();
    for (const QString &l : lines)
        h.v.editor.lines.Append(l);
    h.v.editor.GoToLine(1);
    h.voices.spoken.clear();
}

TEST(ReadToMeWindow, F5ReadsToTheEndAndStopsByItself)
{
    WindowHarness h;
    // With breathSize set to 1, the expected speech below lists each document line as its own
    // spoken text.
    h.v.reader.breathSize = 1;
    SetDocument(h, {QStringLiteral("Hello there."), QStringLiteral("Second line here."), QStringLiteral("The end.")});
    QTest::keyClick(h.window.Text2Edit(), Qt::Key_F5);
    EXPECT_TRUE(h.v.reader.readingActive);
    EXPECT_FALSE(h.window.Text2Edit()->isEnabled());
    EXPECT_TRUE(h.window.MenuAction(kStartStop)->isChecked());
    EXPECT_TRUE(h.window.Timer1Object()->isActive());

    // Reading has to end by itself after the last line; the generous wait is there because each
    // step is driven by the heartbeat timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.v.reader.readingActive; }, 10000));
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("starting to reed now."), QStringLiteral("Hello there."),
                                      QStringLiteral("Second line here."), QStringLiteral("The end."),
                                      QStringLiteral("stopping reeding now.")}));
    EXPECT_TRUE(h.window.Text2Edit()->isEnabled());
    EXPECT_FALSE(h.window.MenuAction(kStartStop)->isChecked());
    EXPECT_FALSE(h.window.Timer1Object()->isActive());
    EXPECT_EQ(h.window.Text2Edit()->text(), QStringLiteral("The end."));
    EXPECT_EQ(h.window.Text1Edit()->text(), QStringLiteral("Second line here."));
    // Pending events are processed first, so any focus change made when reading stopped has been
    // applied before hasFocus is checked.
    QApplication::processEvents();
    EXPECT_TRUE(h.window.Text2Edit()->hasFocus()) << "typing goes on in the current line";
}

TEST(ReadToMeWindow, F5AgainStopsWhereReadingGotTo)
{
    WindowHarness h;
    h.v.reader.breathSize = 1;
    QStringList lines;
    // Thirty lines keep reading going long enough for the second F5 to arrive. The letter cycles
    // from a to z and then starts again: i = 1 gives a, i = 26 gives z and i = 27 gives a.
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Sentence number %1 of thirty.").arg(QChar(u'a' + (i - 1) % 26));
    SetDocument(h, lines);
    QTest::keyClick(h.window.Text2Edit(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.texts().size() >= 4; }, 10000));
    // Text2 is disabled while reading; F5 reaches the menu through the window.
    QTest::keyClick(&h.window, Qt::Key_F5);
    EXPECT_FALSE(h.v.reader.readingActive);
    EXPECT_EQ(h.texts().last(), QStringLiteral("stopping reeding now."));
    // currentLine counts from 1, so the line at position p is lines.at(p - 1), the one above it is
    // p - 2 and the one below is p. The bounds checks keep those indexes inside the list.
    const int position = h.v.editor.currentLine;
    EXPECT_GT(position, 1);
    EXPECT_LT(position, 30);
    EXPECT_EQ(h.window.Text2Edit()->text(), lines.at(position - 1));
    EXPECT_EQ(h.window.Text1Edit()->text(), lines.at(position - 2));
    EXPECT_EQ(h.window.Text3Edit()->text(), lines.at(position));
    const qsizetype said = h.texts().size();
    // 400 ms gives the timer several chances to fire; a stopped reader must add no speech and must
    // not move the line.
    QTest::qWait(400); // a few heartbeat intervals
    EXPECT_EQ(h.texts().size(), said) << "nothing more is read after the stop";
    EXPECT_EQ(h.v.editor.currentLine, position);
}

TEST(ReadToMeWindow, VerseFilterFromTheMenuReadsScriptureWithoutVerseNumbers)
{
    WindowHarness h;
    h.v.reader.breathSize = 1;
    // Triggering the checkable action turns the filter from off to on, so its tick and caption are
    // checked straight away.
    h.window.MenuAction(QStringLiteral("mnuReadToMeVerseFilterOnOff"))->trigger();
    EXPECT_TRUE(h.window.MenuAction(QStringLiteral("mnuReadToMeVerseFilterOnOff"))->isChecked());
    EXPECT_EQ(h.window.MenuAction(QStringLiteral("mnuReadToMeVerseFilterOnOff"))->text(), QStringLiteral("Verse Filter is On"));
    SetDocument(h, {QStringLiteral("Genesis 1:1 In the beginning."), QStringLiteral("Genesis 1:2 And the earth.")});
    h.window.MenuAction(kStartStop)->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.v.reader.readingActive; }, 10000));
    // Per this expectation, the first line's reference "Genesis 1:1" is spoken as "Genesis 1 ,"
    // before the text, while the second line, in the same chapter, loses its reference entirely.
    EXPECT_EQ(h.texts(), (QStringList{QStringLiteral("starting to reed now."),
                                      QStringLiteral("Genesis 1 , In the beginning."),
                                      QStringLiteral("And the earth."), QStringLiteral("stopping reeding now.")}));
}

} // namespace

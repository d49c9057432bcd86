// The MP3 menu in the real window, by keyboard: the recorder switch and the sound quality.
#include "WindowHarness.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using fakes::WindowHarness;

namespace {

TEST(Mp3MenuInTheWindow, RecorderSwitchAndSoundQualityByKeyboard)
{
    WindowHarness h;
    h.window.Text2Edit()->setFocus();
    QMenu *mp3 = h.window.Menu(QStringLiteral("mnuMP3"));
    QAction *recorder = h.window.MenuAction(QStringLiteral("mnuMP3RecorderOnOff"));

    QTest::keyClick(&h.window, Qt::Key_3, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mp3->isVisible(); }, 2000));
    EXPECT_TRUE(h.texts().contains(QStringLiteral("MP3 Menu, Recorder On Off is active.")));
    QTest::qWait(20);
    QTest::keyClick(mp3, Qt::Key_Return); // the first item: Recorder On Off
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.v.recorder.recorderOn; }, 2000));
    EXPECT_EQ(recorder->text(), QStringLiteral("Recorder is on"));
    EXPECT_TRUE(recorder->isChecked());
    EXPECT_EQ(h.texts().last(), QStringLiteral("Read to me Recorder is on"));

    // Sound quality: the input box answered with 15 gives 10 out of 10.
    fakes::WhenModal([](QWidget *modal) {
        QTest::keyClicks(modal->focusWidget(), QStringLiteral("15"));
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        fakes::AnswerWithKey(Qt::Key_Return); // the notice that follows
    });
    h.window.MenuAction(QStringLiteral("mnuMP3SoundQuality"))->trigger();
    EXPECT_EQ(h.v.recorder.mp3Quality, 10);
    EXPECT_EQ(h.window.MenuAction(QStringLiteral("mnuMP3SoundQuality"))->text(), QStringLiteral("MP3 Sound Quality = 10"));
    EXPECT_TRUE(h.texts().contains(QStringLiteral("Your MP3 sound quality will be 10 out of 10. Hit Enter.")));
}

} // namespace

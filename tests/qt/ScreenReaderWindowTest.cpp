// With a screen reader sharing the window, Qt's accessibility bridge holds each key back until
// the screen reader has seen it, then sends it again. The Alt of Alt+F then arrives after the
// File menu is up.
#include "WindowHarness.h"

#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

using fakes::WindowHarness;

namespace {

TEST(MenusInTheWindow, AltHeldBackByAScreenReaderLeavesTheMenuOpen)
{
    WindowHarness h;
    h.window.Text2Edit()->setFocus();
    QTest::keyClick(h.window.Text2Edit(), Qt::Key_F10);
    QMenu *file = h.window.Menu(QStringLiteral("mnuFile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000));

    // Sent to the menu as the bridge sends it (QTest would mark it as coming from the keyboard).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(file, &press);
    QCoreApplication::sendEvent(file, &release);
    QTest::qWait(200);
    EXPECT_TRUE(file->isVisible());
    EXPECT_FALSE(h.texts().contains(QStringLiteral("Leaving Menu")));

    // Escape still leaves the menu.
    QTest::keyClick(file, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !file->isVisible(); }, 2000));
}

} // namespace

// How the window looks, on the offscreen platform: large print and high contrast in every
// menu, box and list, the current line framed, its neighbours dimmer, a wide caret that stands
// out. The screenshots of the real window on Xvfb are measured by tests/e2e/window_looks.sh.
#include "Look.h"
#include "WindowHarness.h"
#include "speech/Help.h"

#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

using fakes::WindowHarness;
namespace look = qtui::look;

namespace {

// Text of the widget in each state it can be in: its size and its contrast with what it stands on.
void ExpectLargeAndClear(const QWidget *widget, const char *what)
{
    // QFontInfo gives the pixel size of the font actually resolved, so a font set in points is
    // measured in pixels too.
    EXPECT_GE(QFontInfo(widget->font()).pixelSize(), look::kLeastTextPixels) << what;
    const QPalette &p = widget->palette();
    // Four text and background pairs in three colour groups: twelve ratios, each of which must be
    // at least 7.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_GE(look::ContrastRatio(p.color(group, QPalette::WindowText), p.color(group, QPalette::Window)), 7.0)
            << what << " group " << group;
        EXPECT_GE(look::ContrastRatio(p.color(group, QPalette::Text), p.color(group, QPalette::Base)), 7.0)
            << what << " group " << group;
        EXPECT_GE(look::ContrastRatio(p.color(group, QPalette::ButtonText), p.color(group, QPalette::Button)), 7.0)
            << what << " group " << group;
        EXPECT_GE(look::ContrastRatio(p.color(group, QPalette::HighlightedText), p.color(group, QPalette::Highlight)),
                  7.0)
            << what << " group " << group;
    }
}

TEST(Look, ContrastFollowsTheWcagFormula)
{
    // Either order of the two colours gives 21, the highest ratio there is.
    EXPECT_NEAR(look::ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(look::ContrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(look::ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(look::ContrastRatio(Qt::yellow, Qt::black), 19.56, 0.01);
}

TEST(Look, MenusListsAndTheMenuBarAreLargeAndClear)
{
    WindowHarness h;
    ExpectLargeAndClear(h.window.menuBar(), "menu bar");
    for (const char *menu : {"mnuFile", "mnuEdit", "mnuReadToMe", "mnuMP3"})
        ExpectLargeAndClear(h.window.Menu(QString::fromLatin1(menu)), menu);
    ExpectLargeAndClear(h.window.Drive1(), "drive list");
    ExpectLargeAndClear(h.window.Dir1(), "folder list");
    ExpectLargeAndClear(h.window.LstFiles(), "file list");
}

TEST(Look, MessageAndInputBoxesAreLargeAndClear)
{
    WindowHarness h;
    // Registered before the question is asked; it checks the message box and every widget inside
    // it, then closes it with Return.
    fakes::WhenModal([](QWidget *box) {
        for (const QWidget *w : box->findChildren<QWidget *>())
            ExpectLargeAndClear(w, qPrintable(w->metaObject()->className()));
        ExpectLargeAndClear(box, "message box");
        QTest::keyClick(box, Qt::Key_Return);
    });
    h.v.prompts.AskYesNo(QStringLiteral("Do you want to clear this line?"), platform::ButtonsYesNo);
    // The handler for the input box closes it with Escape in its focused widget.
    fakes::WhenModal([](QWidget *box) {
        for (const QWidget *w : box->findChildren<QWidget *>())
            ExpectLargeAndClear(w, qPrintable(w->metaObject()->className()));
        QTest::keyClick(box->focusWidget(), Qt::Key_Escape);
    });
    h.v.prompts.AskText(QStringLiteral("Please enter text to find."));
}

TEST(Look, EveryHelpPageStaysOnTheScreen)
{
    WindowHarness h;
    // availableGeometry leaves out the parts of the screen taken by system panels, so the check is
    // against the space a window can actually use.
    const QRect screen = h.window.screen()->availableGeometry();
    for (const QString &page : speech::InstructionPages()) {
        fakes::WhenModal([&](QWidget *box) {
            EXPECT_LE(box->width(), screen.width()) << page.left(30).toStdString();
            EXPECT_LE(box->height(), screen.height()) << page.left(30).toStdString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Each help page is shown in an OK box, and its handler checks the box's size against the
        // screen.
        h.v.prompts.AskYesNo(page, platform::ButtonsOk);
    }
}

// A disabled item may be the highlighted one: it shows so, and stays readable.
TEST(Look, AHighlightedDisabledMenuItemIsHighlightedAndReadable)
{
    WindowHarness h;
    QMenu *menu = h.window.Menu(QStringLiteral("mnuReadToMe"));
    QStyleOptionMenuItem item;
    item.initFrom(menu);
    // One item two text lines high and 400 pixels wide, drawn by hand with the menu's own style.
    item.rect = QRect(0, 0, 400, 2 * look::TextPixels());
    item.text = QStringLiteral("StartStop");
    item.menuItemType = QStyleOptionMenuItem::Normal;
    // Selected but without State_Enabled, and set to the Disabled colour group below, so the style
    // paints a highlighted disabled item.
    item.state = QStyle::State_Selected; // and not enabled
    item.palette.setCurrentColorGroup(QPalette::Disabled);
    item.font = menu->font();
    QImage image(item.rect.size(), QImage::Format_RGB32);
    // The image starts as the background colour, so any kBlock pixel found later was painted by
    // the style.
    image.fill(look::kBackground);
    QPainter painter(&image);
    menu->style()->drawControl(QStyle::CE_MenuItem, &item, &painter, menu);
    painter.end();
    int bar = 0, text = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            bar += QColor(image.pixel(x, y)) == look::kBlock;
            // Only exact colour matches are counted, so antialiased edges of the text do not
            // count.
            text += QColor(image.pixel(x, y)) == look::kDisabledOnBlock;
        }
    // More than half the pixels must be the highlight colour, e.g. over 400 × 2 × TextPixels() / 2
    // of them.
    EXPECT_GT(bar, image.width() * image.height() / 2) << "the highlight";
    EXPECT_GT(text, 20) << "the grey text on it";
    EXPECT_GE(look::ContrastRatio(look::kBlock, look::kDisabledOnBlock), 7.0);
}

TEST(Look, TheCurrentLineIsFramedAndItsNeighboursDimmer)
{
    WindowHarness h;
    QLineEdit *current = h.window.Text2Edit();
    const QPalette &p = current->palette();
    const double brightest = look::ContrastRatio(p.color(QPalette::Text), p.color(QPalette::Base));
    EXPECT_GE(brightest, 7.0);
    for (QLineEdit *neighbour : {h.window.Text1Edit(), h.window.Text3Edit()}) {
        const QPalette &n = neighbour->palette();
        const double dimmer = look::ContrastRatio(n.color(QPalette::Text), n.color(QPalette::Base));
        EXPECT_GE(dimmer, 4.5) << qPrintable(neighbour->objectName());
        // For a current line at 21:1, each neighbour must lie from 4.5 up to just under 15.75.
        EXPECT_LT(dimmer, brightest * 0.75) << qPrintable(neighbour->objectName());
    }
    QStyle *style = current->style();
    EXPECT_GE(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, current), 4);
    // The current line's frame is wider than a neighbour's, as well as at least 4 pixels wide.
    EXPECT_GT(style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, current),
              style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, h.window.Text1Edit()));
    EXPECT_GE(look::ContrastRatio(look::kFrame, p.color(QPalette::Base)), 7.0);

    // The frame as drawn: its colour all round the box, the neighbour's not.
    const QImage shown = current->grab().toImage();
    // Samples the middle of each side one pixel in from the edge: left, top, right and bottom.
    for (const QPoint at : {QPoint(1, shown.height() / 2), QPoint(shown.width() / 2, 1),
                            QPoint(shown.width() - 2, shown.height() / 2), QPoint(shown.width() / 2, shown.height() - 2)})
        EXPECT_EQ(QColor(shown.pixel(at)), look::kFrame) << at.x() << "," << at.y();
    const QImage neighbour = h.window.Text1Edit()->grab().toImage();
    EXPECT_NE(QColor(neighbour.pixel(1, neighbour.height() / 2)), look::kFrame);
}

// The columns of the image that hold the colour, as a count of the widest run.
int WidestRun(const QImage &image, const QColor &colour)
{
    // A column counts if any of its pixels is exactly the colour; the longest run of such columns
    // is returned, e.g. matches at x = 10 to 13 and at x = 40 give 4.
    int widest = 0, run = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            found = QColor(image.pixel(x, y)) == colour;
        run = found ? run + 1 : 0;
        widest = qMax(widest, run);
    }
    return widest;
}

TEST(Look, TheCaretIsWideAndStandsOut)
{
    WindowHarness h;
    QLineEdit *box = h.window.Text2Edit();
    box->setText(QStringLiteral("In the beginning"));
    box->setCursorPosition(3);
    ASSERT_TRUE(box->hasFocus());
    // The style must ask for a caret at least 4 pixels wide, and the grab below shows whether it
    // is drawn that wide.
    EXPECT_GE(box->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, box), 4);
    const QImage shown = box->grab().toImage();
    EXPECT_GE(WidestRun(shown, look::kCaret), 4) << "the caret as drawn";

    // Selects "In the" and moves the caret to position 6, so the caret is drawn at the edge of the
    // block.
    box->setSelection(0, 6);
    const QImage painted = box->grab().toImage();
    EXPECT_GE(WidestRun(painted, look::kCaret), 4) << "the caret beside the block";
    EXPECT_GE(WidestRun(painted, box->palette().color(QPalette::Highlight)), 20) << "the block as drawn";

    const QPalette &p = box->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Highlight, QPalette::HighlightedText})
        EXPECT_GE(look::ContrastRatio(look::kCaret, p.color(role)), 3.0) << "role " << role;
    EXPECT_GE(look::ContrastRatio(look::kCaret, look::kFrame), 3.0);

    // The lines above and below take no typing: no caret there.
    EXPECT_EQ(WidestRun(h.window.Text1Edit()->grab().toImage(), look::kCaret), 0);
}

} // namespace

// The file browser and printing in the real window, driven by real key events.
#include "WindowHarness.h"
#include "speech/Pronunciation.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::WindowHarness;

namespace {

// Expected speech goes through the same speech::SpeakableText the window uses, with its last flag
// off here and on in Dotted, so the tests compare spoken forms rather than raw text.
QString Quick(const QString &text) { return speech::SpeakableText(text, false, false); }
QString Dotted(const QString &text) { return speech::SpeakableText(text, false, true); }

// A window harness plus a temporary tree <root>/books/story.txt, with one drive that points at
// that root.
struct Walk {
    WindowHarness h;
    QTemporaryDir tmp;
    QString root;
    Walk()
    {
        // canonicalPath resolves any symbolic links in the temporary path, so root has the same
        // resolved form as the folder and file names compared later.
        root = QDir(tmp.path()).canonicalPath();
        QDir(root).mkpath(QStringLiteral("books"));
        QFile f(root + QStringLiteral("/books/story.txt"));
        f.open(QIODevice::WriteOnly);
        // Windows line endings; the load test expects the lines back without the carriage returns.
        f.write("Once upon\r\na time\r\n");
        f.close();
        h.v.appDir = root;
        // The lambda captures this, so the drive list stays valid only while this Walk lives; its
        // one drive is root, labelled "<root> test drive".
        h.v.browser.listDrives = [this] { return QList<files::Drive>{{root, root + QStringLiteral(" test drive")}}; };
        // Speech from building the window is dropped, so the first Heard() returns only what the
        // test caused.
        h.voices.spoken.clear();
    }
    // Everything said since the last call, once the heartbeat has spoken what was pending.
    QStringList Heard()
    {
        (void)QTest::qWaitFor([this] { return !h.v.speech.specialSpeechPending; }, 2000);
        QStringList t = h.texts();
        h.voices.spoken.clear();
        return t;
    }
};

TEST(BrowserWindow, WalkFromTheDriveToAFileAndLoadIt)
{
    Walk w;
    qtui::VelnorWindow &win = w.h.window;
    // Menu items are reached by object name and triggered directly, without opening the menu.
    win.MenuAction(QStringLiteral("mnuFleOpen"))->trigger();
    ASSERT_TRUE(win.Drive1()->isVisible());
    EXPECT_TRUE(win.Drive1()->hasFocus());
    EXPECT_EQ(w.Heard(), QStringList{Quick("Type M- to browse My Documents or select a drive and hit enter.")});

    QTest::keyClick(win.Drive1(), Qt::Key_Return);
    EXPECT_TRUE(win.Dir1()->hasFocus());
    // Only the start is compared: "Browsing " is 9 characters, so for a root of "/tmp/ab" the
    // first 16 characters must read "Browsing /tmp/ab"; the root is expected in lower case and the
    // rest of the sentence is not checked.
    EXPECT_EQ(w.Heard().value(0).left(9 + w.root.size()), QStringLiteral("Browsing ") + w.root.toLower());

    QTest::keyClick(win.Dir1(), Qt::Key_Down); // the list's own move, onto "books"
    EXPECT_EQ(win.Dir1()->currentItem()->text(), QStringLiteral("books"));
    EXPECT_EQ(w.Heard(), QStringList{Dotted("books")});

    // Backslash enters the highlighted folder.
    QTest::keyClick(win.Dir1(), Qt::Key_Backslash);
    EXPECT_EQ(w.h.v.browser.Folder(), w.root + QStringLiteral("/books"));
    EXPECT_EQ(w.Heard(), QStringList{QStringLiteral("We are now inn, ") + Dotted("books")});

    QTest::keyClick(win.Dir1(), Qt::Key_Down); // past the last folder, into the files
    EXPECT_TRUE(win.LstFiles()->hasFocus());
    EXPECT_EQ(w.Heard(), QStringList{Quick("Files are below.  Cursor down to browse them, then hit enter to select.")});

    QTest::keyClick(win.LstFiles(), Qt::Key_Down);
    EXPECT_EQ(w.Heard(), QStringList{Quick("story.txt")});

    // Enter: the input box offers the full name; Enter accepts it.
    QString offered;
    // The handler is registered before the Return that brings up the input box; it records the
    // offered text and presses Return in whichever widget has focus in that box.
    fakes::WhenModal([&offered](QWidget *modal) {
        if (auto *edit = modal->findChild<QLineEdit *>())
            offered = edit->text();
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(win.LstFiles(), Qt::Key_Return);
    EXPECT_EQ(offered, w.root + QStringLiteral("/books/story.txt"));
    EXPECT_EQ(w.Heard(), QStringList({Quick("Hit Enter to Open story.txt or type in your own file name and hit enter."),
                                      Quick("Opening file"), Quick("File is loaded")}));
    // The file's first line shows in the current-line box and its second in the box below, with no
    // carriage returns.
    EXPECT_EQ(win.Text2Edit()->text(), QStringLiteral("Once upon"));
    EXPECT_EQ(win.Text3Edit()->text(), QStringLiteral("a time"));
    EXPECT_EQ(w.h.v.files.fileName, w.root + QStringLiteral("/books/story.txt"));
    EXPECT_FALSE(win.Dir1()->isVisible());
    // The streamed message names the expectation if the focus is elsewhere.
    EXPECT_EQ(win.focusWidget(), win.Text2Edit()) << "the focus is back on the current line";
}

TEST(BrowserWindow, UpOnTheFirstFileReturnsToTheFoldersAtTheKeysRelease)
{
    Walk w;
    qtui::VelnorWindow &win = w.h.window;
    // Made after Walk's constructor, so the folder list holds books and then zeta, with zeta last.
    QDir(w.root).mkpath(QStringLiteral("zeta"));
    win.MenuAction(QStringLiteral("mnuFleOpen"))->trigger();
    QTest::keyClick(win.Drive1(), Qt::Key_Return);
    QTest::keyClick(win.Dir1(), Qt::Key_Down);
    QTest::keyClick(win.Dir1(), Qt::Key_Down); // onto "zeta", the last folder
    QTest::keyClick(win.Dir1(), Qt::Key_Down); // into the files
    ASSERT_TRUE(win.LstFiles()->hasFocus());
    // Clears the log so the last check sees only what the Up key caused.
    w.Heard();
    // Press and release are sent apart: the press moves the focus to the folder list, so the
    // release goes to Dir1, and the test expects zeta to be current and spoken once that release
    // has arrived.
    QTest::keyPress(win.LstFiles(), Qt::Key_Up);
    EXPECT_TRUE(win.Dir1()->hasFocus());
    QTest::keyRelease(win.Dir1(), Qt::Key_Up);
    EXPECT_EQ(win.Dir1()->currentItem()->text(), QStringLiteral("zeta"));
    EXPECT_EQ(w.Heard().last(), Dotted("zeta"));
}

TEST(BrowserWindow, PrintingPutsTheTextIntoThePdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The test fails, rather than being skipped, when pdftotext cannot be found.
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils is installed by scripts/deps";
    Walk w;
    const QString pdf = w.tmp.filePath(QStringLiteral("out.pdf"));
    // Printing is sent to this PDF file in the temporary folder.
    w.h.window.SetPrintFile(pdf);
    w.h.v.editor.lines.Append(QStringLiteral("Velnor prints plain text"));
    w.h.v.editor.lines.Append(QStringLiteral("line two of it"));
    w.h.v.editor.GoToLine(1);
    // The next modal box, raised by the print action, is answered with the Y key.
    fakes::AnswerWithKey(Qt::Key_Y);
    w.h.window.MenuAction(QStringLiteral("mnuFilePrint"))->trigger();
    QProcess p;
    // The "-" argument makes pdftotext write the extracted text to standard output.
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    // Allows up to 20 s for the conversion; a timeout fails the test before the text is read.
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Velnor prints plain text"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line two of it"))) << text.toStdString();
}

} // namespace

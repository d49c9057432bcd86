// The spoken file browser against a real folder tree.
#include "KeySim.h"
#include "files/FileNames.h"
#include "speech/Pronunciation.h"

#include <QDir>
#include <QFile>
#include "ByteNamedDir.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>

using fakes::Harness;
using files::KeyBackslash;
using files::KeyDown;
using files::KeyEnter;
using files::KeyEscape;
using files::KeyF8;
using files::KeyM;
using files::KeyShift;
using files::KeyTab;
using files::KeyUp;
using platform::AnswerNo;
using platform::AnswerYes;

namespace {

// Builds a real folder tree in a temporary directory, points the spoken file browser at it, and
// calls the browser's key and click handlers directly, as the window would. BrowserHarness makes
// the tree, one fake drive and a documents folder, and provides helpers that open the browser at a
// folder, move highlights and pick files. Heard flushes a pending special announcement through the
// timer tick, then returns and clears what was spoken, so each check sees only the speech since
// the previous one. A handler that returns true has consumed the key; false leaves the key to the
// list's own movement. Quick and Dotted build expected spoken texts through SpeakableText and
// differ only in its last flag.
QString Quick(const QString &text) { return speech::SpeakableText(text, false, false); }
QString Dotted(const QString &text) { return speech::SpeakableText(text, false, true); }

// Appended straight after 'Browsing' and the folder's name when a drive or the documents folder is
// opened; its leading '. ' ends that sentence.
const char *const kDirHelp =
    ". Hit BackSlash to go deeper into a directory, or hit the Shift key to back out of a directory. "
    "If you are browsing with the keyboard, then you will find the files a few lines below the "
    "directories. But if you are using the mouse, then the files will be on the right. You can hit F8 "
    "any time to hear the whole path name.";

// root/ books/ (story.txt, notes.v1.txt, .hidden), empty/, my.folder/
struct BrowserHarness : Harness {
    // The tree lives under this folder's path for as long as the harness exists.
    fakes::ByteNamedDir tmp;
    QString root;
    files::Browser &b = v.browser;

    BrowserHarness()
    {
        // Resolved with canonicalPath so that root, and every Path built from it, is in the form
        // compared against Folder().
        root = QDir(tmp.path()).canonicalPath();
        v.appDir = root;
        QDir d(root);
        d.mkpath(QStringLiteral("books"));
        d.mkpath(QStringLiteral("empty"));
        d.mkpath(QStringLiteral("my.folder"));
        Write(QStringLiteral("books/story.txt"), "Once upon\r\na time\r\n");
        Write(QStringLiteral("books/notes.v1.txt"), "notes\r\n");
        Write(QStringLiteral("books/.hidden"), "hidden\r\n");
        // One drive, the root itself, with a label the tests look for in the drive list and in
        // what is spoken.
        b.listDrives = [this] { return QList<files::Drive>{{root, root + QStringLiteral(" test drive")}}; };
        // Making books the documents folder is why the browser speaks 'my documents' for books and
        // for paths inside it.
        v.myDocumentsShort = Path(QStringLiteral("books"));
    }
    // Path of an empty string is root plus '/', which is how OpenAt(QString()) opens the root
    // itself.
    QString Path(const QString &rel) const { return root + QLatin1Char('/') + rel; }
    void Write(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(Path(rel));
        // The bytes are written as given, so the CRLF endings reach the file unchanged.
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // What was said, with a pending special announcement spoken by the heartbeat first.
    QStringList Heard()
    {
        // An announcement for the special voice is only spoken at the timer tick, so it is flushed
        // before reading.
        if (v.speech.specialSpeechPending)
            v.Timer1Tick();
        QStringList t = texts();
        // Clearing makes the next Heard report only later speech.
        spoken().clear();
        return t;
    }
    // Opens the browser for Open, walks into folder rel and clears what was said.
    void OpenAt(const QString &rel)
    {
        b.ShowOpenBrowser();
        b.SetPath(Path(rel));
        // Focus goes to the directory list and the announcements so far are discarded, so each
        // test starts silent with Dir1 focused.
        window.dir1.SetFocus();
        Heard();
    }
    // Moves the directory list's highlight as the user's arrow keys do.
    void HighlightDir(int index)
    {
        // The click handler is the one that speaks the newly highlighted entry.
        b.SetDirIndex(index);
        b.Dir1Click();
    }
    void SelectFile(const QString &name)
    {
        // indexOf gives -1 for a name that isn't listed, and an empty name picks the list's
        // trailing empty entry.
        window.lstFiles.index = static_cast<int>(window.lstFiles.items.indexOf(name));
        b.lstFilesClick();
    }
};

TEST(Browser, FirstShowingFocusesTheDriveListAndSetsTheModeLast)
{
    BrowserHarness h;
    h.window.answers.clear();
    h.v.MenuCommand(QStringLiteral("mnuFleOpen"));
    EXPECT_TRUE(h.window.drive1.visible && h.window.dir1.visible && h.window.lstFiles.visible);
    // The first showing puts focus on the drive list, which holds the label from listDrives.
    EXPECT_EQ(h.window.focused, QStringLiteral("Drive1"));
    EXPECT_EQ(h.window.drive1.items, QStringList{h.root + QStringLiteral(" test drive")});
    EXPECT_EQ(h.b.browseMode, QStringLiteral("Open"));
    EXPECT_EQ(h.Heard(), QStringList{Quick("Type M- to browse My Documents or select a drive and hit enter.")});
}

TEST(Browser, DriveEnterOpensTheDriveAndAnnouncesTheFolder)
{
    BrowserHarness h;
    h.b.ShowOpenBrowser();
    h.Heard();
    h.window.drive1.index = 0;
    // Changing the drive selection speaks the drive's label.
    h.b.Drive1Change();
    EXPECT_EQ(h.Heard(), QStringList{Quick(h.root + QStringLiteral(" test drive"))});
    // Enter is consumed: it opens the drive, moves focus to the folder list and announces the
    // lowercased path followed by the help text.
    EXPECT_TRUE(h.b.Drive1KeyDown(KeyEnter));
    EXPECT_EQ(h.b.Folder(), h.root);
    EXPECT_EQ(h.window.focused, QStringLiteral("Dir1"));
    EXPECT_EQ(h.Heard(), QStringList{Quick(QStringLiteral("Browsing ") + h.root.toLower() + QString::fromLatin1(kDirHelp))});
    EXPECT_FALSE(h.b.Drive1KeyDown(KeyDown)) << "the list's own move";
}

TEST(Browser, KeyMGoesToMyDocumentsAndItIsSpokenSo)
{
    BrowserHarness h;
    h.b.ShowOpenBrowser();
    h.Heard();
    // M opens the documents folder, which is books here.
    h.b.Drive1KeyDown(KeyM);
    EXPECT_EQ(h.b.Folder(), h.Path(QStringLiteral("books")));
    EXPECT_EQ(h.Heard(), QStringList{Quick(QStringLiteral("Browsing my documents") + QString::fromLatin1(kDirHelp))});
    // With no Documents folder, the home folder.
    h.v.myDocumentsShort = h.Path(QStringLiteral("missing"));
    h.window.drive1.SetFocus();
    h.b.Drive1KeyDown(KeyM);
    EXPECT_EQ(h.b.Folder(), QDir::homePath());
}

TEST(Browser, DirectoryListEntriesAndIndexes)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    h.b.SetPath(h.root);
    const QStringList items = h.window.dir1.items;
    // Each '/' in the root's path is one level above it: for a root '/tmp/x' that is 2, the
    // entries '/' and 'tmp'.
    const int ancestors = static_cast<int>(QDir(h.root).absolutePath().count(QLatin1Char('/')));
    // The list is the ancestors, the root itself and its three subfolders; for '/tmp/x' that is 2
    // + 1 + 3 = 6 entries.
    ASSERT_EQ(items.size(), ancestors + 1 + 3);
    EXPECT_EQ(items.first(), QStringLiteral("/"));
    EXPECT_EQ(items.mid(ancestors), QStringList({QDir(h.root).dirName(), "books", "empty", "my.folder"}));
    EXPECT_EQ(h.b.DirIndex(), -1) << "the current folder is highlighted";
    EXPECT_EQ(h.b.SubfolderCount(), 3);
    // Negative indexes count upward from the current folder: -1 is the folder itself, -2 its
    // parent and -(ancestors + 1) the '/' entry, which is -3 for '/tmp/x'. Indexes from 0 are
    // subfolders in listed order, so 2 is my.folder.
    EXPECT_EQ(h.b.DirEntryPath(-1), h.root);
    EXPECT_EQ(h.b.DirEntryPath(-2), QFileInfo(h.root).path());
    EXPECT_EQ(h.b.DirEntryPath(-(ancestors + 1)), QStringLiteral("/"));
    EXPECT_EQ(h.b.DirEntryPath(2), h.Path(QStringLiteral("my.folder")));
    // A file path is refused and the current folder is kept.
    EXPECT_FALSE(h.b.SetPath(h.Path(QStringLiteral("books/story.txt")))) << "not a folder";
    EXPECT_EQ(h.b.Folder(), h.root);
}

// The expected text is computed from the harness because some rows depend on the name of the
// temporary root.
struct SpeakRow {
    const char *label;
    int index;
    bool ctrl;
    QString (*expected)(const BrowserHarness &);
};

TEST(Browser, MovingTheHighlightSpeaksTheEntryInTheSpecialVoice)
{
    const SpeakRow rows[] = {
        {"a subfolder, its dots spoken", 2, false, [](const BrowserHarness &) { return Dotted("my.folder"); }},
        {"Ctrl held: the whole path", 0, true,
         [](const BrowserHarness &) { return Dotted("my documents"); }},
        {"an ancestor", -2, false,
         [](const BrowserHarness &h) { return Dotted(QStringLiteral("We are deeper than ") + QFileInfo(QFileInfo(h.root).path()).fileName()); }},
        {"the root is spoken whole", -100, false, [](const BrowserHarness &) { return Dotted("We are deeper than /"); }},
    };
    for (const SpeakRow &r : rows) {
        BrowserHarness h;
        h.OpenAt(QString());
        h.window.ctrlDown = r.ctrl;
        // -100 marks the '/' entry. At the root the list holds ancestors + 4 entries, so -(size -
        // 3) is -(ancestors + 1); for '/tmp/x' that is -(6 - 3) = -3.
        const int index = r.index == -100 ? -(static_cast<int>(h.window.dir1.items.size()) - 3) : r.index;
        h.HighlightDir(index);
        const QStringList heard = h.Heard();
        ASSERT_EQ(heard.size(), 1) << r.label;
        EXPECT_EQ(heard[0], r.expected(h)) << r.label;
        // Heard has already cleared the spoken list.
        EXPECT_EQ(h.spoken().size(), 0u);
        // The entry is spoken in the special voice, and sayDots is false afterwards.
        EXPECT_EQ(h.v.speech.activeVoiceIndex, h.v.speech.specialVoiceIndex) << r.label;
        EXPECT_FALSE(h.v.pronunciation.sayDots) << r.label;
    }
}

TEST(Browser, BackslashAndEnterOpenTheHighlightedFolder)
{
    // Both keys must open the highlighted folder in the same way.
    for (const int key : {KeyBackslash, KeyEnter}) {
        BrowserHarness h;
        h.OpenAt(QString());
        h.HighlightDir(0);
        h.Heard();
        EXPECT_TRUE(h.b.Dir1KeyDown(key));
        EXPECT_EQ(h.b.Folder(), h.Path(QStringLiteral("books")));
        // The files are listed without .hidden and followed by an empty entry.
        EXPECT_EQ(h.window.lstFiles.items, QStringList({"notes.v1.txt", "story.txt", ""})) << "hidden files are not listed";
        EXPECT_EQ(h.Heard(), QStringList{QStringLiteral("We are now inn, ") + Dotted("books")});
    }
}

TEST(Browser, ShiftGoesUpAndTheRootStays)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    EXPECT_TRUE(h.b.Dir1KeyDown(KeyShift));
    EXPECT_EQ(h.b.Folder(), h.root);
    // Going up speaks the name of the folder reached.
    EXPECT_EQ(h.Heard(), QStringList{Dotted(QDir(h.root).dirName())});
    // At '/' there is no parent, so Shift leaves the folder as it is.
    h.b.SetPath(QStringLiteral("/"));
    h.b.Dir1KeyDown(KeyShift);
    EXPECT_EQ(h.b.Folder(), QStringLiteral("/"));
}

TEST(Browser, F8SpeaksTheWholePathAndTabGoesToTheDrives)
{
    BrowserHarness h;
    h.OpenAt(QString());
    h.HighlightDir(0);
    h.Heard();
    // F8 speaks the highlighted folder's path, with books spoken as 'my documents'.
    h.b.Dir1KeyDown(KeyF8);
    EXPECT_EQ(h.Heard(), QStringList{Quick("my documents")});
    h.b.Dir1KeyDown(KeyTab);
    EXPECT_EQ(h.window.focused, QStringLiteral("Drive1"));
}

TEST(Browser, DownPastTheLastFolderEntersTheFileList)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    // -1 is the current folder, and books has no subfolders, so the highlight is already at the
    // end of the list.
    h.HighlightDir(-1);
    h.Heard();
    EXPECT_TRUE(h.b.Dir1KeyDown(KeyDown)) << "no subfolders: -1 is the last entry";
    EXPECT_EQ(h.window.focused, QStringLiteral("lstFiles"));
    // The folder left behind is kept in lastBrowseDir, and no file is highlighted yet.
    EXPECT_EQ(h.b.lastBrowseDir, h.Path(QStringLiteral("books")));
    EXPECT_EQ(h.window.lstFiles.index, -1);
    EXPECT_EQ(h.Heard(), QStringList{Quick("Files are below.  Cursor down to browse them, then hit enter to select.")});
    h.OpenAt(QString());
    // At the root, index 1 is 'empty', with my.folder at 2 still below it.
    h.HighlightDir(1);
    EXPECT_FALSE(h.b.Dir1KeyDown(KeyDown)) << "not the last folder: the list's own move";
}

TEST(Browser, EscapeInTheDirectoryList)
{
    // Each row sets the mode and the answer given to the abort question. lastSaid is what is
    // spoken last, and hidden says whether the browser closes.
    struct Row {
        const char *label;
        QString mode;
        std::deque<int> answers;
        QString lastSaid;
        bool hidden;
    } rows[] = {
        {"Yes aborts", "Open", {AnswerYes}, Quick("aborting Open operation."), true},
        {"No explains", "Open", {AnswerNo}, Quick("Use the Shift Key to back out of a directory."), false},
        {"no mode: nothing", "", {}, QString(), false},
    };
    for (const Row &r : rows) {
        BrowserHarness h;
        h.OpenAt(QString());
        h.b.browseMode = r.mode;
        h.window.answers = r.answers;
        // Escape is consumed whatever the mode.
        EXPECT_TRUE(h.b.Dir1KeyDown(KeyEscape));
        const QStringList heard = h.Heard();
        EXPECT_EQ(heard.isEmpty() ? QString() : heard.last(), r.lastSaid) << r.label;
        // The abort question is only asked when there is a mode.
        if (!r.mode.isEmpty()) {
            EXPECT_EQ(h.window.messages.back().text, QStringLiteral("Abort file Open?")) << r.label;
        }
        EXPECT_EQ(!h.window.dir1.visible, r.hidden) << r.label;
        // Aborting hides the browser and returns focus to the text; otherwise focus stays on the
        // directory list.
        EXPECT_EQ(h.window.focused, r.hidden ? QStringLiteral("Text2") : QStringLiteral("Dir1")) << r.label;
    }
}

TEST(Browser, UpOnTheFirstFileReturnsToTheLastFolderAtKeyRelease)
{
    BrowserHarness h;
    h.OpenAt(QString());
    h.HighlightDir(2);
    // The files are entered from index 2 (my.folder), which is where the later key release
    // returns.
    h.b.Dir1KeyDown(KeyDown);
    h.SelectFile(QStringLiteral(""));
    h.Heard();
    h.window.lstFiles.index = 0;
    // Up on the first file is consumed: focus goes back to the folders, and selectLastDirOnKeyUp
    // defers setting the highlight until the key is released.
    EXPECT_TRUE(h.b.lstFilesKeyDown(KeyUp));
    EXPECT_EQ(h.window.focused, QStringLiteral("Dir1"));
    EXPECT_TRUE(h.b.selectLastDirOnKeyUp);
    h.Heard();
    // The first release restores index 2 and speaks it, then clears the flag.
    h.b.Dir1KeyUp(KeyUp);
    EXPECT_EQ(h.b.DirIndex(), 2);
    EXPECT_EQ(h.Heard(), QStringList{Dotted("my.folder")});
    EXPECT_FALSE(h.b.selectLastDirOnKeyUp);
    h.b.Dir1KeyUp(KeyUp);
    EXPECT_TRUE(h.Heard().isEmpty()) << "only the first release";
}

TEST(Browser, FileListKeys)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    h.b.Dir1KeyDown(KeyDown);
    h.Heard();
    h.SelectFile(QStringLiteral("story.txt"));
    // Clicking a file speaks its name in the quick form.
    EXPECT_EQ(h.Heard(), QStringList{Quick("story.txt")});
    h.SelectFile(QString());
    EXPECT_TRUE(h.Heard().isEmpty()) << "the empty entry is not spoken";
    h.SelectFile(QStringLiteral("story.txt"));
    h.Heard();
    // Up from an entry that is not the first, and Down, are left to the list's own moves.
    EXPECT_FALSE(h.b.lstFilesKeyDown(KeyUp)) << "not the first entry";
    EXPECT_FALSE(h.b.lstFilesKeyDown(KeyDown));
    h.b.lstFilesKeyDown(KeyF8);
    // F8 speaks the folder and the file, again with books spoken as 'my documents'.
    EXPECT_EQ(h.Heard(), QStringList{Quick("my documents/story.txt")});
    // Shift in the file list goes up one folder and back to the directory list.
    h.b.lstFilesKeyDown(KeyShift);
    EXPECT_EQ(h.b.Folder(), h.root);
    EXPECT_EQ(h.window.focused, QStringLiteral("Dir1"));
    h.b.lstFilesKeyDown(KeyTab);
    EXPECT_EQ(h.window.focused, QStringLiteral("Drive1"));
}

// One way of finishing the Open dialog: the folder and file picked, the name typed into the input
// box, what the box should show, and the file name that results.
struct ChooseRow {
    const char *label;
    QString folder;
    QString entry;
    QString typed;
    QString prompt;       // {dir} is the folder's path
    QString defaultText;  // {dir} likewise
    QString fileName;     // empty: unchanged
    // Whether 'File is loaded' is expected as the last thing spoken.
    bool loaded;
};

TEST(Browser, ChoosingAFileToOpen)
{
    const ChooseRow rows[] = {
        {"the file as offered", "books", "story.txt", "{dir}/story.txt",
         "Hit Enter to Open story.txt or type in your own file name and hit enter.", "{dir}/story.txt",
         "{dir}/story.txt", true},
        {"a typed name joins the folder", "books", "story.txt", "notes.v1.txt",
         "Hit Enter to Open story.txt or type in your own file name and hit enter.", "{dir}/story.txt",
         "{dir}/notes.v1.txt", true},
        {"the empty entry of a folder with files", "books", "", "{dir}/story.txt",
         "Hit Enter to Open  or type in your own file name and hit enter.", "{dir}/", "{dir}/story.txt", true},
        {"a folder without files", "empty", "", "x.txt",
         "Please type a file name and hit enter to Open your file within the {dir} directory.", "{dir}/",
         "", false}, // a name that cannot be loaded is not taken
        {"cancelled", "books", "story.txt", "", "Hit Enter to Open story.txt or type in your own file name and hit enter.",
         "{dir}/story.txt", "", false},
    };
    for (const ChooseRow &r : rows) {
        BrowserHarness h;
        h.OpenAt(r.folder);
        // Set after OpenAt so that the Enter below opens a file rather than saving or recording.
        h.b.browseMode = QStringLiteral("Open");
        h.b.Dir1KeyDown(KeyDown);
        h.SelectFile(r.entry);
        h.Heard();
        const QString dir = h.Path(r.folder);
        // Replaces {dir} with the folder's full path; for example, '{dir}/story.txt' becomes root
        // + '/books/story.txt'.
        auto fill = [&dir](QString s) { return s.replace(QLatin1String("{dir}"), dir); };
        // The input box returns this text as if it had been typed, and an empty text cancels.
        h.window.typed = {fill(r.typed)};
        EXPECT_TRUE(h.b.lstFilesKeyDown(KeyEnter));
        // The prompt, as the input box records it, ends in '| '.
        EXPECT_EQ(h.window.inputPrompts, QStringList{fill(r.prompt) + QStringLiteral("| ")}) << r.label;
        EXPECT_EQ(h.window.inputDefaults, QStringList{fill(r.defaultText)}) << r.label;
        EXPECT_EQ(h.v.files.fileName, fill(r.fileName)) << r.label;
        const QStringList heard = h.Heard();
        EXPECT_EQ(heard.first(), Quick(fill(r.prompt))) << r.label;
        if (r.loaded) {
            EXPECT_EQ(heard.last(), Quick("File is loaded")) << r.label;
        }
        // A cancelled box speaks the abort last.
        if (r.typed.isEmpty()) {
            EXPECT_EQ(heard.last(), Quick("aborting Open operation.")) << r.label;
        }
        // Whatever the outcome, the browser closes and the text gets focus.
        EXPECT_FALSE(h.window.lstFiles.visible) << r.label;
        EXPECT_EQ(h.window.focused, QStringLiteral("Text2")) << r.label;
    }
}

TEST(Browser, TheFileNameIsEchoedAsItIsTyped)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    h.b.browseMode = QStringLiteral("Open");
    h.b.Dir1KeyDown(KeyDown);
    h.SelectFile(QStringLiteral("story.txt"));
    QStringList heardInBox;
    // Runs inside the input box: keys typed there go through the box's own key handling, so the
    // echo is heard before the name is submitted.
    h.window.onInputBox = [&] {
        h.Heard();
        for (const QChar c : QStringLiteral("notes.v1"))
            fakes::PressInInputBox(h, fakes::Typed(c));
        fakes::PressInInputBox(h, {editor::VkLeft});
        heardInBox = h.Heard();
        // The box's text is replaced with the full name before Return, so the file opened does not
        // depend on the echoed keystrokes.
        h.window.inputBox.SetText(QStringLiteral("notes.v1.txt"));
        fakes::PressInInputBox(h, {editor::VkReturn});
    };
    EXPECT_TRUE(h.b.lstFilesKeyDown(KeyEnter));
    // The typed word starts at the caret, after the name the box was filled with.
    EXPECT_EQ(heardInBox, (QStringList{Quick("notes."), Quick("1")}));
    // A relative name is joined to the browsed folder.
    EXPECT_EQ(h.v.files.fileName, h.Path(QStringLiteral("books/notes.v1.txt")));
}

// Names that are not UTF-8 (a file from an old Latin-1 system): listed, heard as their letters,
// and opened by their own bytes, in a folder whose name is not UTF-8 either.
TEST(Browser, ANameThatIsNotUtf8IsListedSpokenAndOpened)
{
    BrowserHarness h;
    // The raw bytes of books' path, to which the raw-byte names below are appended.
    const QByteArray books = QFile::encodeName(h.Path(QStringLiteral("books")));
    const QString folderName = files::NameFromBytes("Lettres \xE0 lire");
    const QString fileName = files::NameFromBytes("caf\xE9.txt");
    // The folder is made under a plain name through Qt and then renamed with the C library, so its
    // name on disk is exactly the bytes given.
    ASSERT_TRUE(QDir().mkdir(h.Path(QStringLiteral("books/inner"))));
    ASSERT_EQ(::rename(QFile::encodeName(h.Path(QStringLiteral("books/inner"))).constData(),
                       (books + "/Lettres \xE0 lire").constData()),
              0);
    const QString folder = h.Path(QStringLiteral("books/")) + folderName;
    // The file is likewise created with fopen on raw bytes, not through a QString name.
    FILE *f = std::fopen((books + "/Lettres \xE0 lire/caf\xE9.txt").constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Un caf\xE9\r\n", f);
    std::fclose(f);

    h.OpenAt(QStringLiteral("books"));
    // The new folder is books' only subfolder, so it is both the last entry and index 0.
    EXPECT_EQ(h.window.dir1.items.mid(h.window.dir1.items.size() - 1), QStringList{folderName});
    h.HighlightDir(0);
    EXPECT_EQ(h.Heard(), QStringList{Quick(QStringLiteral("Lettres \u00e0 lire"))});
    h.b.Dir1KeyDown(KeyEnter);
    EXPECT_EQ(h.b.Folder(), folder);
    // The file is listed under the name NameFromBytes gives, followed by the trailing empty entry.
    EXPECT_EQ(h.window.lstFiles.items, QStringList({fileName, QString()}));
    h.Heard();
    h.b.browseMode = QStringLiteral("Open");
    h.b.Dir1KeyDown(KeyDown);
    h.Heard();
    h.SelectFile(fileName);
    EXPECT_EQ(h.Heard(), QStringList{Quick(QStringLiteral("caf\u00e9.txt"))});
    h.window.typed = {folder + QLatin1Char('/') + fileName}; // the name as offered
    h.b.lstFilesKeyDown(KeyEnter);
    // Loading succeeds with the name as listed, and that name is kept as the file name.
    EXPECT_EQ(h.Heard().last(), Quick("File is loaded"));
    EXPECT_EQ(h.v.files.fileName, folder + QLatin1Char('/') + fileName);
    EXPECT_EQ(h.v.editor.lines.Line(1), QStringLiteral("Un caf\u00e9")) << "the text itself is Windows-1252";
}

TEST(Browser, AMistypedNameToOpenLeavesTheEditsGoingToTheirOwnFile)
{
    BrowserHarness h;
    // Each call opens books, picks story.txt and then submits the given name.
    const auto open = [&h](const QString &typed) {
        h.OpenAt(QStringLiteral("books"));
        h.b.Dir1KeyDown(KeyDown);
        h.SelectFile(QStringLiteral("story.txt"));
        h.window.typed = {typed};
        h.b.lstFilesKeyDown(KeyEnter);
    };
    open(QStringLiteral("story.txt"));
    ASSERT_EQ(h.v.files.fileName, h.Path(QStringLiteral("books/story.txt")));
    h.window.text2.text = QStringLiteral("Once upon, edited");
    // The misspelt name fails to load, and the missing file is reported.
    open(QStringLiteral("stroy.txt"));
    EXPECT_EQ(h.Heard().last(), speech::FixPronunciation(QStringLiteral("I can't find the file called ") +
                                                         h.Path(QStringLiteral("books/stroy.txt"))));
    // The save gets Yes to each of its two queued questions.
    h.window.answers = {AnswerYes, AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    QFile story(h.Path(QStringLiteral("books/story.txt")));
    ASSERT_TRUE(story.open(QIODevice::ReadOnly));
    EXPECT_EQ(story.readAll(), QByteArray("Once upon, edited\r\na time\r\n"));
    EXPECT_FALSE(QFile::exists(h.Path(QStringLiteral("books/stroy.txt"))));
}

TEST(Browser, SaveAsWritesTheChosenNameAndAsksOverAnExistingFile)
{
    BrowserHarness h;
    h.SetLines({QStringLiteral("fresh")});
    // The save browser is opened directly on books, and the typed relative name is joined to that
    // folder.
    h.b.ShowSaveAsBrowser();
    h.b.SetPath(h.Path(QStringLiteral("books")));
    h.window.dir1.SetFocus();
    h.b.Dir1KeyDown(KeyDown);
    h.SelectFile(QStringLiteral("story.txt"));
    h.window.typed = {QStringLiteral("copy.txt")};
    h.b.lstFilesKeyDown(KeyEnter);
    QFile copy(h.Path(QStringLiteral("books/copy.txt")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The new text is written with a bare LF ending.
    EXPECT_EQ(copy.readAll(), QByteArray("fresh\n"));
    EXPECT_EQ(h.v.files.fileName, h.Path(QStringLiteral("books/copy.txt")));

    // Onto an existing file: No keeps the file and the name it was last written under.
    h.b.ShowSaveAsBrowser();
    EXPECT_EQ(h.window.focused, QStringLiteral("Dir1")) << "the remembered folder";
    h.b.Dir1KeyDown(KeyDown);
    h.SelectFile(QStringLiteral("story.txt"));
    h.window.typed = {h.Path(QStringLiteral("books/story.txt"))};
    // The overwrite question is answered No.
    h.window.answers = {AnswerNo};
    h.b.lstFilesKeyDown(KeyEnter);
    EXPECT_EQ(h.window.messages.back().text, QStringLiteral("The file called ") + h.Path(QStringLiteral("books/story.txt")) +
                                                 QStringLiteral(" already exists, would you like to overwrite it?"));
    // Refusing keeps the file name from the previous save and leaves story.txt with the bytes the
    // harness wrote.
    EXPECT_EQ(h.v.files.fileName, h.Path(QStringLiteral("books/copy.txt")));
    QFile story(h.Path(QStringLiteral("books/story.txt")));
    story.open(QIODevice::ReadOnly);
    EXPECT_EQ(story.readAll(), QByteArray("Once upon\r\na time\r\n"));
}

TEST(Browser, RecordModeChoosesTheFolder)
{
    // A name longer than a file name may be is cut to the file system's 255 bytes.
    const QString longName = QString(260, QLatin1Char('s'));
    // Each row is a loaded file name and the recordings subfolder it should produce: 'MP3' plus
    // the file's base name, 'MP3' alone when no file is loaded, and for the 260-character name
    // 'MP3' plus 252 characters, 255 in all.
    const std::pair<QString, QString> rows[] = {{QStringLiteral("/books/story.txt"), QStringLiteral("MP3story.txt")},
                                                {QString(), QStringLiteral("MP3")},
                                                {QStringLiteral("/books/") + longName,
                                                 QStringLiteral("MP3") + longName.left(252)}};
    for (const auto &[fileName, name] : rows) {
        BrowserHarness h;
        h.v.files.fileName = fileName;
        h.b.ShowBrowser(QStringLiteral("Record"));
        h.b.SetPath(h.Path(QStringLiteral("empty")));
        // In Record mode the file list holds a single entry, which chooses the folder.
        EXPECT_EQ(h.window.lstFiles.items, QStringList{QStringLiteral("Click here or hit enter to choose this directory.")});
        EXPECT_EQ(h.Heard().last(), Quick("Hit enter here if you want this directory for your soundfiles."));
        h.window.dir1.SetFocus();
        h.b.Dir1KeyDown(KeyDown);
        h.window.answers = {platform::AnswerOk};
        // Enter on that entry creates the subfolder and confirms in a message box, which is
        // answered Ok.
        h.b.lstFilesKeyDown(KeyEnter);
        EXPECT_EQ(h.v.recorder.recordingDir, h.Path(QStringLiteral("empty/") + name));
        EXPECT_TRUE(QFileInfo(h.v.recorder.recordingDir).isDir());
        EXPECT_EQ(h.window.messages.back().text,
                  QStringLiteral("You have selected ") + h.Path(QStringLiteral("empty")) +
                      QStringLiteral(" as the location for your sound recordings. You will find your sound recordings in a subdirectory there called ") +
                      name);
        EXPECT_FALSE(h.window.dir1.visible);
    }
}

TEST(Browser, AModeWithoutOpenSaveOrRecordAborts)
{
    BrowserHarness h;
    h.OpenAt(QStringLiteral("books"));
    // With no mode, Enter in the files takes none of the Open, Save or Record paths and aborts.
    h.b.browseMode.clear();
    h.b.Dir1KeyDown(KeyDown);
    h.b.lstFilesKeyDown(KeyEnter);
    // The empty mode leaves a double space where its name would go.
    EXPECT_EQ(h.Heard().last(), Quick("aborting  operation."));
    // No input box was shown.
    EXPECT_TRUE(h.window.inputPrompts.isEmpty());
    EXPECT_FALSE(h.window.lstFiles.visible);
}

} // namespace

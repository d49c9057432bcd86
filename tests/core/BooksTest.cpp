// Books opened as documents: which files are books, loading one through the book reader, what a
// bad book leaves behind, saving a book as text, and its chapter and language marks.
#include "FakeBookReader.h"
#include "Harness.h"
#include "KeySim.h"
#include "files/BookFormats.h"
#include "speech/Pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using fakes::Harness;
using platform::BookFormat;

namespace {

// Builds the expected form of a short status message by passing it through speech::SpeakableText
// with both flags false, so expectations match what the program actually hands to speech rather
// than the raw wording.
QString Quick(const QString &text) { return speech::SpeakableText(text, false, false); }
// Builds the expected form of an error or notice sentence through speech::FixPronunciation; the
// tests compare the last spoken text against this, not against the plain sentence.
QString System(const QString &text) { return speech::FixPronunciation(text); }

// The reader's error text is expected back unchanged as loadError, so the same constant serves
// both as the fake reader's input and as the expectation in the bad-book table.
const char *const kDrm = "This book is locked with DRM, and Velnor cannot read it.";
const char *const kNoText = "This PDF has no text, only page images.";

// One SniffFormat case: the first bytes of a file, its name, the format expected and whether a
// non-empty error is expected.
struct SniffRow {
    const char *label;
    QByteArray head;
    const char *name;
    BookFormat format;
    bool error;
};

TEST(SniffFormat, ContentFirstWithTheNameAsAHint)
{
    // Four signature bytes, then 26 zero bytes, then the mimetype entry, so "mimetype" starts at
    // offset 4 + 26 = 30.
    const QByteArray epub = QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0') + "mimetypeapplication/epub+zip";
    // The same signature with 40 filler bytes and no mimetype at offset 30, so only a .epub name
    // can make it a book.
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(40, 'z');
    const SniffRow rows[] = {
        {"an EPUB by its mimetype, whatever its name", epub, "book.zip", BookFormat::Epub, false},
        {"a .txt file is text even when it is an EPUB", epub, "book.txt", BookFormat::Text, false},
        {"a PDF by its header", "%PDF-1.5\n", "scan", BookFormat::Pdf, false},
        {"a PDF header after some junk, named .pdf", QByteArray(100, ' ') + "%PDF-1.4", "a.Pdf", BookFormat::Pdf, false},
        {"a PDF header after some junk, not named .pdf", QByteArray(100, ' ') + "%PDF-1.4", "a.bin", BookFormat::Text, false},
        {"a PDF header past the first kilobyte of a .pdf", QByteArray(1100, ' ') + "%PDF-1.4", "a.pdf", BookFormat::Text, true},
        {"a note that mentions %PDF- is a note", "Files begin with %PDF-1.7, see.\n", "notes.md", BookFormat::Markdown, false},
        {"a file with no extension that mentions %PDF-", "# %PDF-1.7\n", "README", BookFormat::Text, false},
        {"a page that mentions %PDF-", "<html><p>%PDF-1.7</p>", "p.html", BookFormat::Html, false},
        {"a .txt file that starts like a PDF is text", "%PDF-1.5\n", "notes.TXT", BookFormat::Text, false},
        {"HTML by its doctype", "\xEF\xBB\xBF  <!DOCTYPE html><p>x", "page", BookFormat::Html, false},
        {"XHTML after an XML declaration and a comment", "<?xml version='1.0'?>\n<!-- c -->\n<html>", "x.xml",
         BookFormat::Html, false},
        {"HTML by its name when the markup starts late", "Hello <b>there</b>", "page.htm", BookFormat::Html, false},
        {"Markdown by its name only", "# Title\n", "notes.md", BookFormat::Markdown, false},
        {"a heading in a text file stays text", "# Title\n", "notes", BookFormat::Text, false},
        {"a zip named .epub is read as one (and checked)", zip, "a.epub", BookFormat::Epub, false},
        {"text named .epub claims a format it is not", "just text", "a.epub", BookFormat::Text, true},
        {"text named .pdf claims a format it is not", "just text", "a.pdf", BookFormat::Text, true},
        {"a plain zip is not a book", zip, "a.zip", BookFormat::Text, false},
        {"nothing at all", "", "empty", BookFormat::Text, false},
        {"an empty Markdown note is an empty text", "", "new.md", BookFormat::Text, false},
        {"an empty web page is an empty text", "", "new.html", BookFormat::Text, false},
        {"an empty .epub is no EPUB", "", "new.epub", BookFormat::Text, true},
        {"an empty .pdf is no PDF", "", "new.pdf", BookFormat::Text, true},
    };
    // Rows are checked independently, and each label is streamed into the failure message so a
    // failing row can be identified. Only whether an error is present is compared, never its
    // wording.
    for (const SniffRow &r : rows) {
        const files::Sniffed s = files::SniffFormat(r.head, QString::fromUtf8(r.name));
        EXPECT_EQ(s.format, r.format) << r.label;
        EXPECT_EQ(!s.error.isEmpty(), r.error) << r.label;
    }
}

// A started Velnor with the fake book reader and a temporary folder.
struct BookHarness : Harness {
    // The fake reader whose book the tests fill in before opening; it also records the formats it
    // was asked for and the bytes it was given.
    fakes::FakeBookReader books;
    // Every file a test makes lives here, and QTemporaryDir removes the folder when the harness is
    // destroyed.
    QTemporaryDir dir;

    // Sets up a five-line book with chapter marks on the second and fourth lines and a French
    // passage on the fifth, which the tests change before calling Open when they need other
    // content.
    BookHarness()
    {
        // Must be set before any Open, since loading a book goes through v.bookReader.
        v.bookReader = &books;
        books.book.lines = {QStringLiteral("My Book"), QStringLiteral("Chapter One Begins"),
                            QStringLiteral("It was a dark night."), QStringLiteral("Second part"),
                            QStringLiteral("Il pleuvait. It rained.")};
        books.book.info = {QStringLiteral("My Book"), QStringLiteral("A. Writer"), QStringLiteral("en")};
        books.book.chapterLines = {1, 3};
        // The span on index 4 starts at 0 and is 12 characters long, which covers exactly "Il
        // pleuvait." (the 12 characters I, l, space, p, l, e, u, v, a, i, t and the stop).
        books.book.languages = {{4, {0, 12, QStringLiteral("fr")}}};
    }
    // Writes the bytes to a new file in the temporary folder and returns its full path for Open.
    QString Make(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened yields the marker "<missing>", so a missing file never compares
    // equal to expected content, not even to empty content.
    QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Reads the open book with the recorder on, into WAV files; the names of the files made.
    QStringList RecordAsWave()
    {
        // The recordings are kept under the temporary folder, so they disappear along with the
        // harness.
        v.recorder.recordingDir = dir.filePath(QStringLiteral("MP3b.epub"));
        // Makes the recorder write WAV files, which is why the expected names end in .wav.
        v.recorder.recordWave = true;
        QStringList names;
        // When RecordReading reports false, this marker makes the returned list compare unequal,
        // instead of the test passing on whatever files happened to be made.
        if (!RecordReading(200))
            names << QStringLiteral("<still reading>");
        // Only file names are kept, so the expectations do not depend on where the temporary
        // folder is.
        for (const QString &path : v.recorder.fileSet.soundFiles)
            names << QFileInfo(path).fileName();
        return names;
    }
    // Opens a file as the browser does: the document takes its name when it loads.
    bool Open(const QString &path)
    {
        // fileName is set only after a successful load. A failed or cancelled load therefore keeps
        // the previous name, as the bad-book tests require.
        const bool ok = v.files.LoadFile(path);
        if (ok)
            v.files.fileName = path;
        return ok;
    }
};

// Opens a file whose bytes sniff as PDF, so it reaches the fake reader. It then checks that the
// reader's lines and metadata become the document and that a later plain text file clears all of
// it.
TEST(LoadBook, TheBooksLinesBecomeTheDocumentWithItsMetadata)
{
    BookHarness h;
    // The PDF header at offset 0 is enough for sniffing; the rest of the bytes are not examined by
    // the fake.
    const QString path = h.Make(QStringLiteral("story.pdf"), "%PDF-1.4 pretend");
    ASSERT_TRUE(h.Open(path));
    // Exactly one call to the reader, and it was asked for PDF.
    ASSERT_EQ(h.books.formats, std::vector<BookFormat>{BookFormat::Pdf});
    // The reader is given the file's whole content, not just the head that sniffing looked at.
    EXPECT_EQ(h.books.read.front(), QByteArray("%PDF-1.4 pretend")) << "the reader gets the whole file";
    EXPECT_EQ(h.Lines(), h.books.book.lines);
    EXPECT_EQ(h.v.book.title, QStringLiteral("My Book"));
    EXPECT_EQ(h.v.book.author, QStringLiteral("A. Writer"));
    EXPECT_EQ(h.v.book.language, QStringLiteral("en"));
    EXPECT_EQ(h.v.files.bookPath, path);
    EXPECT_TRUE(h.texts().contains(Quick(QStringLiteral("File is loaded"))));
    // "My Book" is both the book's title and its first line.
    EXPECT_EQ(h.window.text2.text, QStringLiteral("My Book"));
    // A document just loaded from a book counts as unedited, so closing it asks nothing.
    EXPECT_FALSE(h.v.files.HasUnsavedEdits()) << "a book just opened has nothing to lose";

    // A text file opened next is no book.
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("plain.txt"), "one\ntwo\n")));
    // Opening a plain text file clears the book metadata and the book path left from the previous
    // load.
    EXPECT_EQ(h.v.book.title, QString());
    EXPECT_EQ(h.v.files.bookPath, QString());
    EXPECT_FALSE(h.v.editor.lines.StartsChapter(2));
    // The count is still the one call from the PDF, so the text load never reached the reader.
    EXPECT_EQ(h.books.formats.size(), 1u) << "text never goes through the book reader";
}

// Opens a book, then starts a new document and checks that the book's metadata and path are
// cleared.
TEST(LoadBook, ANewDocumentIsNoBook)
{
    BookHarness h;
    // Sniffs as EPUB from its signature and its .epub name.
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4) + "zip")));
    // Two answers queued in order for whatever questions NewDocument asks.
    h.window.answers = {platform::AnswerYes, platform::AnswerNo};
    h.v.files.NewDocument();
    EXPECT_EQ(h.v.book.title, QString());
    EXPECT_EQ(h.v.files.bookPath, QString());
}

struct BadRow {
    const char *label;
    const char *name;
    QByteArray bytes;
    QString readerError; // what the reader says; empty: the sniffing refuses it first
    const char *spoken;
};

TEST(LoadBook, ABadBookIsOneSpokenSentenceAndChangesNothing)
{
    const BadRow rows[] = {
        {"DRM", "locked.epub", QByteArray("PK\x03\x04", 4), QString::fromLatin1(kDrm), kDrm},
        {"scanned pages", "scan.pdf", "%PDF-1.7", QString::fromLatin1(kNoText), kNoText},
        {"a broken zip", "broken.epub", QByteArray("PK\x03\x04", 4), QStringLiteral("This book is damaged, and Velnor cannot read it."),
         "This book is damaged, and Velnor cannot read it."},
        {"text that claims to be an EPUB", "fake.epub", "hello", QString(),
         "This file is named as an EPUB book, but it is not one, and Velnor cannot read it."},
        {"text that claims to be a PDF", "fake.pdf", "hello", QString(),
         "This file is named as a PDF, but it is not one, and Velnor cannot read it."},
    };
    for (const BadRow &r : rows) {
        BookHarness h;
        const QString before = h.Make(QStringLiteral("before.txt"), "kept one\nkept two\n");
        ASSERT_TRUE(h.Open(before));
        h.v.editor.GoToLine(2);
        // Clears the default book so the fake returns no lines, only the row's error.
        h.books.book = {};
        h.books.book.error = r.readerError;
        // Clearing the spoken record means texts().last() below comes from this load alone.
        h.spoken().clear();
        EXPECT_FALSE(h.Open(h.Make(QString::fromLatin1(r.name), r.bytes))) << r.label;
        EXPECT_EQ(h.Lines(), QStringList({"kept one", "kept two"})) << r.label;
        EXPECT_EQ(h.v.editor.currentLine, 2) << r.label;
        EXPECT_EQ(h.v.files.fileName, before) << r.label;
        EXPECT_EQ(h.v.files.bookPath, QString()) << r.label;
        EXPECT_EQ(h.v.files.loadError, QString::fromLatin1(r.spoken)) << r.label;
        // The failure is spoken through FixPronunciation, as a single sentence.
        EXPECT_EQ(h.texts().last(), System(QString::fromLatin1(r.spoken))) << r.label;
        // The loading flag must be cleared on failure too, or keys would keep getting the loading
        // answer.
        EXPECT_FALSE(h.v.files.loading) << r.label;
    }
}

struct EmptyRow {
    const char *name;
    QByteArray bytes;
    bool opens;   // as an empty document
    bool asBook;  // through the book reader (else as the empty text file it is)
};

// Empty .md, .markdown and .html files open as empty text without the reader. Front matter only,
// or a head only, goes through the reader and opens empty but stays a book. An .epub or .pdf with
// no lines is refused with the no-text sentence.
TEST(LoadBook, ANoteOrPageWithNothingToReadOpensEmpty)
{
    const char *const noText = "This book has no text to read.";
    const EmptyRow rows[] = {
        {"new.md", "", true, false},
        {"new.markdown", "", true, false},
        {"new.html", "", true, false},
        {"front.md", "---\ntitle: Only Front Matter\n---\n", true, true},
        {"bare.html", "<html><head><title>T</title></head></html>", true, true},
        {"empty.epub", QByteArray("PK\x03\x04", 4) + "zip", false, true},
        {"empty.pdf", "%PDF-1.4", false, true},
    };
    for (const EmptyRow &r : rows) {
        BookHarness h;
        ASSERT_TRUE(h.Open(h.Make(QStringLiteral("before.txt"), "kept one\nkept two\n")));
        // A reader result with no lines, but with a title set, so the test can show that the title
        // alone is not displayed.
        h.books.book = {}; // the reader finds nothing to read
        h.books.book.info.title = QStringLiteral("Only Front Matter");
        const QString path = h.Make(QString::fromLatin1(r.name), r.bytes);
        h.spoken().clear();
        EXPECT_EQ(h.Open(path), r.opens) << r.name;
        // One reader call for the rows that go through it, none for the empty text files.
        EXPECT_EQ(h.books.formats.size(), r.asBook ? 1u : 0u) << r.name;
        if (r.opens) {
            EXPECT_EQ(h.v.editor.lines.Count(), 0) << r.name;
            EXPECT_EQ(h.v.files.fileName, path) << r.name;
            EXPECT_EQ(h.v.files.loadError, QString()) << r.name;
            // The display is blanked rather than left showing the previous document.
            EXPECT_EQ(h.window.text2.text, QString()) << r.name << ": the previous lines are not shown";
            EXPECT_TRUE(h.texts().contains(Quick(QStringLiteral("File is loaded")))) << r.name;
            // A note with front matter stays a book: its file is never written into.
            EXPECT_EQ(h.v.files.bookPath, r.asBook ? path : QString()) << r.name;
        } else {
            EXPECT_EQ(h.Lines(), QStringList({"kept one", "kept two"})) << r.name;
            EXPECT_EQ(h.v.files.loadError, QString::fromLatin1(noText)) << r.name;
            EXPECT_EQ(h.texts().last(), System(QString::fromLatin1(noText))) << r.name;
        }
    }
}

TEST(LoadBook, EscapeWhileABookIsReadKeepsThePreviousDocument)
{
    BookHarness h;
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("before.txt"), "kept\n")));
    h.books.parts = 5;
    int pumps = 0;
    h.window.onProcessEvents = [&] {
        // On the second pass the load must still be running; cancelling here stands in for Escape.
        if (++pumps == 2) {
            EXPECT_TRUE(h.v.files.loading) << "keys are answered with Still loading meanwhile";
            h.v.files.CancelLoad();
        }
    };
    // A cancelled load reports failure, so Open keeps the old file name.
    EXPECT_FALSE(h.Open(h.Make(QStringLiteral("long.pdf"), "%PDF-1.4")));
    // Removes the hook so later event processing does not run the check or cancel again.
    h.window.onProcessEvents = nullptr;
    EXPECT_EQ(h.Lines(), QStringList({"kept"}));
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("Loading stopped. Your document is as it was.")));
}

// Saving a book asks for a text file name beside it. Escape writes nothing, and the accepted name
// receives the lines as edited. Later saves go to that text without asking, and the book's own
// bytes never change.
TEST(SaveBook, CtrlSAsksForATextFileBesideTheBookAndNeverWritesIntoIt)
{
    BookHarness h;
    const QByteArray original("%PDF-1.4 the book itself");
    const QString path = h.Make(QStringLiteral("story.pdf"), original);
    ASSERT_TRUE(h.Open(path));
    h.v.editor.lines.Replace(3, QStringLiteral("It was a stormy night."));
    // The offered name is the book's base name with .txt, in the book's own folder.
    const QString offered = h.dir.filePath(QStringLiteral("story.txt"));

    // Escape in the name box: nothing is written anywhere.
    h.v.files.SaveDocument();
    // With nothing typed, the name box is cancelled, after offering exactly the one default.
    ASSERT_EQ(h.window.inputDefaults, QStringList({offered}));
    EXPECT_FALSE(QFile::exists(offered));

    // The offered name taken: the lines as shown, as UTF-8 text.
    h.window.typed = {offered};
    h.v.files.SaveDocument();
    // The book file keeps its original bytes.
    EXPECT_EQ(h.Bytes(path), original);
    // Each line ends in "\n", the last one included.
    EXPECT_EQ(h.Bytes(offered), QByteArray("My Book\nChapter One Begins\nIt was a stormy night.\nSecond part\n"
                                           "Il pleuvait. It rained.\n"));
    EXPECT_EQ(h.v.files.fileName, offered);

    // From now on the document is that text file: Save writes it without asking a name.
    h.v.editor.lines.Replace(1, QStringLiteral("My Own Book"));
    // A queued yes for a question this save may ask; the name box itself is not shown again.
    h.window.answers = {platform::AnswerYes};
    h.v.files.SaveDocument();
    // Still two name prompts in total, so this third save asked for no name.
    EXPECT_EQ(h.window.inputDefaults.size(), 2);
    EXPECT_TRUE(h.Bytes(offered).startsWith("My Own Book\n"));
    EXPECT_EQ(h.Bytes(path), original);
}

// Typing the book's own path as the text name is refused even with a yes queued, and the book's
// bytes stay as they were.
TEST(SaveBook, TheBooksOwnNameIsRefused)
{
    BookHarness h;
    const QString path = h.Make(QStringLiteral("story.epub"), QByteArray("PK\x03\x04", 4) + "the book");
    ASSERT_TRUE(h.Open(path));
    h.window.typed = {path};
    h.window.answers = {platform::AnswerYes}; // would agree to overwrite, were it asked
    h.v.files.SaveDocument();
    EXPECT_EQ(h.Bytes(path), QByteArray("PK\x03\x04", 4) + "the book");
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("Velnor does not write into a book. Please give the text file another name.")));
}

// A book no longer there (removed, its drive taken out) has no name a text could take from it.
TEST(SaveBook, ABookGoneSinceItWasOpenedLeavesEveryNameFree)
{
    // Once the opened book's file is deleted, a text file with the book's base name is accepted
    // and becomes the document.
    BookHarness h;
    const QString path = h.Make(QStringLiteral("story.pdf"), "%PDF-1.4 the book itself");
    ASSERT_TRUE(h.Open(path));
    // The test relies on the removal succeeding, or the name check would still see the book.
    ASSERT_TRUE(QFile::remove(path));
    const QString text = h.dir.filePath(QStringLiteral("story.txt"));
    h.window.typed = {text};
    h.v.files.SaveDocument();
    EXPECT_TRUE(h.Bytes(text).startsWith("My Book\n"));
    EXPECT_EQ(h.v.files.fileName, text);
}

// A marked heading sets chapterName from its letters and digits, trimmed and with punctuation
// dropped. chapterTitle gets the trimmed heading. The chapter phrase still detects chapters on
// unmarked lines.
TEST(BookMarks, ChapterHeadingsStartChaptersAsTheyStand)
{
    BookHarness h;
    h.books.book.lines[1] = QStringLiteral("  1. The Storm, at Sea!  ");
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.html"), "<html><p>x</p></html>")));
    reader::Chapters &c = h.v.chapters;
    EXPECT_EQ(c.CheckChapterStart(h.v.editor.lines.Line(1), 1), QStringLiteral("My Book"));
    EXPECT_FALSE(c.chapterStart) << "line 1 is not marked";
    c.CheckChapterStart(h.v.editor.lines.Line(2), 2);
    EXPECT_TRUE(c.chapterStart);
    // "  1. The Storm, at Sea!  " keeps only letters and digits: "1TheStormatSea".
    EXPECT_EQ(c.chapterName, QStringLiteral("1TheStormatSea"));
    EXPECT_EQ(c.chapterTitle, QStringLiteral("1. The Storm, at Sea!"));
    // The chapter phrase still works beside the book's own marks.
    c.chapterStart = false;
    c.CheckChapterStart(QStringLiteral("Chapter 9 Late"), 3);
    EXPECT_TRUE(c.chapterStart);
    EXPECT_EQ(c.chapterName, QStringLiteral("Chapter9"));
}

// Chapter marks and language passages follow their lines through inserts and removes. Editing a
// heading keeps its mark, editing a line drops its language spans, and removing a line drops its
// mark.
TEST(BookMarks, MarksStayWithTheirLinesThroughEdits)
{
    BookHarness h;
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.md"), "# x\n")));
    editor::Document &doc = h.v.editor.lines;
    // Collects the text of every marked line, in document order.
    auto marked = [&] {
        QStringList out;
        for (int n = 1; n <= doc.Count(); ++n)
            if (doc.StartsChapter(n))
                out << doc.Line(n);
        return out;
    };
    ASSERT_EQ(marked(), QStringList({"Chapter One Begins", "Second part"}));
    ASSERT_EQ(doc.LanguageSpans(5).size(), 1u);
    EXPECT_EQ(doc.Line(5).mid(doc.LanguageSpans(5)[0].start, doc.LanguageSpans(5)[0].length), QStringLiteral("Il pleuvait."));

    doc.Insert(1, QStringLiteral("typed in front"));
    doc.Remove(4); // "It was a dark night."
    EXPECT_EQ(marked(), QStringList({"Chapter One Begins", "Second part"}));
    EXPECT_EQ(doc.LanguageSpans(5).front().language, QStringLiteral("fr")) << "the French passage moved with its line";
    EXPECT_TRUE(doc.LanguageSpans(1).empty());

    doc.Replace(3, QStringLiteral("Chapter One, Begun"));
    EXPECT_EQ(marked(), QStringList({"Chapter One, Begun", "Second part"})) << "an edited heading stays a heading";
    doc.Replace(5, QStringLiteral("It rained."));
    EXPECT_TRUE(doc.LanguageSpans(5).empty()) << "an edited line drops its passages";
    doc.Remove(3);
    EXPECT_EQ(marked(), QStringList({"Second part"}));
}

TEST(BookMarks, TheReaderLeavesEmptyOrBrokenLinesNoRoomToShiftAMark)
{
    BookHarness h;
    h.books.book.lines = {QStringLiteral("Front"), QString(), QStringLiteral("Heading\ntwo parts"), QStringLiteral("Body")};
    h.books.book.chapterLines = {2};
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.md"), "# x\n")));
    EXPECT_EQ(h.Lines(), QStringList({"Front", "Heading two parts", "Body"}));
    EXPECT_TRUE(h.v.editor.lines.StartsChapter(2));
    EXPECT_FALSE(h.v.editor.lines.StartsChapter(3));
}

// Read To Me reads marked headings as pieces of their own despite having no full stop. The two
// unmarked lines in between run on into one piece, joined by two spaces.
TEST(BookMarks, ABooksHeadingIsAPieceOfItsOwnThoughItHasNoFullStop)
{
    BookHarness h;
    h.books.book.lines = {QStringLiteral("The Title"), QStringLiteral("version 2"), QStringLiteral("no stop here"),
                          QStringLiteral("Part Two"), QStringLiteral("Night fell.")};
    h.books.book.chapterLines = {0, 3};
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4))));
    h.spoken().clear();
    h.v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    // Ticks until reading stops, with at most 200 ticks so a reading that never ends cannot hang
    // the test.
    for (int ticks = 0; h.v.reader.readingActive && ticks < 200; ++ticks)
        h.v.Timer1Tick();
    QStringList pieces;
    // Blank pieces are skipped, and both sides are trimmed before comparing.
    for (const QString &text : h.texts())
        if (!text.trimmed().isEmpty())
            pieces << text;
    QStringList expected;
    // The start and stop announcements are spelled as the program speaks them.
    for (const char *piece : {"starting to reed now.", "The Title", "version 2  no stop here", "Part Two", "Night fell.",
                              "stopping reeding now."})
        expected << Quick(QString::fromLatin1(piece)).trimmed();
    for (QString &piece : pieces)
        piece = piece.trimmed();
    EXPECT_EQ(pieces, expected);
}

// Recording a book whose first line is marked gives no file before it. Each chapter gets "!" plus
// a five-digit counter, then its name: "Prologue: Dawn." becomes PrologueDawn.
TEST(BookMarks, ReadToMeRecordsAFilePerMarkedChapterNamedAfterItsHeading)
{
    BookHarness h;
    h.books.book.lines = {QStringLiteral("Prologue: Dawn."), QStringLiteral("The sun rose."),
                          QStringLiteral("Part Two"), QStringLiteral("Night fell.")};
    h.books.book.chapterLines = {0, 2};
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4))));
    EXPECT_EQ(h.RecordAsWave(), QStringList({"!00000_PrologueDawn.wav", "!00001_PartTwo.wav"}))
        << "no file before the first chapter, one per chapter";
    // After recording, chapterTitle holds the last chapter reached.
    EXPECT_EQ(h.v.chapters.chapterTitle, QStringLiteral("Part Two"));
}

struct ScriptRow {
    const char *heading;
    const char *name; // of its sound file; empty: named after the document
};

// Each heading is a marked line of its own. Letters and digits of any script form the name, but
// once a heading has any ASCII letter or digit only those are kept: "Глава 2" gives "2". A heading
// with neither gives an empty name. The Ж row keeps its first 30 characters, which are five groups
// of 5 letters and 1 space, so 25 letters.
TEST(BookMarks, AMarkedHeadingStartsAChapterInAnyScript)
{
    const ScriptRow rows[] = {
        {"Пролог", "Пролог"},
        {"  Глава первая.  ", "Главапервая"},
        {"Κεφάλαιο Α΄", "ΚεφάλαιοΑ"},
        {"第一章　开始", "第一章开始"},
        {"الفصل ١", "الفصل١"},
        {"अध्याय एक", "अध्यायएक"}, // the vowel signs and the virama are kept with their letters
        {"𠀀𠀁!", "𠀀𠀁"},          // beyond 16 bits
        // Cut at the same length as an ASCII heading's name: 30 characters of the heading.
        {"ЖЖЖЖЖ ЖЖЖЖЖ ЖЖЖЖЖ ЖЖЖЖЖ ЖЖЖЖЖ ЖЖЖЖЖ", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"},
        // Any ASCII letter or digit names it as before, so earlier recordings keep their names.
        {"Глава 2", "2"},
        {"Chapter 3 — 序", "Chapter3"},
        {"* * *", ""},
        {"— § —", ""},
    };
    BookHarness h;
    // An empty book, so every line below is a heading from the table.
    h.books.book = {};
    for (const ScriptRow &r : rows)
        h.books.book.lines << QString::fromUtf8(r.heading);
    // Every line is marked.
    for (int i = 0; i < h.books.book.lines.size(); ++i)
        h.books.book.chapterLines.push_back(i);
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4))));
    reader::Chapters &c = h.v.chapters;
    // rows[n - 1] lines up only because no heading is empty, so none is dropped on load.
    for (int n = 1; n <= h.v.editor.lines.Count(); ++n) {
        const ScriptRow &r = rows[n - 1];
        // chapterName is set to "earlier" first, so an expected empty name proves it was
        // overwritten.
        c.chapterStart = false;
        c.chapterName = QStringLiteral("earlier");
        // For a marked heading the returned text is the line as it stands.
        EXPECT_EQ(c.CheckChapterStart(h.v.editor.lines.Line(n), n), h.v.editor.lines.Line(n)) << r.heading;
        EXPECT_TRUE(c.chapterStart) << r.heading;
        EXPECT_EQ(c.chapterName, QString::fromUtf8(r.name)) << r.heading;
        EXPECT_EQ(c.chapterTitle, QString::fromUtf8(r.heading).trimmed()) << r.heading;
    }
}

// Three marked chapters in Cyrillic are recorded one file each. "* * *" has no letters or digits,
// so its file takes the document's name.
TEST(BookMarks, ChaptersOfAnyScriptAreRecordedEachInItsOwnFile)
{
    BookHarness h;
    h.books.book.lines = {QStringLiteral("Пролог"), QStringLiteral("Тихо."),
                          QStringLiteral("* * *"), QStringLiteral("Ночь."),
                          QStringLiteral("Глава 2"), QStringLiteral("Конец.")};
    // The marks on indices 0, 2 and 4 are the three headings.
    h.books.book.chapterLines = {0, 2, 4};
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4))));
    EXPECT_EQ(h.RecordAsWave(), QStringList({QStringLiteral("!00000_Пролог.wav"),
                                  QStringLiteral("!00001_b.epub.wav"), QStringLiteral("!00002_2.wav")}))
        << "a heading of no letters or digits is named after the document";
    EXPECT_EQ(h.v.chapters.chapterTitle, QStringLiteral("Глава 2"));
}

} // namespace

// The passages a book marks in another language are read in it: on the line reached, and in
// Read To Me, where a sentence runs on across lines and a line holds several sentences.
TEST(BookLanguage, MarkedPassagesAreReadInTheirLanguage)
{
    BookHarness h;
    h.books.book.lines = {QStringLiteral("Title"), QStringLiteral("He said"), QStringLiteral("merci beaucoup to her."),
                          QStringLiteral("It rained. Il pleuvait.")};
    h.books.book.chapterLines = {};
    // The first span is "merci beaucoup" (5 + 1 + 8 = 14 characters) at the start of index 2. The
    // second starts after the 11 characters of "It rained. " and covers the 12 of "Il pleuvait.".
    h.books.book.languages = {{2, {0, 14, QStringLiteral("fr")}}, {3, {11, 12, QStringLiteral("fr")}}};
    ASSERT_TRUE(h.Open(h.Make(QStringLiteral("b.epub"), QByteArray("PK\x03\x04", 4) + "zip")));
    // Returns each non-blank spoken text, trimmed, with its language (empty for the default
    // voice), and clears the record so each call sees only new speech.
    const auto heard = [&h] {
        std::vector<std::pair<QString, QString>> said;
        for (const fakes::SpokenCall &c : h.spoken())
            if (!c.text.trimmed().isEmpty())
                said.emplace_back(c.text.trimmed(), c.language);
        h.spoken().clear();
        return said;
    };
    using Said = std::vector<std::pair<QString, QString>>;
    const QString fr = QStringLiteral("fr");

    // The first Down only moves the caret; what it says is discarded.
    fakes::Press(h, {editor::VkDown});
    heard();
    fakes::Press(h, {editor::VkDown});
    // One line is spoken as two calls: the French passage and then the rest.
    EXPECT_EQ(heard(), (Said{{QStringLiteral("merci beaucoup"), fr}, {QStringLiteral("to her."), {}}}));
    h.v.MenuCommand(QStringLiteral("mnuLineRead"));
    EXPECT_EQ(heard(), (Said{{QStringLiteral("merci beaucoup"), fr}, {QStringLiteral("to her."), {}}}));

    // Back to "He said", where Read To Me starts, so the sentence that runs across lines is
    // covered.
    fakes::Press(h, {editor::VkUp});
    heard();
    h.v.MenuCommand(QStringLiteral("mnuReadToMeStartStop"));
    // At most 50 ticks, so a reading that never stops cannot hang the test.
    for (int tick = 0; h.v.reader.readingActive && tick < 50; ++tick)
        h.v.Timer1Tick();
    const Said expected = {{QStringLiteral("starting to reed now."), {}},
                           {QStringLiteral("He said"), {}},
                           {QStringLiteral("merci beaucoup"), fr},
                           {QStringLiteral("to her."), {}},
                           {QStringLiteral("It rained."), {}},
                           {QStringLiteral("Il pleuvait."), fr},
                           {QStringLiteral("stopping reeding now."), {}}};
    EXPECT_EQ(heard(), expected);
}

// A reading language chosen for a book stays with it when it is saved as text, and when it is
// opened again by another name for the same file.
TEST(BookLanguage, AChoiceForTheBookStaysWithItsTextAndItsFile)
{
    // The book declares French, but German is chosen for it. The choice must hold when the same
    // file is reopened by another path and after it is saved as text.
    BookHarness h;
    h.books.book.info.language = QStringLiteral("fr");
    const QString path = h.Make(QStringLiteral("story.epub"), QByteArray("PK\x03\x04", 4) + "zip");
    // Reads the current line and returns the language of the last call, or "<silent>" when nothing
    // was spoken, so back() is never called on an empty list.
    const auto lineLanguage = [&h] {
        h.spoken().clear();
        h.v.MenuCommand(QStringLiteral("mnuLineRead"));
        return h.spoken().empty() ? QStringLiteral("<silent>") : h.spoken().back().language;
    };
    // The folder is switched to open by a relative name, then restored at once so later tests are
    // not affected.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(h.dir.path()));
    ASSERT_TRUE(h.Open(QStringLiteral("story.epub"))); // as from the command line
    ASSERT_TRUE(QDir::setCurrent(cwd));
    // Answers the prompt that mnuSpeechReadingLanguage shows.
    h.window.typed = {QStringLiteral("German")};
    h.v.MenuCommand(QStringLiteral("mnuSpeechReadingLanguage"));
    EXPECT_EQ(lineLanguage(), QStringLiteral("de"));

    // The absolute path names the same file as the earlier relative name, and the German choice
    // must still apply.
    ASSERT_TRUE(h.Open(path)); // the same book from the browser
    EXPECT_EQ(lineLanguage(), QStringLiteral("de"));

    // Saved beside the book as story.txt; the document becomes that text, and the choice must
    // follow it.
    h.window.typed = {h.dir.filePath(QStringLiteral("story.txt"))};
    h.v.files.SaveDocument();
    ASSERT_TRUE(QFile::exists(h.dir.filePath(QStringLiteral("story.txt"))));
    EXPECT_EQ(lineLanguage(), QStringLiteral("de")) << "saved as text, the choice is the text's";
}

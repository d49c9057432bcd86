// Loading, saving, the address index, New and Print.
#include "FakeBookReader.h"
#include "Harness.h"
#include "editor/VirtualKeys.h"
#include "files/FileNames.h"
#include "files/TextReader.h"
#include "speech/Pronunciation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include "ByteNamedDir.h"
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using fakes::Harness;
using platform::AnswerCancel;
using platform::AnswerNo;
using platform::AnswerYes;

namespace {

// Builds an expected spoken text the way SpeakableText does with both of its flags off, so
// assertions against h.texts() compare like with like; messages expected in the other form go
// through System instead.
QString Quick(const QString &text) { return speech::SpeakableText(text, false, false); }
// Builds an expected text in the form FixPronunciation gives, used for the messages the tests
// expect in that form, such as errors, the echoed Yes and No, and the address-index counts.
QString System(const QString &text) { return speech::FixPronunciation(text); }

// Reads a whole file by its path. When it cannot be opened the result is the marker "<missing>"
// rather than empty bytes, so a row can tell a file that was never written from a written file of
// 0 bytes.
QByteArray ReadAll(const files::Path &path)
{
    QFile f;
    return files::OpenFile(f, path, QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes bytes over a file, truncating any older content. A failing ASSERT_TRUE here ends only
// this helper; the calling test goes on and fails later on its own checks.
void WriteBytes(const files::Path &path, const QByteArray &bytes)
{
    QFile f;
    ASSERT_TRUE(files::OpenFile(f, path, QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Collects a document's lines in order. Lines are counted from 1 up to Count(), so an empty
// document gives an empty list.
QStringList DocumentLines(const editor::Document &doc)
{
    QStringList lines;
    for (int n = 1; n <= doc.Count(); ++n)
        lines << doc.Line(n);
    return lines;
}

// A started program whose folder is a temporary one, with a file helper.
struct FilesHarness : Harness {
    // A member, so it is built before the constructor body runs and its path is ready when appDir
    // is set; each harness gets its own folder.
    fakes::ByteNamedDir dir;
    // Sets appDir to the temporary folder, so whatever is written there lands where the tests can
    // list it.
    FilesHarness() { v.appDir = dir.path(); }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // Writes the bytes under the folder and returns the full path, so a test can make and load a
    // file in one call, as in LoadFile(h.Make(...)).
    QString Make(const QString &name, const QByteArray &bytes) const
    {
        WriteBytes(Path(name), bytes);
        return Path(name);
    }
    // Reads the editor's document as it stands now, after any load, edit or refused load.
    QStringList Lines() const { return DocumentLines(v.editor.lines); }
};

// --- the loader --------------------------------------------------------------------------

struct LoadRow {
    const char *label;
    QByteArray bytes;
    QStringList lines;
    // Utf8 is the default, so a row names an encoding only when it expects the loader to choose
    // another one.
    editor::TextEncoding encoding = editor::TextEncoding::Utf8;
};

// Returns n copies of c. The rows use 16383 or 16384 of them to put a line end, or one byte of it,
// exactly at the end of a 16384-byte record: 16383 'x' and then LF puts the LF at byte 16384.
QByteArray Repeat(char c, int n) { return QByteArray(n, c); }

// Starts with the byte-order mark for the encoding and appends the encoded text after it, so the
// loader meets UTF-16 as a file with a mark holds it.
QByteArray Utf16(const QString &text, editor::TextEncoding encoding)
{
    QByteArray out = editor::ByteOrderMark(encoding).toByteArray();
    editor::Encode(text, encoding, out);
    return out;
}

// About 36 kB of numbered lines, one NUL in line 3.
// Bytes that look like nothing: a program's or a picture's.
QByteArray PseudoRandomBytes(int size, quint32 seed)
{
    // The bytes depend only on size and seed, so the same call always gives the same bytes and a
    // failing row repeats exactly.
    QByteArray bytes(size, '\0');
    for (char &b : bytes) {
        // One linear congruential step; unsigned arithmetic wraps modulo 2^32, which the step
        // relies on.
        seed = seed * 1664525u + 1013904223u;
        // Keeps the top eight bits of the new seed as the byte.
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

QByteArray SixHundredLines(QStringList *lines = nullptr)
{
    QByteArray bytes;
    for (int i = 1; i <= 600; ++i) {
        QByteArray line = "Line " + QByteArray::number(i) + " of a text that goes on for a while and then some more";
        if (i == 3)
            line.insert(10, '\0');
        // The last line ends in CR LF too, so the file yields no empty 601st line.
        bytes += line + "\r\n";
        if (lines)
            *lines << QString::fromUtf8(line);
    }
    return bytes;
}

// Rows of file bytes with the lines and encoding a load must give. Worked example, first row:
// "a\r\nb\n\nc\rd" splits at CR LF, LF, LF and CR; the empty line between the two LFs is dropped,
// leaving a, b, c and d.
std::vector<LoadRow> LoadRows()
{
    // One character short of a 16384-byte record, so the LF or CR LF after it starts at the
    // record's last byte; in the CR LF row the LF falls into the next record.
    const QString x16383 = QString(16383, QLatin1Char('x'));
    // Other rows hold the loader's rules: one invalid UTF-8 byte makes the whole file
    // Windows-1252, only a UTF-8 mark at the very start is dropped (a later one stays as U+FEFF in
    // its line), and UTF-16 lines are split on decoded characters, so U+0D0A and U+0A0D, whose
    // bytes include CR and LF, stay one line.
    return {
        {"every line end splits, empty lines take no place", "a\r\nb\n\nc\rd", {"a", "b", "c", "d"}},
        {"a final CR LF gives no empty line", "a\r\nb\r\n", {"a", "b"}},
        {"no line end at all", "just one line", {"just one line"}},
        {"only line ends", "\r\n\n\r\r\n\n", {}},
        {"0 bytes", "", {}},
        {"spaces and tabs are kept", "   \r\n\tx \r\n", {"   ", "\tx "}},
        {"LF is the record's last byte", Repeat('x', 16383) + "\nnext", {x16383, "next"}},
        {"CR LF split by the record boundary", Repeat('x', 16383) + "\r\nnext", {x16383, "next"}},
        {"a line longer than a record", Repeat('y', 40000) + "\r\nz", {QString(40000, QLatin1Char('y')), "z"}},
        {"UTF-8 character split by the boundary", Repeat('a', 16383) + "\xc3\xa9\r\n\xe2\x82\xac",
         {QString(16383, QLatin1Char('a')) + QChar(0xe9), QString(QChar(0x20ac))}},
        {"Windows-1252, its undefined bytes kept", "caf\xe9 \x80\r\n\x81\x8d\x8f\x90\x9d",
         {QStringLiteral("caf\u00e9 \u20ac"), QStringLiteral("\u0081\u008d\u008f\u0090\u009d")},
         editor::TextEncoding::Windows1252},
        {"one bad byte makes the whole file Windows-1252", "\xc3\xa9\r\n\xff",
         {QStringLiteral("\u00c3\u00a9"), QStringLiteral("\u00ff")}, editor::TextEncoding::Windows1252},
        {"a NUL stays in its line, past the record's end", QByteArray("ab\0", 3) + Repeat('z', 16384 - 3) + "ef\r\ng",
         {QString::fromLatin1(QByteArray("ab\0", 3) + Repeat('z', 16384 - 3) + "ef"), "g"}},
        {"CR CR LF and empty lines at the start", "\r\n\r\nx\r\r\ny", {"x", "y"}},
        {"UTF-16, little-endian", Utf16(QStringLiteral("H\u00e9\r\n\r\n\u20ac 2\r"), editor::TextEncoding::Utf16LE),
         {QStringLiteral("H\u00e9"), QStringLiteral("\u20ac 2")}, editor::TextEncoding::Utf16LE},
        {"UTF-16, big-endian", Utf16(QStringLiteral("one\ntwo"), editor::TextEncoding::Utf16BE), {"one", "two"},
         editor::TextEncoding::Utf16BE},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" "one\r\n\xEF\xBB\xBF" "two",
         {QStringLiteral("one"), QStringLiteral("\ufefftwo")}},
        {"UTF-16 with a lone CR byte inside a character", Utf16(QStringLiteral("\u0d0a\u0a0d"), editor::TextEncoding::Utf16LE),
         {QStringLiteral("\u0d0a\u0a0d")}, editor::TextEncoding::Utf16LE},
    };
}

// Every row is loaded four times with different record sizes; the lines, the encoding and the
// speech must match each time.
TEST(LoadFile, TableOfFiles)
{
    for (const LoadRow &row : LoadRows()) {
        // Where the records end has no effect on the lines.
        for (const qsizetype recordSize : {qsizetype(16384), qsizetype(1), qsizetype(7), qsizetype(4096)}) {
            // A fresh harness per load, so no document, name or encoding carries over from the run
            // before.
            FilesHarness h;
            h.v.files.recordSize = recordSize;
            h.v.files.LoadFile(h.Make(QStringLiteral("f.txt"), row.bytes));
            EXPECT_EQ(h.Lines(), row.lines) << row.label << ", records of " << recordSize;
            EXPECT_EQ(h.v.editor.lines.Encoding(), row.encoding) << row.label;
            // Exactly these two messages, in this order, for every file in the table.
            EXPECT_EQ(h.texts(), QStringList({Quick("Opening file"), Quick("File is loaded")})) << row.label;
        }
    }
}

// Each row: a file, an optional edit of its lines, and the bytes a save must write.
struct SaveRow {
    const char *label;
    QByteArray bytes;
    std::function<void(editor::Document &)> edit; // none: saved as loaded
    QByteArray saved;                              // empty: the bytes as read
};

// Rows of files that must be written back exactly as read, or with only the edited bytes changed.
std::vector<SaveRow> SaveRows()
{
    using editor::Document;
    // The row labelled as a program's bytes: seven leading bytes and nine NULs, then the filler
    // below.
    QByteArray elf = QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(9, '\0');
    // The filler values run from 0 to 250 and all of them occur, so NUL, LF and CR appear in odd
    // places and must survive a load and save untouched.
    for (int i = 0; i < 4000; ++i)
        elf += static_cast<char>((i * 7919) % 251);
    // Built once and shared by the rows that load it and by the row whose expected bytes are cut
    // from it.
    const QByteArray sixHundred = SixHundredLines();
    return {
        {"empty lines between paragraphs, CR LF",
         "Paragraph one.\r\n\r\nParagraph two.\r\n\r\n\r\nParagraph three.\r\n", {}, {}},
        {"LF, lone CR and CR CR LF", "unix\nold mac\rodd\r\r\nlast", {}, {}},
        {"a NUL in line 3 of 600", sixHundred, {}, {}},
        {"UTF-16 with its byte-order mark", Utf16(QStringLiteral("H\r\n\r\nworld \u00e9\r\n"), editor::TextEncoding::Utf16LE), {}, {}},
        {"a program's bytes", elf, {}, {}},
        {"only line ends", "\r\n\n\r", {}, {}},
        {"0 bytes", "", {}, {}},
        {"an edited line keeps its own line end, all else stays", "first\n\nsecond\n\nthird",
         [](Document &d) { d.Replace(2, d.Line(2) + QStringLiteral(" more")); }, "first\n\nsecond more\n\nthird"},
        {"the same in CR LF", "first\r\n\r\nsecond\r\n\r\nthird\r\n",
         [](Document &d) { d.Replace(2, d.Line(2) + QStringLiteral(" more")); }, "first\r\n\r\nsecond more\r\n\r\nthird\r\n"},
        {"an edit after a NUL line", sixHundred,
         [](Document &d) { d.Replace(600, QStringLiteral("the end")); },
         sixHundred.left(sixHundred.lastIndexOf("Line 600")) + "the end\r\n"},
        {"an edited UTF-16 line is written in UTF-16", Utf16(QStringLiteral("a\r\n\r\nb\r\n"), editor::TextEncoding::Utf16BE),
         [](Document &d) { d.Replace(2, QStringLiteral("\u0101")); }, Utf16(QStringLiteral("a\r\n\r\n\u0101\r\n"), editor::TextEncoding::Utf16BE)},
        {"a new line takes the file's line end", "a\n\nb\n", [](Document &d) { d.Insert(2, QStringLiteral("new")); }, "a\nnew\n\nb\n"},
        {"the same in CR LF", "a\r\n\r\nb\r\n", [](Document &d) { d.Insert(2, QStringLiteral("new")); },
         "a\r\nnew\r\n\r\nb\r\n"},
        {"a new last line goes before the file's last line ends", "a\n\n", [](Document &d) { d.Append(QStringLiteral("z")); },
         "a\nz\n\n"},
        {"after a last line without a line end", "a\nb", [](Document &d) { d.Append(QStringLiteral("c")); }, "a\nb\nc"},
        {"a UTF-8 byte-order mark stays when line 1 is edited", "\xEF\xBB\xBF" "first\r\nsecond\r\n",
         [](Document &d) { d.Replace(1, QStringLiteral("First")); }, "\xEF\xBB\xBF" "First\r\nsecond\r\n"},
        {"a removed line takes the line ends before it", "a\n\nb\rc\n", [](Document &d) { d.Remove(2); }, "a\rc\n"},
        {"removing the first line keeps the empty lines before it", "\n\na\r\nb\n", [](Document &d) { d.Remove(1); }, "\n\nb\n"},
        {"joined lines lose the line ends between them", "a\n\nb\r\nc",
         [](Document &d) { d.Replace(1, d.Line(1) + d.Line(2)); d.Remove(2); }, "ab\r\nc"},
        {"a line typed into a file of line ends", "\n\n", [](Document &d) { d.Append(QStringLiteral("x")); }, "x\n\n"},
    };
}

// Each row is loaded, edited straight on the document when it has an edit, and written to a second
// file; a row without an edit must come back as its own bytes.
TEST(SaveAfterLoad, OnlyTheEditedLinesBytesChange)
{
    for (const SaveRow &row : SaveRows()) {
        FilesHarness h;
        h.v.files.LoadFile(h.Make(QStringLiteral("f.txt"), row.bytes));
        // The edit works on the document directly, not through the boxes, so only the row's change
        // reaches the save.
        if (row.edit)
            row.edit(h.v.editor.lines);
        const QString out = h.Path(QStringLiteral("out.txt"));
        h.v.files.WriteDocumentFile(out);
        // With no edit the saved field is not read, which is why those rows leave it empty.
        EXPECT_EQ(ReadAll(out), row.edit ? row.saved : row.bytes) << row.label;
    }
}

// The save goes through the menu, as a user does it, rather than straight to WriteDocumentFile.
TEST(SaveAfterLoad, EveryLoadedFileIsWrittenBackByteForByte)
{
    for (const LoadRow &row : LoadRows()) {
        FilesHarness h;
        const QString path = h.Make(QStringLiteral("f.txt"), row.bytes);
        h.v.files.LoadFile(path);
        // With the document named after the file, Save writes in place instead of opening the Save
        // As browser.
        h.v.files.fileName = path;
        // Ctrl+S as the user does it: the current line stored, both questions answered Yes.
        h.window.answers = {AnswerYes, AnswerYes};
        h.v.MenuCommand(QStringLiteral("mnuFileSave"));
        // Every load row, mixed line ends, other encodings and NULs included, must come back byte
        // for byte.
        EXPECT_EQ(ReadAll(path), row.bytes) << row.label;
    }
}

// Each file is loaded alone and only the last thing said is checked: the plain message for text,
// the longer one when the loader judges the bytes not to be text.
TEST(LoadFile, SaysWhenAFileDoesNotLookLikeText)
{
    struct Row {
        const char *label;
        QByteArray bytes;
        bool text;
    } rows[] = {
        {"a program", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24), false},
        {"a text with one NUL", SixHundredLines(), true},
        {"UTF-16 text", Utf16(QStringLiteral("plain words\r\nmore words"), editor::TextEncoding::Utf16LE), true},
        {"a text with tabs and a form feed", "a\tb\r\n\fpage two\r\n", true},
        {"UTF-16 big-endian text", Utf16(QStringLiteral("plain words\r\nmore words"), editor::TextEncoding::Utf16BE), true},
        {"UTF-16 text beyond the basic plane", Utf16(QStringLiteral("notes \U0001D11E and \U0001F600\r\n"), editor::TextEncoding::Utf16LE), true},
        {"Russian and Chinese in UTF-16", Utf16(QStringLiteral("Привет мир\r\n你好世界\r\n"), editor::TextEncoding::Utf16BE), true},
        {"bytes behind a little-endian mark", QByteArray("\xFF\xFE") + PseudoRandomBytes(4096, 7), false},
        {"bytes behind a big-endian mark", QByteArray("\xFE\xFF") + PseudoRandomBytes(4096, 11), false},
        {"text, then a program after the first 64 KB", QByteArray(70000, 'a') + QByteArray(200000, '\0'), false},
    };
    // The two rows of random bytes behind a byte-order mark must not pass as UTF-16 just for the
    // mark, while real UTF-16 text, with surrogate pairs and other scripts, must. The last row's
    // first 70000 bytes are all 'a', yet the file is still expected to be reported as not text.
    for (const Row &r : rows) {
        FilesHarness h;
        h.v.files.LoadFile(h.Make(QStringLiteral("f"), r.bytes));
        EXPECT_EQ(h.texts().last(), Quick(r.text ? "File is loaded" : "File is loaded, but it does not look like text."))
            << r.label;
    }
}

TEST(LoadFile, ANulStaysInItsLineAndNoLineIsLost)
{
    FilesHarness h;
    QStringList lines;
    // The helper fills lines with what each line should read after loading, so the whole list is
    // compared at once.
    h.v.files.LoadFile(h.Make(QStringLiteral("nul.txt"), SixHundredLines(&lines)));
    EXPECT_EQ(h.Lines(), lines);
    EXPECT_EQ(h.v.editor.lines.Line(3).indexOf(QChar(0)), 10);
}

TEST(LoadFile, ShowsTheFirstLineAndEmptiesTheBoxesForAnEmptyFile)
{
    FilesHarness h;
    h.v.files.LoadFile(h.Make(QStringLiteral("a.txt"), "one\r\ntwo\r\nthree\r\n"));
    EXPECT_EQ(h.v.editor.currentLine, 1);
    EXPECT_EQ(h.window.text1.text, QString());
    EXPECT_EQ(h.window.text2.text, QStringLiteral("one"));
    EXPECT_EQ(h.window.text3.text, QStringLiteral("two"));
    // A 0-byte file loaded afterwards must clear the boxes as well as the document.
    h.v.files.LoadFile(h.Make(QStringLiteral("empty.txt"), ""));
    EXPECT_TRUE(h.v.editor.lines.IsEmpty());
    EXPECT_EQ(h.window.text2.text, QString()) << "the previous file's lines are not left on show";
    EXPECT_EQ(h.window.text3.text, QString());
    EXPECT_EQ(h.texts().last(), Quick("File is loaded"));
}

TEST(LoadFile, LetsEventsRunBeforeEveryRecord)
{
    FilesHarness h;
    // With 4-byte records the 10-byte file needs reads of 4, 4 and 2 bytes; pumps are counted from
    // before the load, so only this load's pumps count.
    h.v.files.recordSize = 4;
    const int before = h.window.pumps;
    h.v.files.LoadFile(h.Make(QStringLiteral("a.txt"), "0123456789"));
    EXPECT_EQ(h.window.pumps - before, 4) << "three records and the read that finds the end";
}

// A device whose disk fails part way through, as a failing drive or network share does.
class FailingDevice : public QIODevice {
public:
    // Holds the bytes to serve and the offset at which reading starts to fail.
    FailingDevice(QByteArray bytes, qint64 failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    // Random access, so QIODevice tracks pos() for it and size() means something to callers.
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_.size(); }

protected:
    // Serves bytes from pos() as a file would, but never past failAt_; once pos() has reached it
    // every read returns -1 with an error string, as a disk does when it stops answering.
    qint64 readData(char *data, qint64 max) override
    {
        if (pos() >= failAt_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        // Worked example: failAt_ 1000, pos() 900 and max 16384 give 100 bytes; the next call
        // starts at 1000 and fails.
        const qint64 n = qMin(max, failAt_ - pos());
        std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(n));
        return n;
    }
    // Read-only: any write is refused.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 failAt_;
};

TEST(ReadDocument, AReadErrorIsAnErrorNotAShortFile)
{
    const QByteArray bytes = SixHundredLines();
    // Fails halfway, so a loader that took -1 for the end of the file would hand out about half
    // the lines as though they were the whole file.
    FailingDevice in(bytes, bytes.size() / 2);
    // Unbuffered, so each read reaches readData directly and no read-ahead by QIODevice comes
    // between the loader and the error.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    editor::Document doc;
    const files::ReadOutcome read = files::ReadDocument(in, 1000, {}, doc);
    EXPECT_EQ(read.file, nullptr) << "half a file is never handed out as the file";
    EXPECT_EQ(read.error, QStringLiteral("Input/output error"));
    // stopped is for a load the user stopped, so a device error must leave it false.
    EXPECT_FALSE(read.stopped);
}

TEST(LoadFile, AFileThatCannotBeReadLeavesTheDocumentAndItsFile)
{
    FilesHarness h;
    const QString path = h.Make(QStringLiteral("kept.txt"), "kept one\r\nkept two\r\n");
    h.v.files.LoadFile(path);
    h.v.files.fileName = path;
    // 100-byte records reach the failure at byte 1000 after ten full records, deep inside the 600
    // lines.
    h.v.files.recordSize = 100;
    // Speech from the first load is dropped, so the check below sees only the failure message.
    h.spoken().clear();
    FailingDevice failing(SixHundredLines(), 1000);
    ASSERT_TRUE(failing.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // LoadOpenedFile reads from an already opened device and uses the name only in what it
    // reports; a failed read must make it return false.
    EXPECT_FALSE(h.v.files.LoadOpenedFile(failing, QStringLiteral("/mnt/share/big.txt")));
    EXPECT_EQ(h.texts(), QStringList{System(QStringLiteral(
                             "Velnor could not read all of /mnt/share/big.txt: Input/output error. The file was not opened."))});
    // The same message that was spoken is kept in loadError.
    EXPECT_EQ(h.v.files.loadError,
              QStringLiteral("Velnor could not read all of /mnt/share/big.txt: Input/output error. The file was not opened."));
    // Nothing read before the failure may reach the document, nor may the failed file become its
    // name.
    EXPECT_EQ(h.Lines(), QStringList({"kept one", "kept two"}));
    EXPECT_EQ(h.v.files.fileName, path);
    // Saving afterwards writes the kept lines back to their own file, showing that the failure
    // left both in place.
    h.window.answers = {AnswerYes, AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    EXPECT_EQ(ReadAll(path), QByteArray("kept one\r\nkept two\r\n"));
}

// Keys, commands and menus that come while a file loads: they must not touch either document.
TEST(LoadFile, NothingActsOnADocumentWhileItLoads)
{
    struct Row {
        const char *label;
        std::function<void(Harness &)> act;
    } rows[] = {
        {"Ctrl+S", [](Harness &h) { h.v.MenuCommand(QStringLiteral("mnuFileSave")); }},
        {"Down", [](Harness &h) { h.v.keyboard.KeyDown(editor::VkDown, 0); h.v.keyboard.KeyUp(editor::VkDown, 0); }},
        {"typing", [](Harness &h) {
             h.window.text2.text += QStringLiteral("x"); // what the box would have let in
             h.v.keyboard.KeyDown('X', 0);
             h.v.keyboard.KeyUp('X', 0);
         }},
        {"a menu", [](Harness &h) { h.v.menus.MenuTitleClick(QStringLiteral("mnuFile")); }},
    };
    // Each row gets its own harness: a small old file is loaded and named, then a three-line file
    // is loaded in 8-byte records, so the load takes several pumps.
    for (const Row &r : rows) {
        FilesHarness h;
        const QString old = h.Make(QStringLiteral("old.txt"), "old one\r\nold two\r\n");
        h.v.files.LoadFile(old);
        h.v.files.fileName = old;
        h.v.files.recordSize = 8;
        int pumps = 0;
        // The row's action fires on the second pump, while the new file is only part read.
        h.window.onProcessEvents = [&] {
            if (++pumps == 2)
                r.act(h);
        };
        // Two Yes answers are queued so that a save which did run during the load would overwrite
        // old.txt unasked; the check on old.txt then catches it.
        h.window.answers = {AnswerYes, AnswerYes};
        const QString fresh = h.Make(QStringLiteral("new.txt"), "new one\r\nnew two\r\nnew three\r\n");
        // The load must still finish and succeed, whatever came in during it.
        EXPECT_TRUE(h.v.files.LoadFile(fresh)) << r.label;
        h.window.onProcessEvents = nullptr;
        EXPECT_EQ(ReadAll(old), QByteArray("old one\r\nold two\r\n")) << r.label;
        EXPECT_EQ(h.Lines(), QStringList({"new one", "new two", "new three"})) << r.label;
        // The user is told the load is still running and how to stop it.
        EXPECT_TRUE(h.texts().contains(Quick(QStringLiteral("Still loading. Escape stops the loading.")))) << r.label;
        // The loading flag is down again once LoadFile returns, so keys act normally afterwards.
        EXPECT_FALSE(h.v.files.loading) << r.label;
    }
}

TEST(LoadFile, EscapeStopsALoadAndKeepsThePreviousDocument)
{
    FilesHarness h;
    const QString old = h.Make(QStringLiteral("old.txt"), "old one\r\nold two\r\n");
    h.v.files.LoadFile(old);
    h.v.files.fileName = old;
    h.v.editor.GoToLine(2);
    // 200 bytes in 8-byte records take 25 reads, so Escape on the third pump comes long before the
    // end.
    h.v.files.recordSize = 8;
    int pumps = 0;
    h.window.onProcessEvents = [&] {
        if (++pumps == 3)
            h.v.keyboard.KeyDown(editor::VkEscape, 0);
    };
    // Only speech from the stopped load is checked below.
    h.spoken().clear();
    EXPECT_FALSE(h.v.files.LoadFile(h.Make(QStringLiteral("new.txt"), QByteArray(200, 'n'))));
    h.window.onProcessEvents = nullptr;
    // Had reading gone on after Escape, more pumps would have run.
    EXPECT_EQ(pumps, 3) << "nothing more is read after the Escape";
    EXPECT_EQ(h.Lines(), QStringList({"old one", "old two"}));
    EXPECT_EQ(h.v.files.fileName, old);
    EXPECT_EQ(h.v.editor.currentLine, 2);
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("Loading stopped. Your document is as it was.")));
    // Keys work again at once.
    h.v.keyboard.KeyDown(editor::VkUp, 0);
    h.v.keyboard.KeyUp(editor::VkUp, 0);
    EXPECT_EQ(h.v.editor.currentLine, 1);
}

struct RefusedRow {
    const char *label;
    QString path; // relative to the temporary folder; "" and blanks as they are
    // The message expected, before System converts it.
    QString spoken;
};

TEST(LoadFile, RefusedPathsAreSpokenAndLeaveTheDocument)
{
    FilesHarness h;
    // A name that starts with a dot is expected to be refused with the same message as a missing
    // file.
    h.Make(QStringLiteral(".hidden"), "secret");
    // A folder is refused with that message too.
    QDir(h.dir.path()).mkdir(QStringLiteral("folder"));
    const RefusedRow rows[] = {
        {"no name", QString(), QStringLiteral("No file name was given, nevermind. ")},
        {"only blanks", QStringLiteral("   "), QStringLiteral("No file name was given, nevermind. ")},
        {"missing", h.Path(QStringLiteral("nope.txt")), QStringLiteral("I can't find the file called ") + h.Path(QStringLiteral("nope.txt"))},
        {"hidden file", h.Path(QStringLiteral(".hidden")), QStringLiteral("I can't find the file called ") + h.Path(QStringLiteral(".hidden"))},
        {"a folder", h.Path(QStringLiteral("folder")), QStringLiteral("I can't find the file called ") + h.Path(QStringLiteral("folder"))},
    };
    // One line, to check that no refused load touches the document.
    h.SetLines({QStringLiteral("kept")});
    for (const RefusedRow &r : rows) {
        // Cleared per row, so each row's check sees only its own message.
        h.spoken().clear();
        h.v.files.LoadFile(r.path);
        EXPECT_EQ(h.texts(), QStringList{System(r.spoken)}) << r.label;
        EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("kept")}) << r.label;
    }
}

TEST(LoadFile, TheCommandLineFileIsLoadedAtStartUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.txt"));
    WriteBytes(path, "first\r\nsecond\r\n");
    Harness h(false);
    // The temporary folder and the file's path come in together, as at start-up with a file on the
    // command line.
    h.v.Load(dir.path(), path);
    EXPECT_EQ(DocumentLines(h.v.editor.lines), QStringList({"first", "second"}));
    EXPECT_EQ(h.texts().last(), Quick("File is loaded"));
    EXPECT_EQ(h.v.files.fileName, path) << "the file opened is the document's file";
    // "start" is the file's base name, without the folder or ".txt".
    EXPECT_EQ(h.v.book.title, QStringLiteral("start")) << "a text is titled after its file";
}

// Opening a file from the browser, the command line or the wizard names the document after it.
TEST(NameDocument, ATextIsTitledAfterItsFileABookKeepsItsTitle)
{
    const struct {
        const char *label;
        const char *title; // what the loaded document says of itself
        const char *expected;
    } rows[] = {
        {"a text has no title of its own", "", "story"},
        {"a title of blanks is none", "  ", "story"},
        {"a book names itself", "My Book", "My Book"},
    };
    for (const auto &r : rows) {
        Harness h;
        h.v.book.title = QString::fromLatin1(r.title);
        // NameDocument always sets fileName to the path, and replaces the title with the file's
        // base name only when the title is empty or all blanks.
        h.v.files.NameDocument(QStringLiteral("/texts/story.txt"));
        EXPECT_EQ(h.v.files.fileName, QStringLiteral("/texts/story.txt")) << r.label;
        EXPECT_EQ(h.v.book.title, QString::fromLatin1(r.expected)) << r.label;
    }
}

TEST(LoadFile, TheCommandLineFileIsTheOneSavedAndNamesTheRecording)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("start.txt"));
    WriteBytes(path, "first\r\nsecond\r\n");
    Harness h(false);
    h.v.Load(dir.path(), path);
    h.window.text2.SetText(QStringLiteral("first edited"));
    h.window.answers = {AnswerYes, AnswerYes}; // the usual overwrite questions
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    EXPECT_EQ(ReadAll(path), QByteArray("first edited\r\nsecond\r\n"));
    EXPECT_FALSE(h.window.dir1.visible || h.window.lstFiles.visible) << "no Save As";
}

// Qt would read the name as "caf\uFFFD.txt" and find no such file, or save beside it.
TEST(LoadFile, ANameThatIsNotUtf8IsOpenedEditedAndSavedUnderItsOwnBytes)
{
    fakes::ByteNamedDir dir;
    // Built from raw bytes: 0xE9 alone is not valid UTF-8, so this name has no faithful Qt string
    // form.
    const files::Path path = files::Path::FromBytes(QFile::encodeName(dir.path()) + "/caf\xE9.txt");
    WriteBytes(path, "first\r\nsecond\r\n");
    // A second file, so the listing below shows that the save made no new name beside the old one.
    WriteBytes(dir.filePath(QStringLiteral("plain.txt")), "plain\n");
    Harness h(false);
    h.v.Load(dir.path(), path); // as from the command line, by its bytes
    EXPECT_EQ(DocumentLines(h.v.editor.lines), QStringList({"first", "second"}));
    EXPECT_EQ(h.texts().last(), Quick("File is loaded"));
    EXPECT_EQ(h.v.files.fileName, path);
    h.window.text2.SetText(QStringLiteral("first edited"));
    h.window.answers = {AnswerYes, AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    // Two messages, the two overwrite questions, and no third one about a change on disk.
    EXPECT_EQ(h.window.messages.size(), 2u) << "the usual questions, nothing about a change on disk";
    EXPECT_TRUE(h.window.messages.back().text.startsWith(QStringLiteral("The file called ") + path.String()));
    EXPECT_EQ(ReadAll(path), QByteArray("first edited\r\nsecond\r\n"));
    QStringList onDisk;
    // Names are compared as hex of their bytes, since names that differ only in bytes that are not
    // valid UTF-8 can look the same as strings.
    for (const files::Path &name : files::FolderEntries(dir.path(), files::Entries::All))
        onDisk << QString::fromLatin1(name.Bytes().toHex());
    EXPECT_EQ(onDisk, QStringList({QByteArray("caf\xE9.txt").toHex(), QByteArray("plain.txt").toHex()}))
        << "the same name's bytes, and no second file";
}

// A path goes through every call of a load as it is: it is turned over (its bytes worked out
// from its string, or its string from its bytes) once, however it came in.
TEST(LoadFile, APathIsTurnedOverOnce)
{
    const struct {
        const char *label;
        bool fromBytes; // as a listing or the command line gives it; else as typed
        QByteArray name;
        QByteArray bytes; // empty: there is no such file
    } rows[] = {
        {"a typed name", false, "caf\xE9.txt", "one\r\n"},
        {"a name as the disk has it", true, "caf\xE9.txt", "one\r\n"},
        {"a book by a typed name", false, "caf\xE9.html", "<html><body>one</body></html>"},
        {"a book by the disk's name", true, "caf\xE9.html", "<html><body>one</body></html>"},
        {"no such file, typed", false, "caf\xE9.txt", ""},
        {"no such file, by its bytes", true, "caf\xE9.txt", ""},
    };
    for (const auto &r : rows) {
        FilesHarness h;
        fakes::FakeBookReader books;
        books.book.lines = {QStringLiteral("one")};
        h.v.bookReader = &books;
        // The full name as bytes: the folder's encoded name, a slash and the row's bytes.
        const QByteArray bytes = QFile::encodeName(h.dir.path()) + '/' + r.name;
        // Rows with empty bytes create no file, so their load must fail.
        if (!r.bytes.isEmpty())
            WriteBytes(files::NameFromBytes(bytes), r.bytes);
        // Counted from before the Path is made, so building it, loading and naming together may
        // turn it over once.
        const qint64 before = files::Path::Conversions();
        const files::Path path = r.fromBytes ? files::Path::FromBytes(bytes) : files::Path(files::NameFromBytes(bytes));
        const bool loaded = h.v.files.LoadFile(path);
        EXPECT_EQ(loaded, !r.bytes.isEmpty()) << r.label;
        // Only a loaded file names the document.
        if (loaded)
            h.v.files.NameDocument(path);
        // bookPath is set only when an .html file actually loaded; FakeBookReader gives such a
        // book the single line "one".
        EXPECT_EQ(h.v.files.bookPath.IsEmpty(), !r.name.endsWith(".html") || !loaded) << r.label;
        // Exactly one conversion, whether the Path started from bytes or from a string and whether
        // the file existed.
        EXPECT_EQ(files::Path::Conversions() - before, 1) << r.label;
    }
}

// Saving writes to the path the document was loaded from: nothing is turned over again.
TEST(SaveDocument, TheDocumentsPathIsNotTurnedOverAgain)
{
    FilesHarness h;
    const files::Path path(files::NameFromBytes(QFile::encodeName(h.dir.path()) + "/caf\xE9.txt"));
    WriteBytes(path, "one\r\n");
    ASSERT_TRUE(h.v.files.LoadFile(path));
    h.v.files.NameDocument(path);
    // Counted only across the edit and the save, after the load and naming have made their
    // conversion.
    const qint64 before = files::Path::Conversions();
    h.window.text2.SetText(QStringLiteral("one edited"));
    h.window.answers = {AnswerYes, AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    // The save writes under the Path it already holds.
    EXPECT_EQ(files::Path::Conversions() - before, 0);
    EXPECT_EQ(ReadAll(path), QByteArray("one edited\r\n"));
}

TEST(LoadFile, ACommandLineFileThatDoesNotLoadNamesNothing)
{
    QTemporaryDir dir;
    Harness h(false);
    h.v.Load(dir.path(), dir.filePath(QStringLiteral("missing.txt")));
    // With no name, a later Save opens the browser as for any unnamed document, instead of writing
    // under the missing file's name.
    EXPECT_EQ(h.v.files.fileName, QString());
}

// --- the address index -------------------------------------------------------------------

TEST(AddressIndex, OneFirstWordPerLineAndTheFirstLineWins)
{
    FilesHarness h;
    // Empty lines vanish on load, so the document's lines are: 1 "Gen1:1 In the beginning", 2 "
    // gen1:2 And  ", 3 "   ", 4 "\tTab word", 5 "Gen1:1 again", 6 "alone".
    h.v.files.LoadFile(h.Make(QStringLiteral("bible.txt"),
                              "Gen1:1 In the beginning\r\n\r\n  gen1:2 And  \r\n   \r\n\tTab word\r\nGen1:1 again\r\nalone\r\n"));
    // Typing since the load changes nothing: the index is of the file as it was loaded.
    h.v.editor.lines.Replace(1, QStringLiteral("Exo1:1 typed"));
    h.v.files.BuildAddressIndex();
    const QHash<QString, int> expected{{"gen1:1", 1}, {"gen1:2", 2}, {"", 3}, {"\ttab", 4}, {"alone", 6}};
    EXPECT_EQ(h.v.files.addressIndex, expected);
    h.v.files.addressIndex.clear();
    h.v.files.BuildAddressIndex();
    EXPECT_EQ(h.v.files.addressIndex, expected) << "built again from the same file";
}

TEST(AddressIndex, FindAddressSearchesTheDocumentLoadedNow)
{
    FilesHarness h;
    // The message the find command speaks on a miss, used to tell a found address from a missed
    // one.
    const QString address = Quick("Address not found. This function requires the entire first word on the line, such as GEN1:1");
    // Steps run in order on one harness, each building on the state the step before left.
    struct Step {
        const char *label;
        std::function<void()> before;
        QString typed;
        int line;
        bool prepared, notFound;
    } steps[] = {
        {"the first file", [&] { h.v.files.LoadFile(h.Make(QStringLiteral("gen.txt"), "gen1:1 a\r\ngen1:2 b\r\ngen1:3 c\r\n")); },
         "gen1:3", 3, true, false},
        {"the same file again: no new index", [] {}, "gen1:2", 2, false, false},
        {"another file", [&] { h.v.files.LoadFile(h.Make(QStringLiteral("exo.txt"), "exo1:1 x\r\nexo1:2 y\r\n")); },
         "exo1:2", 2, true, false},
        {"the first file's addresses are gone", [] {}, "gen1:1", 1, false, true},
        {"typing after the load changes nothing", [&] { h.v.editor.lines.Replace(1, QStringLiteral("new1:1 typed")); },
         "exo1:1", 1, false, false},
        {"New leaves nothing to find", [&] {
             // Yes to erasing, No to saving first, so the document is erased.
             h.window.answers = {AnswerYes, AnswerNo};
             h.v.MenuCommand(QStringLiteral("mnuFileNew"));
         }, "exo1:2", 1, true, true},
    };
    for (const Step &s : steps) {
        // Runs the step's setup, then clears speech so only this step's find is checked.
        s.before();
        h.spoken().clear();
        // The answer typed into the find command's prompt.
        h.window.typed = {s.typed};
        h.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
        EXPECT_EQ(h.v.editor.currentLine, s.line) << s.label;
        // "Preparing first use." is expected only when the index must be built for the document
        // loaded now, not on a second find in the same file.
        EXPECT_EQ(h.texts().contains(System("Preparing first use.")), s.prepared) << s.label;
        EXPECT_EQ(h.texts().last() == address, s.notFound) << s.label;
    }
}

TEST(AddressIndex, EachRunningProgramHasItsOwnAndLeavesNoFile)
{
    // Two programs at once, as two windows or a window and velnor-record.
    QStandardPaths::setTestModeEnabled(true);
    // With test mode on, AppDataLocation points at a test folder, so its listing can be checked
    // without touching the user's own data.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QStringList dataBefore = QDir(data).entryList(QDir::Files);
    FilesHarness first, second;
    // Both share appDir, so anything one wrote there would be seen by the other.
    second.v.appDir = first.v.appDir;
    first.v.files.LoadFile(first.Make(QStringLiteral("genesis.txt"), "Gen1:1 a\r\nGen1:2 b\r\nGen1:3 c\r\n"));
    second.v.files.LoadFile(second.Make(QStringLiteral("exodus.txt"), "Gen1:3 x\r\nExo1:1 y\r\n"));
    first.window.typed = {QStringLiteral("gen1:3")};
    first.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
    EXPECT_EQ(first.v.editor.currentLine, 3);
    second.window.typed = {QStringLiteral("GEN1:3")};
    second.v.MenuCommand(QStringLiteral("mnuEditFindAddress"));
    // The lookup is case-insensitive: "GEN1:3" finds the lowercased key.
    EXPECT_EQ(second.v.editor.currentLine, 1);
    EXPECT_EQ(QDir(first.dir.path()).entryList(QDir::Files), QStringList({"genesis.txt"})) << "the program's folder";
    EXPECT_EQ(QDir(second.dir.path()).entryList(QDir::Files), QStringList({"exodus.txt"}));
    // No index is left as a file in the data folder either.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), dataBefore);
    // Test mode is process-wide, so it is switched off again for later tests.
    QStandardPaths::setTestModeEnabled(false);
}

TEST(AddressIndex, KeysOfAWindows1252FileAreDecodedLikeItsLines)
{
    FilesHarness h;
    // One line whose first byte is not valid UTF-8 where it stands, so the file loads as
    // Windows-1252.
    h.v.files.LoadFile(h.Make(QStringLiteral("w.txt"), "\xc9t\xe9 x\r\n"));
    h.v.files.BuildAddressIndex();
    // The key is the decoded first word, lowercased; -1 as the default tells a missing key from
    // any line number.
    EXPECT_EQ(h.v.files.addressIndex.value(QStringLiteral("\u00e9t\u00e9"), -1), 1);
}

TEST(AddressIndex, CountsAloudEveryTenThousandLines)
{
    FilesHarness h;
    QByteArray bytes;
    // Lines "w1" to "w20001", all different, so every line adds a key.
    for (int i = 1; i <= 20001; ++i)
        bytes += "w" + QByteArray::number(i) + "\r\n";
    h.v.files.LoadFile(h.Make(QStringLiteral("big.txt"), bytes));
    h.spoken().clear();
    h.v.files.BuildAddressIndex();
    EXPECT_EQ(h.texts(), QStringList({System("10 thousand lines"), System("20 thousand lines")}));
    EXPECT_EQ(h.v.files.addressIndex.size(), 20001);
    // The last line's key maps to its own number, so counting aloud shifts no entry.
    EXPECT_EQ(h.v.files.addressIndex.value(QStringLiteral("w20001")), 20001);
}

TEST(AddressIndex, ExitDiscardsIt)
{
    FilesHarness h;
    h.SetLines({QStringLiteral("text")});
    h.v.files.addressIndex.insert(QStringLiteral("gen"), 1);
    // One Yes is queued for FileExit's question.
    h.window.answers = {AnswerYes};
    h.v.FileExit();
    EXPECT_TRUE(h.v.files.addressIndex.isEmpty());
}

// --- saving ------------------------------------------------------------------------------

struct QuestionRow {
    const char *label;
    // Answers given to the questions, in order.
    std::deque<int> answers;
    QStringList questions;
    QStringList spokenAfter; // what follows the questions' own speech
    // Whether the new text reaches the file.
    bool written;
};

TEST(SaveDocument, KnownNameOverAnExistingFileAsksTwice)
{
    const QString overwrite = QStringLiteral("Overwrite existing file?");
    const QuestionRow rows[] = {
        {"No to the first", {AnswerNo}, {overwrite}, {Quick("aborting save operation")}, false},
        {"No to the second stops silently", {AnswerYes, AnswerNo}, {overwrite, "second"}, {}, false},
        {"Yes to both writes", {AnswerYes, AnswerYes}, {overwrite, "second"}, {}, true},
    };
    for (const QuestionRow &r : rows) {
        FilesHarness h;
        const QString path = h.Make(QStringLiteral("story.txt"), "old\r\n");
        // The document's name points at an existing file, so Save asks before overwriting.
        h.v.files.fileName = path;
        // SetLines gives the document no line ends of its own, so a save writes LF, as the
        // expected "new text\n" shows.
        h.SetLines({QStringLiteral("new text")});
        h.window.answers = r.answers;
        h.v.MenuCommand(QStringLiteral("mnuFileSave"));
        QStringList asked;
        for (const auto &m : h.window.messages)
            asked << m.text;
        QStringList expectedQuestions = r.questions;
        // The second question names the file by its full path, known only once the harness exists,
        // so it is filled in here.
        if (expectedQuestions.size() > 1)
            expectedQuestions[1] = QStringLiteral("The file called ") + path + QStringLiteral(" already exists, would you like to overwrite it?");
        EXPECT_EQ(asked, expectedQuestions) << r.label;
        // The answers' echo ("Yes." / "No.") is the last thing the prompts say.
        const QStringList said = h.texts();
        // Finds the last echo of either answer; everything said after it is what the save itself
        // said. For No to the first, "No." is followed only by "aborting save operation"; with no
        // echo at all, -1 + 1 keeps the whole list.
        const qsizetype lastEcho = std::max(said.lastIndexOf(System("Yes.")), said.lastIndexOf(System("No.")));
        EXPECT_EQ(said.mid(lastEcho + 1), r.spokenAfter) << r.label;
        EXPECT_EQ(ReadAll(path), r.written ? QByteArray("new text\n") : QByteArray("old\r\n")) << r.label;
        // browseMode is "Save" in all three outcomes, written, refused or stopped.
        EXPECT_EQ(h.v.browser.browseMode, QStringLiteral("Save")) << r.label;
    }
}

TEST(SaveDocument, StoresTheCurrentLineFirstAndNamesTheFile)
{
    FilesHarness h;
    h.SetLines({QStringLiteral("one"), QStringLiteral("two")}, 2);
    h.window.text2.text = QStringLiteral("two edited");
    const QString path = h.Path(QStringLiteral("new.txt"));
    h.v.files.fileName = path;
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    EXPECT_EQ(ReadAll(path), QByteArray("one\ntwo edited\n"));
    // The file did not exist, so no overwrite question is asked.
    EXPECT_TRUE(h.window.messages.empty()) << "a new file is written without a question";
    EXPECT_EQ(h.v.files.fileName, path);
}

TEST(SaveDocument, WithoutANameOrAsSaveAsTheBrowserOpens)
{
    for (const char *item : {"mnuFileSave", "mnuFileSaveAs"}) {
        FilesHarness h;
        // The browser lists the temporary folder as its only drive.
        h.v.browser.listDrives = [&h] { return QList<files::Drive>{{h.dir.path(), h.dir.path()}}; };
        // Save As opens the browser even for a named document.
        if (QLatin1String(item) == QLatin1String("mnuFileSaveAs"))
            h.v.files.fileName = h.Path(QStringLiteral("named.txt"));
        h.v.MenuCommand(QString::fromLatin1(item));
        EXPECT_EQ(h.v.browser.browseMode, QStringLiteral("SaveAs")) << item;
        EXPECT_TRUE(h.window.dir1.visible && h.window.lstFiles.visible && h.window.drive1.visible) << item;
        // Neither command writes anything before a name is chosen.
        EXPECT_FALSE(QFile::exists(h.Path(QStringLiteral("named.txt")))) << item;
    }
}

// Saves a long text over path (answering Yes) on a disk that fills up after 8 KiB.
void WriteLongTextOntoAFullDisk(FilesHarness &h, const QString &path)
{
    QStringList big;
    for (int i = 0; i < 2000; ++i)
        big << QStringLiteral("a line of the new and much longer text that will not fit");
    h.SetLines(big);
    // The current file-size limits, kept to restore afterwards.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    // Soft limit of 8192 bytes; 2000 lines of 56 characters and an LF, about 114000 bytes, cannot
    // fit.
    limit.rlim_cur = 8192;
    // Going past the limit raises SIGXFSZ, which by default ends the process; ignored, the write
    // fails with an error instead. It is ignored before the limit drops, so no write can be
    // killed.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    // One Yes is queued for any question the write asks.
    h.window.answers = {AnswerYes};
    h.v.files.WriteDocumentFile(path);
    // Restored in reverse order: the limit first, then the signal's previous handler.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
}

TEST(WriteDocumentFile, AFailedWriteLeavesTheOldFileAndIsSpoken)
{
    FilesHarness h;
    const QString path = h.Make(QStringLiteral("keep.txt"), "the old text\r\n");
    // A name unrelated to path, to show below that a failure does not move the document's name to
    // path.
    h.v.files.fileName = QStringLiteral("/somewhere/else.txt");
    WriteLongTextOntoAFullDisk(h, path);
    EXPECT_EQ(ReadAll(path), QByteArray("the old text\r\n"));
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("I can't open the file called ") + path));
    EXPECT_EQ(h.v.files.fileName, QStringLiteral("/somewhere/else.txt")) << "the name changes only on success";
    // After the failure the folder holds only the old file.
    EXPECT_EQ(QDir(h.dir.path()).entryList(QDir::Files), QStringList({"keep.txt"})) << "no temporary file is left";
}

TEST(WriteDocumentFile, AFolderThatIsGoneIsSpoken)
{
    FilesHarness h;
    h.SetLines({QStringLiteral("x")});
    // The folder "gone" was never made, so the file cannot be created.
    const QString path = h.Path(QStringLiteral("gone/x.txt"));
    h.v.files.WriteDocumentFile(path);
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("I can't open the file called ") + path));
}

TEST(WriteDocumentFile, TypedTextKeepsTheFilesEncodingOrAsksBeforeUtf8)
{
    // Asked when typed text has a character with no Windows-1252 form.
    const QString question = QStringLiteral("This file is Windows-1252, and \u0101 needs UTF-8. Save it as UTF-8?");
    struct Row {
        const char *label;
        QString typed;
        std::deque<int> answers;
        QStringList questions;
        QByteArray written;
    } rows[] = {
        {"a Windows-1252 character stays one byte", QStringLiteral("\u00e9t\u00e9 \u20ac"), {}, {},
         QByteArray("\xe9t\xe9 \x80\r\nold \xe9\r\n")},
        {"Yes: a character Windows-1252 lacks makes the file UTF-8", QStringLiteral("\u0101 \u0101"), {AnswerYes},
         {question}, QByteArray("\xc4\x81 \xc4\x81\r\nold \xc3\xa9\r\n")},
        {"No: nothing is written", QStringLiteral("\u0101"), {AnswerNo}, {question}, QByteArray("<missing>")},
        {"Escape: nothing is written", QStringLiteral("\u0101"), {AnswerCancel}, {question}, QByteArray("<missing>")},
    };
    for (const Row &r : rows) {
        FilesHarness h;
        // "old \xe9" is not valid UTF-8, so the file loads as Windows-1252, with CR LF line ends.
        h.v.files.LoadFile(h.Make(QStringLiteral("w.txt"), "first\r\nold \xe9\r\n"));
        h.v.editor.lines.Replace(1, r.typed);
        const QString out = h.Path(QStringLiteral("out.txt"));
        h.window.answers = r.answers;
        // Written to a new file, so no overwrite question comes before the encoding one.
        h.v.files.WriteDocumentFile(out);
        QStringList asked;
        for (const auto &m : h.window.messages)
            asked << m.text;
        EXPECT_EQ(asked, r.questions) << r.label;
        // First row: é, é and € each map to one byte. Second row: Yes re-encodes the whole file,
        // the untouched line too, so old "\xe9" becomes "\xc3\xa9". No and Escape leave no file at
        // all.
        EXPECT_EQ(ReadAll(out), r.written) << r.label;
        EXPECT_EQ(h.v.editor.lines.Line(1), r.typed) << r.label << ": the edit stays";
        // The name moves to out only when the file was written.
        EXPECT_EQ(h.v.files.fileName, r.written == "<missing>" ? QString() : out) << r.label;
    }
    // Over the file itself, No leaves its bytes as they were.
    FilesHarness h;
    const QString path = h.Make(QStringLiteral("w.txt"), "first\r\nold \xe9\r\n");
    h.v.files.LoadFile(path);
    h.v.files.fileName = path;
    h.v.editor.lines.Replace(1, QStringLiteral("\u0101"));
    // Two Yes for the overwrite questions, then No to the UTF-8 question.
    h.window.answers = {AnswerYes, AnswerYes, AnswerNo};
    h.v.files.SaveDocument();
    EXPECT_EQ(ReadAll(path), QByteArray("first\r\nold \xe9\r\n"));
    // Three questions: the two overwrite questions and the encoding one.
    EXPECT_EQ(h.window.messages.size(), 3u);
}

TEST(SaveDocument, AsksWhenAnotherProgramChangedTheFileSinceItWasOpened)
{
    const QByteArray theirs = "their text\r\n";
    // Moves the file's modification time 5 seconds on without changing its bytes.
    const auto later = [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime);
    };
    struct Row {
        const char *label;
        std::function<void(const QString &)> change; // none: the file stays as it was opened
        int answer;
        bool asked;
        QByteArray onDisk; // empty: the document as saved
    } rows[] = {
        {"unchanged: no question", {}, AnswerYes, false, {}},
        {"rewritten, Yes", [&](const QString &p) { WriteBytes(p, theirs); }, AnswerYes, true, {}},
        {"rewritten, No", [&](const QString &p) { WriteBytes(p, theirs); }, AnswerNo, true, theirs},
        {"only its time, No", later, AnswerNo, true, "mine\r\n"},
        {"another file renamed over it, same size and time, No",
         [](const QString &p) {
             // A file of the same size, given the original's time and renamed over it: size and
             // time both match, yet it is another file.
             const QString other = p + QStringLiteral(".new");
             WriteBytes(other, "MINE\r\n");
             QFile f(other);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.setFileTime(QFileInfo(p).lastModified(), QFileDevice::FileModificationTime);
             f.close();
             // rename replaces path in one step, so the name never points at nothing.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(p).constData()), 0);
         },
         AnswerNo, true, "MINE\r\n"},
    };
    for (const Row &r : rows) {
        FilesHarness h;
        const QString path = h.Make(QStringLiteral("story.txt"), "mine\r\n");
        // The file as found at this load is what later changes are measured against.
        h.v.files.LoadFile(path);
        h.v.files.fileName = path;
        h.v.editor.lines.Replace(1, QStringLiteral("mine, edited"));
        // The save stores the current line's box first, so the boxes are refreshed from the edited
        // document and carry "mine, edited" rather than the old text.
        h.v.editor.ShowLineWindow();
        if (r.change)
            r.change(path);
        // Two Yes for the overwrite questions; the third answer only matters when the
        // change-on-disk question is asked.
        h.window.answers = {AnswerYes, AnswerYes, r.answer};
        h.v.MenuCommand(QStringLiteral("mnuFileSave"));
        QStringList asked;
        for (const auto &m : h.window.messages)
            asked << m.text;
        // Two questions when nothing changed, three when the file changed in content, time or
        // identity.
        EXPECT_EQ(asked.size(), r.asked ? 3 : 2) << r.label;
        if (r.asked) {
            EXPECT_EQ(asked.last(), path + QStringLiteral(" has changed on disk since Velnor opened it. Overwrite it?")) << r.label;
        }
        EXPECT_EQ(ReadAll(path), r.onDisk.isEmpty() ? QByteArray("mine, edited\r\n") : r.onDisk) << r.label;
        // Whatever the answer, the document keeps its edit.
        EXPECT_EQ(h.Lines(), QStringList{QStringLiteral("mine, edited")}) << r.label << ": the edits stay";
        if (r.onDisk.isEmpty()) {
            // What was saved is what Velnor knows to be on disk now: the next save asks twice only.
            h.window.messages.clear();
            h.window.answers = {AnswerYes, AnswerYes};
            h.v.MenuCommand(QStringLiteral("mnuFileSave"));
            EXPECT_EQ(h.window.messages.size(), 2u) << r.label;
        }
    }
}

// A file with other names, another owner or special mode bits is written in place; any
// other file is replaced by a new one renamed over it.
TEST(WriteDocumentFile, TheFileKeepsItsOwnerGroupModeAndLinks)
{
    struct Row {
        const char *label;
        std::function<void(const QString &)> setUp;
        // Changing the owner or group to another id needs root, so those rows are skipped
        // otherwise.
        bool needsRoot;
        bool sameFile; // the same inode afterwards
    } rows[] = {
        {"a plain file is replaced", [](const QString &) {}, false, false},
        {"a hard link", [](const QString &p) { ASSERT_EQ(::link(files::NameBytes(p).constData(), files::NameBytes(p + ".link").constData()), 0); }, false, true},
        {"set-group-ID and sticky bits", [](const QString &p) { ASSERT_EQ(::chmod(files::NameBytes(p).constData(), 03640), 0); }, false, true},
        {"another user's file", [](const QString &p) { ASSERT_EQ(::chown(files::NameBytes(p).constData(), 4321, -1), 0); }, true, true},
        {"another group", [](const QString &p) { ASSERT_EQ(::chown(files::NameBytes(p).constData(), -1, 4321), 0); }, true, true},
    };
    // Both ways of saving take a name that is not UTF-8 by its bytes, as any other.
    for (const QString &name : {QStringLiteral("f.txt"), files::NameFromBytes("caf\xE9.txt")})
    for (const Row &r : rows) {
        if (r.needsRoot && geteuid() != 0)
            continue;
        // Old text both longer and shorter than the new, so a write in place must also drop the
        // old bytes past the new end.
        for (const QByteArray &old : {QByteArray("a much longer old text than the new one\r\n"), QByteArray("old\r\n")}) {
            FilesHarness h;
            const QString path = h.Make(name, old);
            // Gives the file a second name, special mode bits or another owner before it is
            // loaded.
            r.setUp(path);
            struct stat before {};
            // Taken before the save and compared field by field after it.
            ASSERT_EQ(::stat(files::NameBytes(path).constData(), &before), 0);
            h.v.files.LoadFile(path);
            h.v.editor.lines.Replace(1, QStringLiteral("the new text"));
            // One Yes for the overwrite question.
            h.window.answers = {AnswerYes};
            h.v.files.WriteDocumentFile(path);
            struct stat after {};
            ASSERT_EQ(::stat(files::NameBytes(path).constData(), &after), 0);
            EXPECT_EQ(ReadAll(path), QByteArray("the new text\r\n")) << r.label;
            // The same inode only for a file written in place; a plain file ends up as a new one.
            EXPECT_EQ(after.st_ino == before.st_ino, r.sameFile) << r.label;
            EXPECT_EQ(after.st_uid, before.st_uid) << r.label;
            EXPECT_EQ(after.st_gid, before.st_gid) << r.label;
            // The mode, the special bits included, stays.
            EXPECT_EQ(after.st_mode, before.st_mode) << r.label;
            EXPECT_EQ(after.st_nlink, before.st_nlink) << r.label;
            // With a second name, that name must see the new text too.
            if (before.st_nlink > 1) {
                EXPECT_EQ(ReadAll(path + ".link"), QByteArray("the new text\r\n")) << r.label;
            }
            // The expected listing: the file's own name, plus ".link" for the hard-link row.
            QList<files::Path> names{name};
            if (before.st_nlink > 1)
                names << name + QStringLiteral(".link");
            EXPECT_EQ(files::FolderEntries(h.dir.path(), files::Entries::All), names)
                << r.label << ": no temporary file is left, hidden or not";
        }
    }
}

TEST(WriteDocumentFile, AFailedWriteInPlaceLeavesTheOldBytes)
{
    FilesHarness h;
    const QString path = h.Make(QStringLiteral("keep.txt"), "the old text\r\n");
    // A second name for the file, so the save writes in place.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(h.Path(QStringLiteral("other name"))).constData()), 0);
    WriteLongTextOntoAFullDisk(h, path);
    // Even written in place, a write that fails must leave the old text whole.
    EXPECT_EQ(ReadAll(path), QByteArray("the old text\r\n"));
    EXPECT_EQ(h.texts().last(), System(QStringLiteral("I can't open the file called ") + path));
}

TEST(WriteDocumentFile, EmptyLinesAreWrittenAndVanishOnTheNextLoad)
{
    FilesHarness h;
    // An empty middle line in the document.
    h.SetLines({QStringLiteral("a"), QString(), QStringLiteral("b")});
    const QString out = h.Path(QStringLiteral("out.txt"));
    h.v.files.WriteDocumentFile(out);
    // The empty line is written as its own LF.
    EXPECT_EQ(ReadAll(out), QByteArray("a\n\nb\n"));
    h.v.files.LoadFile(out);
    // Loading the file again drops it.
    EXPECT_EQ(h.Lines(), QStringList({"a", "b"}));
}

// --- new and print -----------------------------------------------------------------------

TEST(NewDocument, QuestionsAndOutcomes)
{
    struct Row {
        const char *label;
        std::deque<int> answers;
        QString lastSaid;
        bool erased;
    } rows[] = {
        {"No to erasing", {AnswerNo}, System("The file has not been erased."), false},
        {"Yes, then Yes to saving first", {AnswerYes, AnswerYes}, Quick("aborting Make New"), false},
        {"Yes, then No", {AnswerYes, AnswerNo}, System("No."), true},
        {"Yes, then Escape", {AnswerYes, AnswerCancel}, System("Thank you."), true},
    };
    for (const Row &r : rows) {
        FilesHarness h;
        // A name is set, so an erased document can be checked to have lost it.
        h.v.files.fileName = QStringLiteral("/books/story.txt");
        h.SetLines({QStringLiteral("one"), QStringLiteral("two")}, 2);
        h.window.answers = r.answers;
        h.v.MenuCommand(QStringLiteral("mnuFileNew"));
        // The last thing said for each outcome, e.g. Yes then Escape ends on "Thank you.".
        EXPECT_EQ(h.texts().last(), r.lastSaid) << r.label;
        EXPECT_EQ(h.v.editor.lines.IsEmpty(), r.erased) << r.label;
        if (r.erased) {
            EXPECT_EQ(h.v.editor.currentLine, 1) << r.label;
            // All three boxes are empty after erasing.
            EXPECT_EQ(h.window.text1.text + h.window.text2.text + h.window.text3.text, QString()) << r.label;
        }
        // A new document is nobody's file: saving it must not overwrite the one before.
        EXPECT_EQ(h.v.files.fileName, r.erased ? QString() : QStringLiteral("/books/story.txt")) << r.label;
    }
}

TEST(NewDocument, SavingANewDocumentAsksForItsName)
{
    FilesHarness h;
    const QString old = h.Make(QStringLiteral("old.txt"), "old\r\n");
    h.v.files.LoadFile(old);
    h.v.files.fileName = old;
    // Yes to erasing, No to saving first.
    h.window.answers = {AnswerYes, AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuFileNew"));
    // Typed into the new, empty document's box.
    h.window.text2.text = QStringLiteral("x");
    h.v.MenuCommand(QStringLiteral("mnuFileSave"));
    // old.txt keeps its bytes.
    EXPECT_EQ(ReadAll(old), QByteArray("old\r\n"));
    EXPECT_EQ(h.v.browser.browseMode, QStringLiteral("SaveAs")) << "Save As's browser is shown instead";
}

TEST(PrintDocument, PrintsEveryLineWithCrLfAfterYes)
{
    FilesHarness h;
    h.SetLines({QStringLiteral("one"), QStringLiteral("two")});
    // No to the print question: nothing is printed.
    h.window.answers = {AnswerNo};
    h.v.MenuCommand(QStringLiteral("mnuFilePrint"));
    EXPECT_TRUE(h.window.printed.isEmpty());
    h.window.answers = {AnswerYes};
    h.v.MenuCommand(QStringLiteral("mnuFilePrint"));
    // One print job holding all lines, each ended by CR LF, the last too.
    EXPECT_EQ(h.window.printed, QStringList{QStringLiteral("one\r\ntwo\r\n")});
    EXPECT_EQ(h.window.messages.back().text, QStringLiteral("Would you like to print this text onto your printer?"));
    EXPECT_EQ(h.texts().last(), System("Yes.")) << "nothing is said after printing";
}

// --- the pieces the fuzzer also drives ----------------------------------------------------

TEST(FirstWord, Table)
{
    // Rows: leading spaces are skipped, the cut is at the first space, tabs count as part of the
    // word, and a blank line gives "".
    const std::pair<const char *, const char *> rows[] = {
        {"Gen1:1 In the", "Gen1:1"}, {"  lead and trail  ", "lead"}, {"   ", ""},
        {"one", "one"}, {"\ttab word", "\ttab"}, {"a\tb c", "a\tb"},
    };
    for (const auto &[line, word] : rows) {
        // The byte-view form, as raw file lines are indexed.
        EXPECT_EQ(files::FirstWord(QByteArrayView(line)).toByteArray(), QByteArray(word)) << line;
        // The same cut on decoded text, as UTF-16 files are indexed.
        EXPECT_EQ(files::FirstWord(QString::fromLatin1(line)), QString::fromLatin1(word)) << line;
    }
}

} // namespace

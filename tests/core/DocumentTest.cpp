// The document behaves like a plain list of strings, whatever mix of the file's lines and
// edited ones it holds.
#include "editor/Document.h"
#include "QtPrinters.h"

#include <QRandomGenerator>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using editor::Document;
using editor::TextEncoding;

namespace {

QStringList Lines(const Document &doc)
{
    QStringList l;
    for (int n = 1; n <= doc.Count(); ++n)
        l << doc.Line(n);
    return l;
}

// Builds the bytes a save would produce: the head, then every line's bytes, then the tail. The
// byte-order-mark and line-end tests rely on exactly this order.
QByteArray Written(const Document &doc, TextEncoding encoding)
{
    QByteArray out;
    doc.AppendHead(encoding, out);
    for (int n = 1; n <= doc.Count(); ++n)
        doc.AppendLineBytes(n, encoding, out);
    doc.AppendTail(encoding, out);
    return out;
}

// 300 lines with every kind of line end and empty lines between them.
QByteArray MixedFile(QStringList &lines)
{
    // The five ends include "\r\r\n" and "\n\n\n", which leave empty lines between text lines. The
    // model leaves those out, so Lines(doc) must match it all the same. Empty lines are not
    // counted as document lines.
    static const char *const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n\n"};
    // The leading "\n" puts an empty line before the first text line as well.
    QByteArray bytes = "\n";
    for (int i = 0; i < 300; ++i) {
        // Each line gets its index, i % 50 'x' characters and i % 3 NUL bytes, so lengths vary and
        // embedded NULs must survive. All bytes are ASCII or NUL, so reading them as Latin-1 gives
        // the expected text.
        const QByteArray line = "line " + QByteArray::number(i) + QByteArray(i % 50, 'x') + QByteArray(i % 3, '\0');
        bytes += line + ends[i % 5];
        lines << QString::fromLatin1(line);
    }
    return bytes;
}

TEST(Document, MixedFileAndEditedLinesFollowAPlainList)
{
    // Random edits on a loaded document, checked against QStringList after every step.
    QRandomGenerator random(20261216);
    QStringList model;
    Document doc;
    doc.Load(MixedFile(model));
    ASSERT_EQ(Lines(doc), model);
    for (int step = 0; step < 3000; ++step) {
        // bounded(size + 2) yields 0 to size + 1. Positions 0 and size + 1 are therefore tried
        // too. The model changes only for valid positions, so the document must ignore Replace and
        // Remove out of range, while Insert accepts size + 1 as the end.
        const int n = static_cast<int>(random.bounded(model.size() + 2)); // 0 and Count()+1 too
        const QString text = QStringLiteral("edit %1").arg(step);
        switch (random.bounded(4)) {
        case 0:
            doc.Replace(n, text);
            if (n >= 1 && n <= model.size())
                model[n - 1] = text;
            break;
        case 1:
            doc.Insert(n, text);
            if (n >= 1 && n <= model.size() + 1)
                model.insert(n - 1, text);
            break;
        case 2:
            doc.Remove(n);
            if (n >= 1 && n <= model.size())
                model.removeAt(n - 1);
            break;
        case 3:
            doc.Append(text);
            model << text;
            break;
        }
        ASSERT_EQ(doc.Count(), model.size()) << "step " << step;
        // Reading a line out of range must give an empty QString.
        ASSERT_EQ(doc.Line(n), n >= 1 && n <= model.size() ? model[n - 1] : QString()) << "step " << step;
    }
    EXPECT_EQ(Lines(doc), model);
    // What is written reads back as the same lines.
    Document again;
    // A round trip: writing in the document's own encoding and loading the result again must
    // reproduce the model.
    again.Load(Written(doc, doc.Encoding()));
    EXPECT_EQ(Lines(again), model);
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.Line(1), QString());
}

TEST(Document, LinesAskedForInAnyOrder)
{
    QStringList model;
    Document doc;
    doc.Load(MixedFile(model));
    QRandomGenerator random(7);
    // Random access, then a backward pass, check that Line(n) does not depend on lines being asked
    // for in file order.
    for (int i = 0; i < 2000; ++i) {
        const int n = 1 + static_cast<int>(random.bounded(model.size()));
        ASSERT_EQ(doc.Line(n), model[n - 1]) << "line " << n;
    }
    for (int n = model.size(); n >= 1; --n)
        ASSERT_EQ(doc.Line(n), model[n - 1]) << "backwards, line " << n;
}

TEST(Document, StoringAnUnchangedLineKeepsItsBytes)
{
    Document doc;
    // Byte 0xE9 is not valid UTF-8 here, so the file loads as Windows-1252, and 0x81 becomes
    // U+0081.
    doc.Load("caf\xe9\r\n\x81");
    ASSERT_EQ(doc.Encoding(), TextEncoding::Windows1252);
    // Replacing a line with its own text counts as no change, so its original bytes are written
    // back as they were.
    doc.Replace(1, QStringLiteral("caf\u00e9"));    // passed over, not changed
    doc.Replace(2, QStringLiteral("\u0081 typed")); // changed
    EXPECT_EQ(Written(doc, TextEncoding::Windows1252), QByteArray("caf\xe9\r\n\x81 typed"));
    // Writing in UTF-8 re-encodes every line: é becomes C3 A9 and U+0081 becomes C2 81.
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("caf\xc3\xa9\r\n\xc2\x81 typed"));
    EXPECT_TRUE(doc.Fits(TextEncoding::Windows1252));
    // U+0101 has no Windows-1252 byte, so the document no longer fits that encoding.
    doc.Replace(2, QStringLiteral("\u0101"));
    EXPECT_FALSE(doc.Fits(TextEncoding::Windows1252));
}

TEST(Document, ACopyIsIndependent)
{
    Document a;
    a.Load("one\n");
    // The copy and the original are edited separately, and neither may see the other's changes.
    Document b = a;
    a.Append(QStringLiteral("two from a"));
    b.Append(QStringLiteral("two from b"));
    b.Replace(1, QStringLiteral("changed in b"));
    EXPECT_EQ(Lines(a), QStringList({"one", "two from a"}));
    EXPECT_EQ(Lines(b), QStringList({"changed in b", "two from b"}));
}

TEST(Document, ANewDocumentEndsEveryLineWithLf)
{
    Document doc;
    // An empty document writes no bytes at all. Appended lines end with LF, the last one included.
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray());
    doc.Append(QStringLiteral("one"));
    doc.Append(QStringLiteral("two"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("one\ntwo\n"));
    // New after a CR LF file: the file's line ends go with it.
    doc.Load("a\r\nb\r\n");
    // Clear also forgets the loaded file's CR LF ends, so the new line falls back to LF.
    doc.Clear();
    doc.Append(QStringLiteral("x"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("x\n"));
}

// The file fed to the document in records of the given size, as the loader does.
void LoadInRecords(Document &doc, QByteArrayView bytes, qsizetype record)
{
    // BeginLoad is told the total size. Room(n) hands out n bytes to fill, Loaded takes them over,
    // and FinishLoad ends the load. Records as small as 1 byte split CR LF pairs, UTF-16 code
    // units and the mark across calls.
    const auto file = doc.BeginLoad(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += record) {
        const qsizetype n = qMin(record, bytes.size() - at);
        std::memcpy(file->Room(n), bytes.data() + at, static_cast<size_t>(n));
        doc.Loaded(*file, n);
    }
    doc.FinishLoad(*file);
}

QByteArray Utf16LE(const QString &text)
{
    // The mark comes first, then the text encoded in UTF-16LE.
    QByteArray out = editor::ByteOrderMark(TextEncoding::Utf16LE).toByteArray();
    editor::Encode(text, TextEncoding::Utf16LE, out);
    return out;
}

TEST(Document, ANewLineTakesTheLineEndTheFileMostlyUses)
{
    const struct {
        const char *label;
        QByteArray file;
        // The line end stored before each line stays with it. So "b" keeps its own end, and "new"
        // gets the file's most common end before it. Worked example: "a\r\nb\nc\n" has one CR LF
        // and two LF, so "new" takes LF, giving "a\nnew\r\nb…". In "a\r\r\nb\r\n" there is one CR
        // and two CR LF, so CR LF wins. A tie goes to LF.
        QByteArray saved; // after a line "new" is put before line 2 (the line ends before a line go with it)
    } rows[] = {
        {"LF", "a\n\nb\n", "a\nnew\n\nb\n"},
        {"CR LF", "a\r\n\r\nb\r\n", "a\r\nnew\r\n\r\nb\r\n"},
        {"CR", "a\rb\r", "a\rnew\rb\r"},
        {"mostly LF, one CR LF", "a\r\nb\nc\n", "a\nnew\r\nb\nc\n"},
        {"mostly CR LF, the pairs split in any way", "a\r\nb\r\nc\n", "a\r\nnew\r\nb\r\nc\n"},
        {"CR CR LF counts a CR and a CR LF", "a\r\r\nb\r\n", "a\r\nnew\r\r\nb\r\n"},
        {"a tie goes to LF", "a\r\nb\nc", "a\nnew\r\nb\nc"},
        {"no line end at all: LF", "a", "a\nnew"},
        {"UTF-16", Utf16LE(QStringLiteral("a\r\nb\r\n")), Utf16LE(QStringLiteral("a\r\nnew\r\nb\r\n"))},
    };
    for (const auto &r : rows) {
        for (const qsizetype record : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(4096)}) {
            Document doc;
            LoadInRecords(doc, r.file, record);
            if (doc.Count() >= 2)
                doc.Insert(2, QStringLiteral("new"));
            else
                doc.Append(QStringLiteral("new"));
            EXPECT_EQ(Written(doc, doc.Encoding()), r.saved) << r.label << ", records of " << record;
        }
    }
}

TEST(Document, BlankLinesBeforeANewLineAreWritten)
{
    Document doc;
    doc.Load("a\r\nb\r\n");
    // The third argument is the number of blank lines before the new line. They are written with
    // the file's CR LF ends.
    doc.Insert(2, QStringLiteral("two blank lines above"), 2);
    doc.Append(QStringLiteral("one above"), 1);
    EXPECT_EQ(Lines(doc), QStringList({"a", "two blank lines above", "b", "one above"}));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("a\r\n\r\n\r\ntwo blank lines above\r\nb\r\n\r\none above\r\n"));
    // Replacing the line's text keeps the blank lines before it.
    doc.Replace(2, QStringLiteral("edited"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("a\r\n\r\n\r\nedited\r\nb\r\n\r\none above\r\n"))
        << "an edit keeps them";
}

TEST(Document, AByteOrderMarkIsKept)
{
    const struct {
        const char *label;
        QByteArray file;
        std::function<void(Document &)> edit;
        QByteArray saved;
    } rows[] = {
        {"the file's mark, line 1 edited", "\xEF\xBB\xBFone\ntwo\n", [](Document &d) { d.Replace(1, d.Line(1) + "!"); },
         "\xEF\xBB\xBFone!\ntwo\n"},
        {"the file's mark before empty lines", "\xEF\xBB\xBF\n\none\n", [](Document &d) { d.Replace(1, "1"); },
         "\xEF\xBB\xBF\n\n1\n"},
        {"a mark at the start of another line", "one\n\xEF\xBB\xBFtwo\n", [](Document &d) { d.Replace(2, d.Line(2) + "!"); },
         "one\n\xEF\xBB\xBFtwo!\n"},
        {"only the mark", "\xEF\xBB\xBF", [](Document &d) { d.Append("x"); }, "\xEF\xBB\xBFx"},
    };
    for (const auto &r : rows) {
        for (const qsizetype record : {qsizetype(1), qsizetype(2), qsizetype(4096)}) {
            Document doc;
            LoadInRecords(doc, r.file, record);
            EXPECT_EQ(doc.Encoding(), TextEncoding::Utf8) << r.label;
            if (r.file.startsWith("\xEF\xBB\xBF")) {
                EXPECT_FALSE(doc.Line(1).startsWith(QChar(0xFEFF))) << r.label << ": the mark is no part of line 1";
            }
            r.edit(doc);
            EXPECT_EQ(Written(doc, TextEncoding::Utf8), r.saved) << r.label << ", records of " << record;
        }
    }
    // A Windows-1252 file that begins with the mark's bytes keeps them as a mark in UTF-8.
    Document doc;
    // Byte 0xE9 makes this Windows-1252. The three leading bytes are still treated as a mark and
    // written before the UTF-8 text; U+0101 becomes C4 81.
    doc.Load("\xEF\xBB\xBF" "caf\xE9\n");
    ASSERT_EQ(doc.Encoding(), TextEncoding::Windows1252);
    doc.Replace(1, QStringLiteral("\u0101"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("\xEF\xBB\xBF\xC4\x81\n"));
}

TEST(Document, FirstMisfitNamesTheCharacter)
{
    Document doc;
    doc.Load("caf\xe9\r\nx\r\n");
    EXPECT_EQ(doc.FirstMisfit(TextEncoding::Windows1252), QString());
    // The euro sign fits Windows-1252. The emoji is the first character that does not, so it is
    // returned, and U+0101 after it is never reached.
    doc.Replace(2, QStringLiteral("x \u20ac \U0001F600 \u0101"));
    EXPECT_EQ(doc.FirstMisfit(TextEncoding::Windows1252), QStringLiteral("\U0001F600")) << "both halves of the pair";
    // UTF-8 holds everything, so no misfit is reported and an empty string comes back.
    EXPECT_EQ(doc.FirstMisfit(TextEncoding::Utf8), QString());
}

} // namespace

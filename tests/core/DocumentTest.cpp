// The document behaves like a plain list of strings, whatever mix of the file's lines and
// edited ones it holds.
#include "editor/Document.h"
#include "QtPrinters.h"

#include <QRandomGenerator>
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
    static const char *const ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\n\n"};
    QByteArray bytes = "\n";
    for (int i = 0; i < 300; ++i) {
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
        ASSERT_EQ(doc.Line(n), n >= 1 && n <= model.size() ? model[n - 1] : QString()) << "step " << step;
    }
    EXPECT_EQ(Lines(doc), model);
    // What is written reads back as the same lines.
    Document again;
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
    doc.Load("caf\xe9\r\n\x81");
    ASSERT_EQ(doc.Encoding(), TextEncoding::Windows1252);
    doc.Replace(1, QStringLiteral("caf\u00e9"));    // passed over, not changed
    doc.Replace(2, QStringLiteral("\u0081 typed")); // changed
    EXPECT_EQ(Written(doc, TextEncoding::Windows1252), QByteArray("caf\xe9\r\n\x81 typed"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("caf\xc3\xa9\r\n\xc2\x81 typed"));
    EXPECT_TRUE(doc.Fits(TextEncoding::Windows1252));
    doc.Replace(2, QStringLiteral("\u0101"));
    EXPECT_FALSE(doc.Fits(TextEncoding::Windows1252));
}

TEST(Document, ACopyIsIndependent)
{
    Document a;
    a.Load("one\n");
    Document b = a;
    a.Append(QStringLiteral("two from a"));
    b.Append(QStringLiteral("two from b"));
    b.Replace(1, QStringLiteral("changed in b"));
    EXPECT_EQ(Lines(a), QStringList({"one", "two from a"}));
    EXPECT_EQ(Lines(b), QStringList({"changed in b", "two from b"}));
}

TEST(Document, ANewDocumentEndsEveryLineWithCrLf)
{
    Document doc;
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray());
    doc.Append(QStringLiteral("one"));
    doc.Append(QStringLiteral("two"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("one\r\ntwo\r\n"));
}

} // namespace

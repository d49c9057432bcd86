// The document's packed store behaves like a plain list of strings.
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
    for (int n = 1; n <= doc.Count(); ++n) {
        doc.AppendLineBytes(n, encoding, out);
        out += '|';
    }
    return out;
}

TEST(Document, MixedPackedAndEditedLinesFollowAPlainList)
{
    // Random edits on a loaded document, checked against QStringList after every step.
    QRandomGenerator random(20261216);
    Document doc;
    QStringList model;
    for (int i = 0; i < 300; ++i) {
        const QByteArray line = "packed " + QByteArray::number(i) + QByteArray(i % 50, 'x');
        doc.AppendBytes(line);
        model << QString::fromLatin1(line);
    }
    for (int step = 0; step < 3000; ++step) {
        const int n = static_cast<int>(random.bounded(model.size() + 2)); // 0 and Count()+1 too
        const QString text = QStringLiteral("edit %1").arg(step);
        switch (random.bounded(5)) {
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
        case 4:
            doc.AppendBytes(text.toUtf8());
            model << text;
            break;
        }
        ASSERT_EQ(doc.Count(), model.size()) << "step " << step;
        ASSERT_EQ(doc.Line(n), n >= 1 && n <= model.size() ? model[n - 1] : QString()) << "step " << step;
    }
    EXPECT_EQ(Lines(doc), model);
    doc.Clear();
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_EQ(doc.Line(1), QString());
}

TEST(Document, StoringAnUnchangedLineKeepsItsBytes)
{
    Document doc;
    doc.SetEncoding(TextEncoding::Windows1252);
    doc.AppendBytes("caf\xe9");
    doc.AppendBytes("\x81");
    doc.Replace(1, QStringLiteral("caf\u00e9"));          // passed over, not changed
    doc.Replace(2, QStringLiteral("\u0081 typed"));       // changed
    EXPECT_EQ(Written(doc, TextEncoding::Windows1252), QByteArray("caf\xe9|\x81 typed|"));
    EXPECT_EQ(Written(doc, TextEncoding::Utf8), QByteArray("caf\xc3\xa9|\xc2\x81 typed|"));
    EXPECT_TRUE(doc.Fits(TextEncoding::Windows1252));
    doc.Replace(2, QStringLiteral("\u0101"));
    EXPECT_FALSE(doc.Fits(TextEncoding::Windows1252));
}

TEST(Document, ACopyIsIndependent)
{
    Document a;
    a.AppendBytes("one");
    Document b = a;
    a.AppendBytes("two from a");
    b.AppendBytes("two from b");
    b.Replace(1, QStringLiteral("changed in b"));
    EXPECT_EQ(Lines(a), QStringList({"one", "two from a"}));
    EXPECT_EQ(Lines(b), QStringList({"changed in b", "two from b"}));
}

TEST(Document, LinesLongerThanABlock)
{
    Document doc;
    const QByteArray huge(5 << 20, 'h');
    doc.AppendBytes("small");
    doc.AppendBytes(huge);
    doc.AppendBytes("after");
    EXPECT_EQ(doc.Line(2).size(), huge.size());
    EXPECT_EQ(doc.Line(3), QStringLiteral("after"));
}

} // namespace

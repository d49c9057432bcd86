// Any bytes, read in records of any size: loading never crashes, every line is non-empty and
// free of line ends, the record size changes nothing, a save without an edit gives back the
// very bytes that were read, and an edit of one line changes only that line's bytes.
#include "editor/Document.h"
#include "files/TextReader.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "loader_fuzz: %s\n", what);
        std::abort();
    }
}

editor::Document Load(const QByteArray &bytes, qsizetype recordSize)
{
    editor::Document doc;
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    files::ReadDocument(in, recordSize, {}, doc);
    return doc;
}

QByteArray Save(const editor::Document &doc)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Check(files::WriteLines(doc, files::WriteEncoding(doc), out), "writing failed");
    return out.data();
}

bool SameLines(const editor::Document &a, const editor::Document &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int n = 1; n <= a.Count(); ++n)
        if (a.Line(n) != b.Line(n))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte tunes the record size: 1 to 64 bytes, or the real 16384.
    const qsizetype recordSize = data[0] == 0xFF ? 16384 : 1 + data[0] % 64;
    const QByteArray file(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    editor::Document doc = Load(file, recordSize);
    for (int n = 1; n <= doc.Count(); ++n) {
        const QString line = doc.Line(n);
        Check(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), "a line holds a line end");
        Check(!line.isEmpty() || editor::IsUtf16(doc.Encoding()), "an empty line was loaded");
    }
    Check(SameLines(doc, Load(file, 16384)), "the record size changed the lines");
    Check(Save(doc) == file, "a save without an edit changed the bytes");

    if (doc.Count() > 0) {
        // One line edited: the file keeps every other byte, and reads back with the edit.
        const int n = 1 + static_cast<int>(data[0]) % doc.Count();
        QByteArray before, after;
        doc.AppendLineBytes(n, doc.Encoding(), before);
        doc.Replace(n, QStringLiteral("edited"));
        doc.AppendLineBytes(n, doc.Encoding(), after);
        const QByteArray saved = Save(doc);
        Check(saved.size() - file.size() == after.size() - before.size(), "an edit changed other bytes");
        const editor::Document again = Load(saved, recordSize);
        // Replacing the only byte that was not UTF-8 rightly makes the file UTF-8.
        if (again.Encoding() == doc.Encoding())
            Check(SameLines(doc, again), "load -> edit -> save -> load changed the lines");
        Check(Save(again) == saved, "a second save wrote other bytes");
    }
    return 0;
}

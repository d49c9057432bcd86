// Any bytes, read in records of any size: loading never crashes, every line is non-empty and
// free of line ends, the record size changes nothing (without a NUL), and load -> save ->
// load gives the same lines and the same bytes again.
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
    const editor::TextEncoding encoding = files::ReadLines(in, recordSize, {}, [&doc](QByteArrayView line) {
        Check(!line.isEmpty(), "an empty line was handed on");
        Check(!line.contains('\r') && !line.contains('\n'), "a line holds a line end");
        doc.AppendBytes(line);
    });
    doc.SetEncoding(encoding);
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

    const editor::Document doc = Load(file, recordSize);
    if (!file.contains('\0'))
        Check(SameLines(doc, Load(file, 16384)), "the record size changed the lines");

    const QByteArray saved = Save(doc);
    const editor::Document again = Load(saved, recordSize);
    Check(again.Encoding() == doc.Encoding(), "the encoding changed on the way round");
    Check(SameLines(doc, again), "load -> save -> load changed the lines");
    Check(Save(again) == saved, "a second save wrote other bytes");
    return 0;
}

#include "files/TextReader.h"

#include "editor/TextColumns.h"

#include <QByteArray>

namespace files {

ReadOutcome ReadDocument(QIODevice &in, qsizetype recordSize, const std::function<void()> &pump,
                         editor::Document &doc, const std::function<bool()> &stop)
{
    const qsizetype record = qMax<qsizetype>(1, recordSize);
    // The bytes go straight from the file into the document: no second copy of a big file.
    // One record to spare, for the read that finds the end: the block never has to grow.
    const std::shared_ptr<editor::FileText> file = doc.BeginLoad(in.isSequential() ? 0 : in.size() + record);
    ReadOutcome outcome;
    for (;;) {
        if (pump)
            pump();
        if (stop && stop()) {
            outcome.stopped = true;
            return outcome;
        }
        const qint64 got = in.read(file->Room(record), record);
        if (got == 0 || (got < 0 && in.atEnd()))
            break;
        if (got < 0) {
            // A disk that fails part way must not pass for a shorter file: saving it would cut it.
            outcome.error = in.errorString();
            return outcome;
        }
        doc.Loaded(*file, static_cast<qsizetype>(got));
    }
    doc.FinishLoad(*file);
    outcome.file = file;
    return outcome;
}

editor::TextEncoding WriteEncoding(const editor::Document &doc)
{
    return doc.Fits(doc.Encoding()) ? doc.Encoding() : editor::TextEncoding::Utf8;
}

bool WriteLines(const editor::Document &doc, editor::TextEncoding encoding, QIODevice &out)
{
    constexpr qsizetype kFlushAt = 256 * 1024;
    QByteArray buffer;
    buffer.reserve(kFlushAt + 4096);
    doc.AppendHead(encoding, buffer);
    for (int n = 1; n <= doc.Count(); ++n) {
        doc.AppendLineBytes(n, encoding, buffer);
        if (buffer.size() >= kFlushAt) {
            if (out.write(buffer) != buffer.size())
                return false;
            buffer.resize(0);
        }
    }
    doc.AppendTail(encoding, buffer);
    return buffer.isEmpty() || out.write(buffer) == buffer.size();
}

QByteArrayView FirstWord(QByteArrayView line)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && line[begin] == ' ')
        ++begin;
    while (end > begin && line[end - 1] == ' ')
        --end;
    const QByteArrayView trimmed = line.sliced(begin, end - begin);
    const qsizetype space = trimmed.indexOf(' ');
    return space < 0 ? trimmed : trimmed.first(space);
}

QString FirstWord(const QString &line)
{
    const QString trimmed = editor::TrimSpaces(line);
    return trimmed.left(trimmed.indexOf(QLatin1Char(' '))); // no space: all of it
}

QString AddressKey(QByteArrayView line, editor::TextEncoding encoding)
{
    // In the byte encodings a space is the byte 32, so only the word needs decoding.
    if (editor::IsUtf16(encoding))
        return FirstWord(editor::Decode(line, encoding)).toLower();
    return editor::Decode(FirstWord(line), encoding).toLower();
}

} // namespace files

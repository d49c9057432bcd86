#include "files/TextReader.h"

#include <QByteArray>
#include <QtEndian>
#include <cstring>

namespace files {

namespace {

// Position of the first CR or LF in [p, end), or end. Eight bytes at a time: a byte equal
// to CR or LF becomes a zero byte after the xor. A borrow can only flag bytes above a real
// zero byte, so the lowest flagged byte is always a real one.
const char *FindLineEnd(const char *p, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    constexpr quint64 lf = 0x0A * ones, cr = 0x0D * ones;
    while (end - p >= 8) {
        const quint64 w = qFromLittleEndian<quint64>(p);
        const quint64 a = w ^ lf, b = w ^ cr;
        const quint64 hit = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
        if (hit)
            return p + (__builtin_ctzll(hit) >> 3);
        p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

} // namespace

void LineSplitter::FeedRecord(const char *data, qsizetype size)
{
    if (const void *nul = std::memchr(data, 0, static_cast<size_t>(size)))
        size = static_cast<const char *>(nul) - data;
    utf8_.Feed(data, size);
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        const char *e = FindLineEnd(p, end);
        if (e == end) {
            carry_.append(p, static_cast<size_t>(end - p));
            break;
        }
        if (!carry_.empty()) {
            carry_.append(p, static_cast<size_t>(e - p));
            onLine_(QByteArrayView(carry_.data(), static_cast<qsizetype>(carry_.size())));
            carry_.clear();
        } else if (e > p) {
            onLine_(QByteArrayView(p, e - p));
        }
        p = e + 1;
    }
}

void LineSplitter::Finish()
{
    if (!carry_.empty())
        onLine_(QByteArrayView(carry_.data(), static_cast<qsizetype>(carry_.size())));
    carry_.clear();
}

editor::TextEncoding ReadLines(QIODevice &in, qsizetype recordSize, const std::function<void()> &pump,
                               const LineSplitter::LineHandler &onLine)
{
    LineSplitter splitter(onLine);
    QByteArray record(qMax<qsizetype>(1, recordSize), Qt::Uninitialized);
    for (;;) {
        if (pump)
            pump();
        const qint64 got = in.read(record.data(), record.size());
        if (got <= 0)
            break;
        splitter.FeedRecord(record.constData(), got);
    }
    splitter.Finish();
    return splitter.Utf8().Valid() ? editor::TextEncoding::Utf8 : editor::TextEncoding::Windows1252;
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
    for (int n = 1; n <= doc.Count(); ++n) {
        doc.AppendLineBytes(n, encoding, buffer);
        buffer.append("\r\n", 2);
        if (buffer.size() >= kFlushAt) {
            if (out.write(buffer) != buffer.size())
                return false;
            buffer.resize(0);
        }
    }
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

} // namespace files

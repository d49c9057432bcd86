#include "reader/Pieces.h"

#include <cmath>

namespace reader {

namespace {

// 0-based index of the first ":" or ";" at or after from, or -1.
qsizetype FirstSegmentMark(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(':') || text.at(i) == QLatin1Char(';'))
            return i;
    return -1;
}

// Appends a long segment cut at commas. c and the comma positions are 1-based: the first
// comma at or after c + kChunkReach, unless that lies beyond kLongSegment (counted from the
// segment's start), in which case the first comma at or after c.
void AppendChunks(const QString &segment, QStringList &out)
{
    const auto commaFrom = [&segment](qsizetype position) -> qsizetype {
        if (position > segment.size())
            return 0;
        return segment.indexOf(QLatin1Char(','), position - 1) + 1;
    };
    qsizetype c = 1;
    for (;;) {
        qsizetype comma = commaFrom(c + kChunkReach);
        if (comma > kLongSegment)
            comma = commaFrom(c);
        if (comma == 0) {
            if (c <= segment.size())
                out << segment.mid(c - 1);
            return;
        }
        out << segment.mid(c - 1, comma - c + 1);
        c = comma + 1;
    }
}

} // namespace

QStringList SplitIntoChunks(const QString &piece)
{
    QStringList out;
    qsizetype start = 0;
    while (start < piece.size()) {
        const qsizetype mark = FirstSegmentMark(piece, start);
        const qsizetype end = mark < 0 ? piece.size() : mark + 1;
        const QString segment = piece.mid(start, end - start);
        if (segment.size() < kLongSegment)
            out << segment;
        else
            AppendChunks(segment, out);
        start = end;
    }
    return out;
}

QStringList SplitForRecording(const QString &text)
{
    QStringList parts;
    qsizetype start = 0;
    while (text.size() - start > kLongestRecordedText) {
        qsizetype end = text.lastIndexOf(QLatin1Char(' '), start + kLongestRecordedText - 1) + 1;
        if (end <= start + 1) { // one long word: cut it, but not between a surrogate pair
            end = start + kLongestRecordedText;
            if (text.at(end - 1).isHighSurrogate())
                --end;
        }
        parts << text.mid(start, end - start);
        start = end;
    }
    parts << text.mid(start);
    return parts;
}

int BreathCount(int breathSize) { return static_cast<int>(std::lrint(breathSize / 2.0)); }

} // namespace reader

/*
 * Converts a line's text to and from the bytes of a file in UTF-8, UTF-16 LE/BE or Windows-1252.
 * Decoding keeps every UTF-16 unit and every byte as a character. Encoding writes each character
 * back to the same bytes, so a load and a save leave unchanged text byte for byte. Utf8Validator
 * keeps its state between Feed calls, so a file can be checked in pieces. EncodeWindows1252 stops
 * at the first character without a byte, and IndexOfMisfit1252 counts the bytes written before it
 * to report where.
 */
#include "editor/TextEncoding.h"

#include <QHash>
#include <cstring>

namespace editor {

namespace {

// Windows-1252 from 0x80 to 0x9F; the five undefined bytes map to themselves.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QHash<char16_t, char> &ReverseHigh1252()
{
    // Built once on first use. Each table entry maps back to its byte, so the self-mapped control
    // characters also encode to their own byte.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kHigh1252[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

} // namespace

void Utf8Validator::Feed(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = p + size;
    // Once one byte fails, the rest of this and every later piece is skipped, and Valid stays
    // false.
    while (p < end && valid_) {
        if (need_ == 0) {
            // Plain ASCII goes eight bytes at a time.
            while (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, 8);
                // A set top bit in any of the eight bytes sends the loop to the byte-by-byte path
                // below.
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            if (p == end)
                break;
            const unsigned char c = *p++;
            if (c < 0x80)
                continue;
            lower_ = 0x80;
            upper_ = 0xBF;
            // C0 and C1 would only start overlong two-byte forms. They, a bare continuation byte
            // 80 to BF, and F5 and above are rejected as lead bytes.
            if (c >= 0xC2 && c <= 0xDF) {
                need_ = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                need_ = 2;
                if (c == 0xE0)
                    lower_ = 0xA0; // no overlong forms
                else if (c == 0xED)
                    upper_ = 0x9F; // no surrogates
            } else if (c >= 0xF0 && c <= 0xF4) {
                need_ = 3;
                if (c == 0xF0)
                    lower_ = 0x90;
                else if (c == 0xF4)
                    upper_ = 0x8F; // nothing above U+10FFFF
            } else {
                valid_ = false;
            }
            continue;
        }
        const unsigned char c = *p++;
        if (c < lower_ || c > upper_) {
            valid_ = false;
            break;
        }
        // The narrowed range holds only for the first continuation byte. For example, E0 A0 80
        // passes, but E0 9F 80 fails at 9F.
        lower_ = 0x80;
        upper_ = 0xBF;
        --need_;
    }
}

bool IsValidUtf8(QByteArrayView bytes)
{
    Utf8Validator v;
    v.Feed(bytes.data(), bytes.size());
    return v.Valid();
}

QString Decode(QByteArrayView bytes, TextEncoding encoding)
{
    // Each leading mark is kept in turn through the recursion. toUtf8 in Encode writes U+FEFF back
    // as the same three bytes.
    if (encoding == TextEncoding::Utf8) {
        // fromUtf8 drops a byte-order mark at the start; in a line it is a character to keep.
        if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
            return QChar(0xFEFF) + Decode(bytes.sliced(3), encoding);
        return QString::fromUtf8(bytes);
    }
    if (IsUtf16(encoding)) {
        // Unit by unit, so that any unit (a lone surrogate too) survives; an odd last byte has
        // no character and stays only in the file's bytes.
        const bool little = encoding == TextEncoding::Utf16LE;
        // Five bytes give two characters.
        QString s(bytes.size() / 2, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype i = 0; i < s.size(); ++i)
            out[i] = little ? char16_t(in[2 * i] | in[2 * i + 1] << 8) : char16_t(in[2 * i] << 8 | in[2 * i + 1]);
        return s;
    }
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Bytes below 0x80 and from 0xA0 become the code point of the same number. Only 0x80 to
        // 0x9F go through the table.
        out[i] = (c >= 0x80 && c < 0xA0) ? kHigh1252[c - 0x80] : char16_t(c);
    }
    return s;
}

bool EncodeWindows1252(const QString &text, QByteArray &out)
{
    const QHash<char16_t, char> &reverse = ReverseHigh1252();
    out.reserve(out.size() + text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // These code points are the same single byte in Windows-1252, so no lookup is needed.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        const auto found = reverse.constFind(u);
        // The bytes appended before the failing character stay in out.
        if (found == reverse.constEnd())
            return false;
        out.append(*found);
    }
    return true;
}

qsizetype IndexOfMisfit1252(const QString &text)
{
    // One byte per character: the bytes made before the failure count the characters.
    QByteArray scratch;
    // For "ab" followed by a character with no byte, scratch holds 2 bytes, so the result is index
    // 2.
    return EncodeWindows1252(text, scratch) ? -1 : scratch.size();
}

QByteArrayView ByteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QByteArrayView("\xFF\xFE", 2);
    case TextEncoding::Utf16BE:
        return QByteArrayView("\xFE\xFF", 2);
    default:
        // UTF-8 and Windows-1252 get an empty view, so a file in either starts with no mark.
        return {};
    }
}

bool Encode(const QString &text, TextEncoding encoding, QByteArray &out)
{
    if (encoding == TextEncoding::Utf8) {
        out.append(text.toUtf8());
        return true;
    }
    if (IsUtf16(encoding)) {
        const bool little = encoding == TextEncoding::Utf16LE;
        const qsizetype at = out.size();
        // Two bytes per UTF-16 unit. Surrogates are written unit by unit, as Decode reads them, so
        // pairs and lone units both come back unchanged.
        out.resize(at + 2 * text.size());
        char *p = out.data() + at;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            *p++ = static_cast<char>(little ? u & 0xFF : u >> 8);
            *p++ = static_cast<char>(little ? u >> 8 : u & 0xFF);
        }
        return true;
    }
    return EncodeWindows1252(text, out);
}

} // namespace editor
